// The keys that the examine screens share, the roster and the student revision among them: the
// way back to the main menu, the submenu or menu choice, the revision accepted bar and the page
// keys.
#pragma once

#include <string_view>

#include "ui/destination.hpp"

namespace scoreloom::ui {

struct App;

// Leaving an examine screen for the main menu: the examine selection goes back to none.
Dest leave_to_main_menu(App& app);

// The S UBMENU / M ENU choice of a bar that has read its key: other keys beep and one more key
// is read, the bar not redrawn.
Dest submenu_or_menu(App& app, char key);

// The revision accepted bar with its word, and its keys: E to the screen that examines what was
// revised, S to the examine menu, M to the main menu; other keys beep and the selection prompt
// is shown again.
Dest revision_accepted(App& app, const char* word, Dest examine);

// Reads a key at the selection prompt until it is one of the letters (given in upper case); any
// other key beeps and another key is read with the cursor at row 25, column 51. Returns the
// letter in upper case.
char page_choice(App& app, std::string_view letters);

}  // namespace scoreloom::ui
