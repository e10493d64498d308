// The main menu, from which every function is reached and to which every function returns.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::app {

ui::Dest main_menu(ui::App& app);

}  // namespace scoreloom::app
