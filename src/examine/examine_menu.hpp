// The examine menu, hub of the examine screens, and the summary averages screen.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::examine {

shell::Dest examine_menu(shell::App& app);
shell::Dest summary_averages(shell::App& app);

// Leaving an examine screen for the main menu: the examine selection goes back to none.
shell::Dest leave_to_main_menu(shell::App& app);

// The S UBMENU / M ENU choice of a bar that has read its key: other keys beep and one more key
// is read, the bar not redrawn.
shell::Dest submenu_or_menu(shell::App& app, char key);

// The revision accepted bar with its word, and its keys: E to the screen that examines what was
// revised, S to the examine menu, M to the main menu; other keys beep and the selection prompt
// is shown again.
shell::Dest revision_accepted(shell::App& app, const char* word, shell::Dest examine);

}  // namespace scoreloom::examine
