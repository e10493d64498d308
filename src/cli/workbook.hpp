// An Excel workbook (.xlsx) read as a table: one sheet, each cell as the text the spreadsheet
// shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/table.hpp"

namespace scoreloom::cli {

// No part of a roster's workbook comes near this, inflated; nor does the text of its sheet.
constexpr std::size_t kLargestPart = 16 * 1024 * 1024;

// True when the bytes are a zip archive (as a workbook is) or a file of the older Office
// format, which import refuses by name rather than reading it as text.
bool looks_like_workbook(std::string_view bytes);

struct Sheet {
    std::string name;
    Table table;
};

// The sheet of the workbook in the bytes named (the first when none is), its rows that hold
// text with their numbers, each cell's text as the sheet shows it: a shared or inline string as
// itself, a number as a spreadsheet shows it in the General format (204311, 7.5, 1E+20), TRUE or
// FALSE, an error as its code (#N/A), a formula as its value. A Refusal (shown_name names the
// file in it: "\"roster.xlsx\"", "the standard input") saying what to do for a file that is not a
// workbook (another zip archive, an OpenDocument or an older Excel file), a workbook that is
// damaged or whose parts would inflate beyond kLargestPart, a sheet that is not there (the sheets
// are listed) or holds no cells.
Sheet read_sheet(std::string_view bytes, const std::optional<std::string>& sheet_name,
                 const std::string& shown_name);

// A number of a cell as the General format shows it: a whole number in its digits, any other
// with at most 15 significant digits, a very large or small one with an exponent (1E+20).
std::string general_number(std::string_view value);

}  // namespace scoreloom::cli
