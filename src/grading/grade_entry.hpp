// Grade entry: every student's grades on the assignments of the waiting batch.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::grading {

// Main-menu item 3 and the proceed choice after a batch. One screen per student in roster order;
// leads back to the main menu.
ui::Dest grade_entry(ui::App& app);

}  // namespace scoreloom::grading
