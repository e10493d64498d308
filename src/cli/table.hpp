// A table that names are taken from: the records of a CSV file, or the rows of a sheet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scoreloom::cli {

struct TableCell {
    std::size_t column = 0;  // from 0
    std::string text;
};

// A row and the number messages give it: a CSV file's record, a sheet's row as the spreadsheet
// numbers it.
struct TableRow {
    int number = 0;
    std::vector<TableCell> cells;  // in column order

    // The text in a column; empty where the row holds no cell.
    std::string_view at(std::size_t column) const;
};

struct Table {
    // Where a row is, before "row N": empty for a CSV file, `sheet "Roster 7B", ` for a sheet.
    std::string place;
    // True for a sheet, every row of which has every column (a cell not there is empty); a
    // CSV record has only the fields it holds, each a cell.
    bool every_column = false;
    // A CSV file's every record, the header first; a sheet's rows that hold a cell with text.
    std::vector<TableRow> rows;
};

// The records of CSV text with the delimiter given. A Refusal at "row N" for a quote never closed
// or text after a closing quote.
Table csv_table(std::string_view text, char delimiter);

}  // namespace scoreloom::cli
