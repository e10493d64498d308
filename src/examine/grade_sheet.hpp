// The grade sheet of the student chosen on the roster, and the revision of one of its grades.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::examine {

// Every assignment with the chosen student's grade, fourteen a page, and the student average;
// from it one grade is revised and the class saved at once.
ui::Dest grade_sheet(ui::App& app);

}  // namespace scoreloom::examine
