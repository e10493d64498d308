// Main-menu item 7, SAVE DATA TO DISK.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

shell::Dest save_data_to_disk(shell::App& app);

}  // namespace scoreloom::classes
