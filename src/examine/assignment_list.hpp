// The assignment list of the loaded class, with the revision and the deletion of one assignment.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::examine {

// The assignments fifteen to the first page and fourteen to the next; from it one assignment is
// revised or deleted and the class saved at once.
ui::Dest assignment_list(ui::App& app);

}  // namespace scoreloom::examine
