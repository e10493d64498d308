// The grade reports: a sheet for every student of the class, or for the student chosen on the
// roster screen.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::reports {

// Report-menu item 1 (and item 2 for a class without assignments, which shows the same notice).
ui::Dest class_grade_report(ui::App& app);
// The sheet of the chosen student, after E XAMINE GRADES on the roster screen with item 2
// pending.
ui::Dest student_grade_report(ui::App& app);

}  // namespace scoreloom::reports
