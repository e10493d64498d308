// A sheet of a workbook read as the table import takes its names from: every kind of cell as the
// spreadsheet shows it, rows by their numbers, columns by their letters; and the text of the other
// encodings as the system's own converter reads it.
#include "cli/workbook.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/encoding.hpp"
#include "platform/cp437.hpp"
#include "workbook_maker.hpp"

namespace scoreloom::cli {
namespace {

using Cells = std::vector<std::pair<std::size_t, std::string>>;

Cells cells_of(const TableRow& row) {
    Cells cells;
    for (const TableCell& cell : row.cells)
        cells.emplace_back(cell.column, cell.text);
    return cells;
}

TEST(Workbook, EveryCellShowsAsTheSpreadsheetShowsIt) {
    // Elements with a prefix, rows out of order and without numbers, cells without references,
    // empty cells and rows, a formula's value, rich text with a phonetic guide, escaped characters.
    const std::string sheet =
        std::string("<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"") + testing::kMainSpace +
        "\"><x:dimension ref=\"A1:H5\"/><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v>"
        "</x:c><x:c r=\"D1\" t=\"inlineStr\"><x:is><x:r><x:t>In</x:t></x:r><x:r><x:t "
        "xml:space=\"preserve\">line </x:t></x:r></x:is></x:c></x:row>"
        "<x:row r=\"2\"><x:c r=\"A2\" s=\"1\"/><x:c r=\"B2\" t=\"s\"><x:v>3</x:v></x:c></x:row>"
        "<x:row r=\"5\"><x:c r=\"AA5\"><x:v>204311.0</x:v></x:c></x:row>"
        "<x:row r=\"3\"><x:c t=\"str\"><x:f>A1&amp;B1</x:f><x:v>PlainRich</x:v></x:c>"
        "<x:c t=\"b\"><x:v>1</x:v></x:c><x:c t=\"b\"><x:v>0</x:v></x:c><x:c t=\"e\">"
        "<x:v>#N/A</x:v></x:c><x:c><x:v>7.5</x:v></x:c><x:c t=\"n\"><x:v>204311</x:v></x:c>"
        "<x:c><x:v>0.30000000000000004</x:v></x:c><x:c><x:v>1e20</x:v></x:c></x:row>"
        "<x:row><x:c t=\"s\"><x:v>2</x:v></x:c><x:c r=\"C4\" t=\"d\"><x:v>2024-09-01</x:v></x:c>"
        "<x:c><x:v>-0.5</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    const std::string shared = testing::shared_strings(
        {"<t>Plain</t>", "<r><t>Ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh><t>\u30EA</t></rPh>",
         "<t>A_x0042_C_x005F_</t>", "<t/>"});
    const std::string bytes = testing::zip_of(
        testing::workbook_parts({{"Other", testing::worksheet("")}, {"Cells", sheet}}, shared));

    const Sheet read = read_sheet(bytes, std::string("Cells"), "it");
    EXPECT_EQ(read.name, "Cells");
    EXPECT_EQ(read.table.place, "sheet \"Cells\", ");
    EXPECT_TRUE(read.table.every_column);
    const std::vector<std::pair<int, Cells>> expected = {
        {1, {{0, "Plain"}, {1, "Rich"}, {3, "Inline "}}},
        {3,
         {{0, "PlainRich"},
          {1, "TRUE"},
          {2, "FALSE"},
          {3, "#N/A"},
          {4, "7.5"},
          {5, "204311"},
          {6, "0.3"},
          {7, "1E+20"}}},
        {4, {{0, "ABC_"}, {2, "2024-09-01"}, {3, "-0.5"}}},
        {5, {{26, "204311"}}},
    };
    ASSERT_EQ(read.table.rows.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(expected[k].first));
        EXPECT_EQ(read.table.rows[k].number, expected[k].first);
        EXPECT_EQ(cells_of(read.table.rows[k]), expected[k].second);
    }
    // The first sheet when none is named: here one with no cells.
    const Sheet first = read_sheet(bytes, std::nullopt, "it");
    EXPECT_EQ(first.name, "Other");
    EXPECT_TRUE(first.table.rows.empty());
}

TEST(Workbook, NumbersShowInTheGeneralFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"204311", "204311"},
        {"204311.0", "204311"},
        {"7", "7"},
        {"7.5", "7.5"},
        {"-3", "-3"},
        {"-0", "0"},
        {"0.1", "0.1"},
        {"0.30000000000000004", "0.3"},
        {"123456789012345", "123456789012345"},
        {"1234567890123456", "1.23456789012346E+15"},
        {"1e20", "1E+20"},
        {"1.5E-7", "1.5E-07"},
        {" 42 ", "42"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-2.25E+2", "-225"},
        // Not a number as a spreadsheet writes one: shown as it is.
        {"+5", "+5"},
        {"0x10", "0x10"},
        {"1e", "1e"},
        {"-", "-"},
        {"inf", "inf"},
        {"1e400", "1e400"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& [value, shown] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(general_number(value), shown);
    }
}

// Every byte of Windows-1252 is the character the system's converter makes of it; the five it
// leaves without one are refused alike.
TEST(Encoding, Windows1252IsTheSystemsWindows1252) {
    const iconv_t convert = iconv_open("UTF-32LE", "WINDOWS-1252");
    ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* in_at = &in;
        char* out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        const std::size_t done = iconv(convert, &in_at, &in_left, &out_at, &out_left);
        const std::optional<char32_t> ours = windows_1252_character(static_cast<unsigned char>(b));
        if (done == static_cast<std::size_t>(-1)) {
            EXPECT_FALSE(ours.has_value());
            ++undefined;
            continue;
        }
        const char32_t theirs = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                                      static_cast<unsigned>(out[3]) << 24);
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(*ours, theirs);
    }
    iconv_close(convert);
    EXPECT_EQ(undefined, 5);

    // Decoded whole: each byte's character in UTF-8.
    std::string all;
    std::string expected;
    for (int b = 1; b < 256; ++b) {
        if (const auto c = windows_1252_character(static_cast<unsigned char>(b))) {
            all += static_cast<char>(b);
            platform::cp437::append_utf8(expected, *c);
        }
    }
    const DecodedText text = decode_text(all, EncodingChoice::kWindows1252);
    EXPECT_EQ(text.encoding, Encoding::kWindows1252);
    EXPECT_EQ(text.text, expected);
}

}  // namespace
}  // namespace scoreloom::cli
