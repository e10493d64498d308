// Classes as an Excel workbook: a sheet a class, with the class's rows typed, a table of how many
// students' averages fall in each band and a column chart of it. Made with libxlsxwriter.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/class_table.hpp"
#include "record/class_record.hpp"

namespace scoreloom::cli {

// A class to put into the workbook: its number in the class list, its subject as the class file
// holds it (code page bytes) and the class.
struct WorkbookClass {
    int number = 0;
    std::string subject;
    const record::ClassRecord* record = nullptr;
};

// The bands of the averages, by the average as shown (to the tenth): below 60 up to 59.9; 60-69
// from 60.0 to 69.9, and so on to 80-89 (80.0 to 89.9); 90-100 from 90.0 to 100.0 inclusive; above
// 100 from 100.1; and the students with no grades.
inline constexpr std::size_t kBandCount = 7;
extern const std::array<std::string_view, kBandCount> kBandNames;

// How many students of the table (from class_table) fall in each band, in the order of
// kBandNames.
std::array<int, kBandCount> band_counts(const std::vector<ExportRow>& table);

// A sheet name a spreadsheet takes for each class, in order: the subject as the screen shows it
// (in UTF-8), cut to 31 characters, each of [ ] : * ? / \ as "_", and so is an apostrophe at
// either end; a subject that is empty or only blanks is "Class N", and History (which a
// spreadsheet keeps for itself, in any case) is followed by "_". A name that an earlier sheet
// has, with letters compared regardless of case as spreadsheets compare them (É and é, Σ and σ
// alike), is followed by " (2)", " (3)" ..., cut further to keep to 31 characters.
std::vector<std::string> sheet_names(const std::vector<WorkbookClass>& classes);

// libxlsxwriter could not make the workbook; what() says why.
struct WorkbookFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes of the .xlsx file of these classes, a sheet each in their order, named by
// sheet_names. Each sheet holds the rows of class_table, numbers as numbers (the averages shown
// with one decimal) and every other cell as text, as it is: a name beginning with "=" is that
// text, never a formula. The header row is bold and frozen with the number and name columns, and
// each column is as wide as its longest value and two characters more. Beside the grades, after
// an empty column, the band table (Average, Students) and below it its column chart. Made in
// memory: nothing is written to a disk but libxlsxwriter's scratch files, which are gone as soon
// as they are made. Throws WorkbookFailure.
std::string workbook_bytes(const std::vector<WorkbookClass>& classes);

}  // namespace scoreloom::cli
