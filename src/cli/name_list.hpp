// The names of a school's list as a class stores them, in the order of the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/table.hpp"

namespace scoreloom::cli {

// One name a line, without the blanks and tabs around it; empty lines are no names. A byte-order
// mark at the start is passed over.
std::vector<std::string> names_from_lines(std::string_view text);

// The names of a table whose first row is a header: each name made of the columns asked for (by
// header text, or by number from 1), joined with ", ", a part left empty left out with its
// separator; a row left empty is no name.
std::vector<std::string> names_from_table(const Table& table,
                                          const std::vector<std::string>& asked);

// One name a row of a sheet, from the one cell of the row that holds text; a row with none is no
// name, and a row with more is refused, naming --columns.
std::vector<std::string> names_from_rows(const Table& table);

// All refuse (a Refusal at the line or row) a name the class file cannot store and a 51st name;
// a table also a column the header lacks or names twice, and a CSV record too short for a column
// asked for.

}  // namespace scoreloom::cli
