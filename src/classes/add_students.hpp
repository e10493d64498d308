// Main-menu item 5: adding students to the end of the loaded class's roster.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

shell::Dest add_students(shell::App& app);

}  // namespace scoreloom::classes
