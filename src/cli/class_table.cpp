// The cells of a class: header, names, grades and averages, typed.
#include "cli/class_table.hpp"

#include <cstdlib>

#include "cli/text.hpp"
#include "record/averages.hpp"

namespace scoreloom::cli {

namespace {

// Averages of class files not written by the program can pass 999; the screen's template would
// show them as "%1000.5". Enough positions for any average a class file can hold, with the
// screen's rounding; the leading blanks are dropped.
constexpr std::string_view kAverageTemplate = "#########.#";

ExportCell text_cell(std::string text) {
    return ExportCell{std::move(text), std::nullopt};
}

ExportCell number_cell(long value) {
    return ExportCell{std::to_string(value), static_cast<double>(value)};
}

ExportCell average_cell(const record::StudentAverage& a) {
    if (!a.has_grades()) return text_cell(std::string(record::kNoGrades));
    std::string text = record::with_template(a.average, kAverageTemplate);
    text.erase(0, text.find_first_not_of(' '));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return text_cell(text);
    return ExportCell{text, value};
}

ExportCell grade_cell(long grade) {
    if (grade <= record::kExcused) return text_cell("EX");
    return number_cell(grade);
}

}  // namespace

std::vector<ExportRow> class_table(const record::ClassRecord& r) {
    ExportRow header = {text_cell("No."), text_cell("Student")};
    for (int i = 1; i <= r.assignment_count; ++i) {
        const record::Assignment& a = r.assignment(i);
        header.push_back(text_cell(as_shown(a.description) + " (" + as_shown(a.date) + ") x" +
                                   std::to_string(a.weight)));
    }
    header.push_back(text_cell("Average"));
    std::vector<ExportRow> table = {header};
    for (int j = 1; j <= r.student_count; ++j) {
        ExportRow row = {number_cell(j), text_cell(as_shown(r.name(j)))};
        for (int i = 1; i <= r.assignment_count; ++i)
            row.push_back(grade_cell(r.grade(i, j)));
        row.push_back(average_cell(record::student_average(r, j)));
        table.push_back(row);
    }
    return table;
}

}  // namespace scoreloom::cli
