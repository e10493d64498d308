// Main-menu item 5: adding students to the end of the loaded class's roster.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::classes {

ui::Dest add_students(ui::App& app);

}  // namespace scoreloom::classes
