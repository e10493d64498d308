// Assignment entry: a batch of new assignments typed into the entry table of the loaded class.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::grading {

// Main-menu item 2. Appends up to 13 assignments and leaves them waiting for their grades; leads
// to grade entry or to the main menu.
ui::Dest assignment_entry(ui::App& app);

}  // namespace scoreloom::grading
