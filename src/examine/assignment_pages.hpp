// The keys of the screens that list assignments page by page, and the choice of one assignment.
#pragma once

#include <string_view>

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::examine {

// Reads a key at the selection prompt until it is one of the letters (given in upper case); any
// other key beeps and another key is read with the cursor at row 25, column 51. Returns the
// letter in upper case.
char page_choice(shell::App& app, std::string_view letters);

// Blanks row 25, asks for an assignment number of at most max_digits digits and reads it: 1 to
// the assignment count, a number out of range beeps and is typed again.
int choose_assignment(shell::App& app, int max_digits);

// 80 single lines on a row.
void single_rule(shell::App& app, int row);

}  // namespace scoreloom::examine
