// Class selection: the class selection menu, the list "CLASSES ON FILE", loading and its summary.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

shell::Dest class_selection_menu(shell::App& app);
// The list of classes on file; a chosen class is loaded and confirmed (or its pending report
// started).
shell::Dest class_list(shell::App& app);

}  // namespace scoreloom::classes
