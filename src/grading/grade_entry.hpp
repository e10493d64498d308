// Grade entry: every student's grades on the assignments of the waiting batch.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::grading {

// Main-menu item 3 and the proceed choice after a batch. One screen per student in roster order;
// leads back to the main menu.
shell::Dest grade_entry(shell::App& app);

}  // namespace scoreloom::grading
