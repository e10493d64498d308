// The file maintenance menu: back up all classes, set up the next marking period, erase all.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::maintenance {

// Main-menu item 8: "FILE MAINTENANCE" and its four items; the key chosen is the maintenance
// task. With no classes on file only "NO CLASSES ON FILE" is shown.
shell::Dest file_maintenance_menu(shell::App& app);

// The bar of both destructive tasks on row 21: A BORT, P ROCEED WITH SETUP, "SELECTION: ";
// reads one key and returns it.
char setup_confirmation(shell::App& app);

}  // namespace scoreloom::maintenance
