// The PRINTED REPORTS menu and the OPTIONS screen with the page option.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::reports {

// Main-menu item 6: the six items and one key; the pending report takes the item chosen.
ui::Dest report_menu(ui::App& app);
// Item 5: the page option of the grade reports, written to PRINTOPT.PRF when it changes.
ui::Dest options_screen(ui::App& app);

}  // namespace scoreloom::reports
