// The PRINTED REPORTS menu and the OPTIONS screen with the page option.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::reports {

// Main-menu item 6: the six items and one key; the pending report takes the item chosen.
shell::Dest report_menu(shell::App& app);
// Item 5: the page option of the grade reports, written to PRINTOPT.PRF when it changes.
shell::Dest options_screen(shell::App& app);

}  // namespace scoreloom::reports
