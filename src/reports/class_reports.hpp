// The one-page reports of the whole class: the summary averages and the ruled class roster.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::reports {

// Report-menu item 3: every student's average, in one column up to 25 students, else two.
shell::Dest summary_report(shell::App& app);
// Report-menu item 4: each student with twelve empty boxes; students 27 on go on a second page.
shell::Dest roster_report(shell::App& app);

}  // namespace scoreloom::reports
