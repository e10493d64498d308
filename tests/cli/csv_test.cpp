// CSV written by export and read by import: each reads back what the other writes.
#include "cli/csv.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scoreloom::cli {
namespace {

// Rows of fields written with csv_text and csv_row, then read with CsvReader: every record comes
// back with its fields (a formula's first character behind the apostrophe that guards it) and
// its row number, a field holding line ends or quotes staying one field of one row.
TEST(Csv, TheReaderReadsBackWhatTheWriterWrites) {
    struct Row {
        std::vector<std::string> fields;
        std::vector<std::string> read;  // as read back
    };
    const std::vector<Row> rows = {
        {{"No.", "Student", "Average"}, {"No.", "Student", "Average"}},
        {{"1", "ADAMS, JOHN", "93.5"}, {"1", "ADAMS, JOHN", "93.5"}},
        {{"2", "O\"BRIEN \"JR\"", ""}, {"2", "O\"BRIEN \"JR\"", ""}},
        {{"3", "TWO\r\nLINES", "ONE\nLF"}, {"3", "TWO\r\nLINES", "ONE\nLF"}},
        {{"  BLANKS  ", " \"QUOTED\" ", "A\rCR"}, {"  BLANKS  ", " \"QUOTED\" ", "A\rCR"}},
        {{"=SUM(A1)", "-3", "+1,2"}, {"'=SUM(A1)", "'-3", "'+1,2"}},
        {{""}, {""}},
        {{"LAST", "\"\"", ","}, {"LAST", "\"\"", ","}},
    };
    std::string text;
    for (const Row& row : rows) {
        std::vector<std::string> fields;
        for (const std::string& f : row.fields)
            fields.push_back(csv_text(f));
        text += csv_row(fields);
    }
    CsvReader reader(text);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 1));
        const std::optional<CsvRecord> record = reader.next();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->fields, rows[k].read);
        EXPECT_EQ(record->row, static_cast<int>(k + 1));
    }
    EXPECT_FALSE(reader.next().has_value());
}

}  // namespace
}  // namespace scoreloom::cli
