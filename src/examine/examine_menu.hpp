// The examine menu, hub of the examine screens, and the summary averages screen.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::examine {

ui::Dest examine_menu(ui::App& app);
ui::Dest summary_averages(ui::App& app);

}  // namespace scoreloom::examine
