// Main-menu item 7, SAVE DATA TO DISK.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::classes {

ui::Dest save_data_to_disk(ui::App& app);

}  // namespace scoreloom::classes
