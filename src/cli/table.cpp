// The cells of a table's rows, and a CSV file read as a table.
#include "cli/table.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/csv.hpp"

namespace scoreloom::cli {

// A binary search, so the cells must be in ascending column order, as csv_table and
// SheetReader::end_row leave them. The view points into the row's own text.
std::string_view TableRow::at(std::size_t column) const {
    const auto found = std::lower_bound(
        cells.begin(), cells.end(), column,
        [](const TableCell& cell, std::size_t wanted) { return cell.column < wanted; });
    // With cells in columns 0 and 3, a search for 1 lands on 3.
    if (found == cells.end() || found->column != column) return {};
    return found->text;
}

Table csv_table(std::string_view text, char delimiter) {
    Table table;
    CsvReader reader(text, delimiter);
    while (std::optional<CsvRecord> record = reader.next()) {
        TableRow row;
        row.number = record->row;
        // Empty fields get a cell too, so columns and positions agree.
        for (std::size_t k = 0; k < record->fields.size(); ++k)
            row.cells.push_back(TableCell{k, std::move(record->fields[k])});
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace scoreloom::cli
