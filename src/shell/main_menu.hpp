// The main menu, from which every function is reached and to which every function returns.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {

struct App;

Dest main_menu(App& app);

}  // namespace scoreloom::shell
