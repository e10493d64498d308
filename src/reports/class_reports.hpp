// The one-page reports of the whole class: the summary averages and the ruled class roster.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::reports {

// Report-menu item 3: every student's average, in one column up to 25 students, else two.
ui::Dest summary_report(ui::App& app);
// Report-menu item 4: each student with twelve empty boxes; students 27 on go on a second page.
ui::Dest roster_report(ui::App& app);

}  // namespace scoreloom::reports
