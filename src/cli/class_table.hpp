// A class as the exports lay it out, cell by cell: the same rows for the CSV and the workbook.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/class_record.hpp"

namespace scoreloom::cli {

// One cell: its text as the screen shows it (in UTF-8), and its value when it is a number.
struct ExportCell {
    std::string text;
    std::optional<double> number;
};

using ExportRow = std::vector<ExportCell>;

// The header row (No., Student, each assignment as "DESCRIPTION (DATE) xWEIGHT", Average; all
// text), then one row a student in roster order: the number, the name (text), each grade (EX,
// text, when excused) and the average as the summary averages screen shows it, with one decimal
// (NO GRADES, text, when there are none). The value of an average is that of its text: 89.7, not
// the single-precision number nearest to it.
std::vector<ExportRow> class_table(const record::ClassRecord& record);

// The column of the averages: the last one.
inline std::size_t average_column(const std::vector<ExportRow>& table) {
    return table.front().size() - 1;
}

}  // namespace scoreloom::cli
