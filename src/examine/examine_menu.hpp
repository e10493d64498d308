// The examine menu, hub of the examine screens, and the summary averages screen.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::examine {

shell::Dest examine_menu(shell::App& app);
shell::Dest summary_averages(shell::App& app);

}  // namespace scoreloom::examine
