// Class selection: the class selection menu, the list "CLASSES ON FILE", loading and its summary.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::classes {

ui::Dest class_selection_menu(ui::App& app);
// The list of classes on file; a chosen class is loaded and confirmed (or its pending report
// started).
ui::Dest class_list(ui::App& app);

}  // namespace scoreloom::classes
