// The names of a school's list as a class stores them, in the order of the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scoreloom::cli {

// One name a line, without the blanks and tabs around it; empty lines are no names. A byte-order
// mark at the start is passed over.
std::vector<std::string> names_from_lines(std::string_view text);

// The names of CSV text whose first row is a header: each name made of the columns asked for (by
// header text, or by number from 1), joined with ", ", a part left empty left out with its
// separator; a row left empty is no name. A byte-order mark at the start is passed over.
std::vector<std::string> names_from_csv(std::string_view text,
                                        const std::vector<std::string>& asked);

// Both refuse (a Refusal at the line or row) a name the class file cannot store, a 51st name, and
// in CSV a column the header lacks or names twice and a row too short for a column asked for.

}  // namespace scoreloom::cli
