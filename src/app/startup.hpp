// Start-up in its fixed order, and the title screen.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::app {

ui::Dest startup(ui::App& app);
void draw_title_screen(ui::App& app);

}  // namespace scoreloom::app
