// The choice of one assignment on the screens that list assignments page by page, and their rule.
#pragma once

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::examine {

// Blanks row 25, asks for an assignment number of at most max_digits digits and reads it: 1 to
// the assignment count, a number out of range beeps and is typed again.
int choose_assignment(ui::App& app, int max_digits);

// 80 single lines on a row.
void single_rule(ui::App& app, int row);

}  // namespace scoreloom::examine
