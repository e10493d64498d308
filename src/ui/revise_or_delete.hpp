// What the revise-or-delete screens share: the yes-or-no questions with their answers, the head
// that shows the current name and asks whether to change it, and the confirmation of a deletion.
#pragma once

#include <string_view>

namespace scoreloom::ui {

struct App;

// A question answered with Y or N at a row and column, the cursor shown; the answer is written
// right after it. True for Y.
bool asked_yes(App& app, int row, int col, std::string_view question);

// The head of a revise-or-delete screen, on a cleared screen: the frame with the title,
// "CURRENT NAME OF <noun>: " with the name on row 10 and "CHANGE NAME OF <noun> (Y/N)? " on
// row 12, both from a column. True when the name is to be changed.
bool change_name_asked(App& app, std::string_view title, std::string_view noun,
                       std::string_view name, int col);

// "DELETE <noun> (Y/N)? " on row 15 from a column, the cursor shown; after Y, a beep, the warning
// on row 13 of a cleared screen and the A BORT / P ROCEED WITH DELETION bar. True when the
// deletion is to proceed; after any other key at the bar the last key is emptied.
bool deletion_confirmed(App& app, std::string_view noun, int col, std::string_view warning);

}  // namespace scoreloom::ui
