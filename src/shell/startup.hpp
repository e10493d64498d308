// Start-up in its fixed order, and the title screen.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {

struct App;

Dest startup(App& app);
void draw_title_screen(App& app);

}  // namespace scoreloom::shell
