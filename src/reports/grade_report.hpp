// The grade reports: a sheet for every student of the class, or for the student chosen on the
// roster screen.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::reports {

// Report-menu item 1 (and item 2 for a class without assignments, which shows the same notice).
shell::Dest class_grade_report(shell::App& app);
// The sheet of the chosen student, after E XAMINE GRADES on the roster screen with item 2
// pending.
shell::Dest student_grade_report(shell::App& app);

}  // namespace scoreloom::reports
