// The grade sheet of the student chosen on the roster, and the revision of one of its grades.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::examine {

// Every assignment with the chosen student's grade, fourteen a page, and the student average;
// from it one grade is revised and the class saved at once.
shell::Dest grade_sheet(shell::App& app);

}  // namespace scoreloom::examine
