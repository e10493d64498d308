// The file maintenance menu: back up all classes, set up the next marking period, erase all.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::maintenance {

// Main-menu item 8: "FILE MAINTENANCE" and its four items; the key chosen is the maintenance
// task. With no classes on file only "NO CLASSES ON FILE" is shown.
ui::Dest file_maintenance_menu(ui::App& app);

// The opening of both destructive tasks: a cleared screen with the frame and its title, a beep,
// and "CAUTION" in alert colours at column 38 of the row given.
void caution(ui::App& app, const char* title, int row);

// The bar of both destructive tasks on row 21: A BORT, P ROCEED WITH SETUP, "SELECTION: ";
// reads one key. True for P or p; any other key empties the last key.
bool setup_confirmed(ui::App& app);

}  // namespace scoreloom::maintenance
