// `scoreloom import` on the files a school's spreadsheet saves: workbooks, CSV in Windows-1252 or
// UTF-8 with semicolons, UTF-16 text with tabs, each made by a real program and kept in
// fixtures/; the class file out byte for byte, or one line that names what to do and nothing
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/import.hpp"
#include "cli_fixtures.hpp"
#include "support/harness.hpp"
#include "workbook_maker.hpp"

namespace scoreloom::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::bytes_of;
using testing::class_file;
using testing::Harness;
using testing::import;
using testing::Ran;

std::string fixture(const std::string& name) {
    return std::string(SCORELOOM_FIXTURES) + "/" + name;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& end) {
    args.insert(args.end(), end.begin(), end.end());
    return args;
}

// The roster of 7B as every fixture holds it: as the class file stores it (code page 437), and as
// the dry run shows it.
const std::vector<std::string> kStored = {
    "N\xA3\xA4"
    "ez, Jos\x82",
    "O'Brien, Jr., Sean",
    "M\x81ller, J\x81rgen",
    "\x80"
    "elik, Zo\x89",
    "Cher",
    "Str\x94m, \x8Fsa",
};
const std::string kShown =
    " 1. N\u00fa\u00f1ez, Jos\u00e9\n"
    " 2. O'Brien, Jr., Sean\n"
    " 3. M\u00fcller, J\u00fcrgen\n"
    " 4. \u00c7elik, Zo\u00eb\n"
    " 5. Cher\n"
    " 6. Str\u00f6m, \u00c5sa\n";

const char* const kWorkbooks[] = {"roster-7b-libreoffice.xlsx", "roster-7b-openpyxl.xlsx"};

TEST(ImportSpreadsheets, EverySavedRosterGivesTheNamesInCodePageBytes) {
    struct Case {
        const char* file;
        std::vector<std::string> options;
        const char* how;
    };
    const std::vector<std::string> kColumns = {"--columns", "Last Name,First Name"};
    const Case cases[] = {
        {"roster-7b-libreoffice.xlsx", kColumns, "read from sheet \"Roster 7B\""},
        {"roster-7b-openpyxl.xlsx", kColumns, "read from sheet \"Roster 7B\""},
        {"roster-7b-libreoffice.csv", kColumns, "read as Windows-1252, separated by \",\""},
        {"roster-7b-libreoffice-semicolons.csv", kColumns, "read as UTF-8, separated by \";\""},
        {"roster-7b-libreoffice-unicode.txt", kColumns, "read as UTF-16LE, separated by tabs"},
        // The older name of --columns, and the columns by their numbers.
        {"roster-7b-libreoffice.csv",
         {"--csv", "Last Name,First Name"},
         "read as Windows-1252, separated by \",\""},
        {"roster-7b-libreoffice.xlsx", {"--columns=2,3"}, "read from sheet \"Roster 7B\""},
        {"roster-7b-libreoffice-unicode.txt",
         {"--columns=2,3"},
         "read as UTF-16LE, separated by tabs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Harness h;
        const std::string file = fixture(c.file);
        const Ran dry = import(h, with(c.options, {"--dry-run", "SCIENCE 7B", file}));
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(
            dry.out,
            "CLASS01.DAT would hold SCIENCE 7B, 6 students (a dry run: nothing is written)\n" +
                std::string(c.how) + "\n" + kShown);
        EXPECT_TRUE(h.file_names().empty());

        const Ran ran = import(h, with(c.options, {"SCIENCE 7B", file}));
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(ran.out, "Wrote CLASS01.DAT: SCIENCE 7B, 6 students\n");
        EXPECT_EQ(h.file("CLASS01.DAT"), class_file("SCIENCE 7B", kStored));
        EXPECT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});

        // The same bytes through the standard input.
        Harness piped;
        const Ran from_pipe = import(piped, with(c.options, {"SCIENCE 7B", "-"}), bytes_of(file));
        EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
        EXPECT_EQ(piped.file("CLASS01.DAT"), class_file("SCIENCE 7B", kStored));
    }
}

// A student number is shown as the spreadsheet shows it (204311, never 204311.0), a fraction with
// its decimals; the text of the other columns as it is.
TEST(ImportSpreadsheets, NumbersShowAsTheSpreadsheetShowsThem) {
    for (const char* workbook : kWorkbooks) {
        SCOPED_TRACE(workbook);
        Harness h;
        const Ran ran = import(h, {"--columns", "Student ID,Grade,5", "7B", fixture(workbook)});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(h.file("CLASS01.DAT"),
                  class_file("7B", {"204311, 7, 7B", "204312, 7, 7B", "204315, 7, 7B",
                                    "204316, 7, 7B", "204317, 7, 7B", "204318, 7.5, 7B"}));
    }
}

TEST(ImportSpreadsheets, AnotherSheetByItsName) {
    for (const char* workbook : kWorkbooks) {
        SCOPED_TRACE(workbook);
        Harness h;
        // The header where the sheet has it: row 2, column B; rows left empty are no students.
        Ran ran = import(h, {"--sheet", "Chess Club", "--columns", "Member", "--dry-run", "CHESS",
                             fixture(workbook)});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.out,
                  "CLASS01.DAT would hold CHESS, 2 students (a dry run: nothing is written)\n"
                  "read from sheet \"Chess Club\"\n"
                  " 1. Adams, Zo\u00eb\n"
                  " 2. Baker, Mary\n");
        // Without --columns, one name a row.
        ran = import(h, {"--sheet=Chess Club", "CHESS", fixture(workbook)});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(h.file("CLASS01.DAT"),
                  class_file("CHESS", {"Member", "Adams, Zo\x89", "Baker, Mary"}));
        ran = import(h, {"--sheet", "Chess Club", "--dry-run", "CHESS 2", fixture(workbook)});
        EXPECT_EQ(ran.out.substr(ran.out.find('\n') + 1),
                  "read from sheet \"Chess Club\", one name a row\n"
                  " 1. Member\n"
                  " 2. Adams, Zo\u00eb\n"
                  " 3. Baker, Mary\n");
    }
}

// What FILE is comes from its bytes: a workbook saved under the name of a CSV file is read as a
// workbook, and a CSV file under the name of a workbook as text.
TEST(ImportSpreadsheets, AWorkbookIsKnownByItsContentNotItsName) {
    const fs::path folder = testing::make_temp_dir();
    fs::copy_file(fixture("roster-7b-libreoffice.xlsx"), folder / "roster.csv");
    fs::copy_file(fixture("roster-7b-libreoffice-semicolons.csv"), folder / "roster.xlsx");
    struct Case {
        const char* file;
        const char* how;
    };
    for (const Case& c : {Case{"roster.csv", "read from sheet \"Roster 7B\""},
                          Case{"roster.xlsx", "read as UTF-8, separated by \";\""}}) {
        SCOPED_TRACE(c.file);
        Harness h;
        const Ran ran = import(h, {"--columns", "Last Name,First Name", "--dry-run", "SCIENCE 7B",
                                   (folder / c.file).string()});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(
            ran.out,
            "CLASS01.DAT would hold SCIENCE 7B, 6 students (a dry run: nothing is written)\n" +
                std::string(c.how) + "\n" + kShown);
    }
    fs::remove_all(folder);
}

// The fixture's UTF-16LE bytes in the other byte order, with or without the byte-order mark.
std::string utf16(bool big_endian, bool mark) {
    std::string bytes = bytes_of(fixture("roster-7b-libreoffice-unicode.txt")).substr(2);
    if (big_endian) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    if (mark) bytes.insert(0, big_endian ? "\xFE\xFF" : "\xFF\xFE");
    return bytes;
}

TEST(ImportSpreadsheets, TheEncodingIsFoundOrNamed) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string input;
        std::string how;
        std::vector<std::string> stored;
    };
    const std::vector<std::string> kColumns = {"--columns", "Last Name,First Name"};
    const std::string kTabs = ", separated by tabs";
    const Case cases[] = {
        {"UTF-16BE by its mark", kColumns, utf16(true, true), "read as UTF-16BE" + kTabs, kStored},
        {"UTF-16LE named, without a mark", with(kColumns, {"--encoding", "utf-16"}),
         utf16(false, false), "read as UTF-16LE" + kTabs, kStored},
        {"UTF-16BE named, without a mark", with(kColumns, {"--encoding=UTF-16"}),
         utf16(true, false), "read as UTF-16BE" + kTabs, kStored},
        {"UTF-16 named, with a mark", with(kColumns, {"--encoding", "utf-16"}), utf16(true, true),
         "read as UTF-16BE" + kTabs, kStored},
        {"Windows-1252 named", with(kColumns, {"--encoding", "Windows-1252"}),
         bytes_of(fixture("roster-7b-libreoffice.csv")), "read as Windows-1252, separated by \",\"",
         kStored},
        {"UTF-8 named", with(kColumns, {"--encoding", "utf-8"}),
         bytes_of(fixture("roster-7b-libreoffice-semicolons.csv")),
         "read as UTF-8, separated by \";\"", kStored},
        {"a list in Windows-1252, CR LF",
         {},
         "Ren\xE9 Dupr\xE9\r\n\xC5sa Str\xF6m\r\nZo\xEB \xC7"
         "elik\r\n\xA3"
         "1 \xDF\xB1\xB5\xBF\xAA\r\n",
         "read as Windows-1252, one name a line",
         {"Ren\x82 Dupr\x82", "\x8Fsa Str\x94m",
          "Zo\x89 \x80"
          "elik",
          "\x9C"
          "1 \xE1\xF1\xE6\xA8\xA6"}},
        {"a list in UTF-8 that Windows-1252 would read too",
         {},
         "Ren\xC3\xA9\n",
         "read as UTF-8, one name a line",
         {"Ren\x82"}},
        {"a list in UTF-8 with its mark",
         {},
         "\xEF\xBB\xBFRen\xC3\xA9\n",
         "read as UTF-8, one name a line",
         {"Ren\x82"}},
        {"a list in UTF-16LE",
         {},
         "\xFF\xFER\0e\0n\0\xE9\0\n\0"s,
         "read as UTF-16LE, one name a line",
         {"Ren\x82"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Ran dry = import(h, with(c.options, {"--dry-run", "GEOGRAPHY", "-"}), c.input);
        EXPECT_EQ(dry.status, 0) << dry.err;
        const std::size_t second = dry.out.find('\n') + 1;
        EXPECT_EQ(dry.out.substr(second, dry.out.find('\n', second) - second), c.how);
        const Ran ran = import(h, with(c.options, {"GEOGRAPHY", "-"}), c.input);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(h.file("CLASS01.DAT"), class_file("GEOGRAPHY", c.stored));
    }
}

TEST(ImportSpreadsheets, TheDelimiterIsFoundFromTheHeaderRowOrNamed) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string input;
        std::string how;
        std::vector<std::string> stored;
    };
    const std::vector<std::string> kColumns = {"--columns", "Last,First"};
    const Case cases[] = {
        {"commas", kColumns, "Last,First\nAdams,John\n", "separated by \",\"", {"Adams, John"}},
        {"semicolons, commas in the fields",
         kColumns,
         "Last;First\nAdams, Jr.;John\n",
         "separated by \";\"",
         {"Adams, Jr., John"}},
        {"tabs", kColumns, "Last\tFirst\r\nAdams\tJohn\r\n", "separated by tabs", {"Adams, John"}},
        {"a comma in quotes is no delimiter",
         {"--columns", "\"Name, full\""},
         "\"Name, full\";Id\n\"Adams, John\";1\n",
         "separated by \";\"",
         {"Adams, John"}},
        {"a tab wins over a comma in a header name",
         {"--columns", "\"Name, full\""},
         "Name, full\tId\nAdams, John\t1\n",
         "separated by tabs",
         {"Adams, John"}},
        {"blanks around tab-separated fields, an empty field, quotes",
         {"--columns", "Last,First"},
         "Last\tMiddle\tFirst\n Adams \t\t\"John\"\n\"Baker\"\t\"Mae\"\t Mary \n",
         "separated by tabs",
         {"Adams, John", "Baker, Mary"}},
        {"a header of one column",
         {"--columns", "1"},
         "Name\nAdams\n",
         "separated by \",\"",
         {"Adams"}},
        {"a comma named where the header holds as many semicolons",
         {"--delimiter", ",", "--columns", "Name;Alias"},
         "Name;Alias,Id\nAdams;Jack,1\n",
         "separated by \",\"",
         {"Adams;Jack"}},
        {"a semicolon named where the header holds more commas",
         {"--delimiter=;", "--columns", "Last"},
         "Last;First,Middle,Room\nAdams;John,Q,7B\n",
         "separated by \";\"",
         {"Adams"}},
        {"a tab named",
         {"--delimiter", "tab", "--columns", "2"},
         "Id;No\tName\n1;2\tAdams\n",
         "separated by tabs",
         {"Adams"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Ran dry = import(h, with(c.options, {"--dry-run", "GEOGRAPHY", "-"}), c.input);
        EXPECT_EQ(dry.status, 0) << dry.err;
        const std::size_t second = dry.out.find('\n') + 1;
        EXPECT_EQ(dry.out.substr(second, dry.out.find('\n', second) - second),
                  "read as UTF-8, " + c.how);
        const Ran ran = import(h, with(c.options, {"GEOGRAPHY", "-"}), c.input);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(h.file("CLASS01.DAT"), class_file("GEOGRAPHY", c.stored));
    }
}

// Every refusal says what to do about it, and nothing is written.
TEST(ImportSpreadsheets, EveryRefusalNamesItsFix) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;  // for FILE -
        std::string err;    // after "scoreloom: import: "
    };
    const std::string kIn = "standard input, ";
    const std::string k1252 = fixture("roster-7b-libreoffice.csv");
    const std::string kXlsx = fixture("roster-7b-libreoffice.xlsx");
    const std::string kUtf16 = fixture("roster-7b-libreoffice-unicode.txt");
    const std::string kReadAs1252 =
        "; the file is not UTF-8 throughout, so it was read as Windows-1252: if it is in another "
        "encoding, name it with --encoding";
    const std::string kOtherwise =
        "; name the file's encoding otherwise with --encoding, or leave --encoding out";
    const Case cases[] = {
        {"Windows-1252 read as UTF-8",
         {"--encoding", "utf-8", "--columns", "2", "7B", k1252},
         "",
         k1252 + ", line 2: the byte \\xFA is not UTF-8 text" + kOtherwise},
        {"a list not UTF-8 named UTF-8",
         {"--encoding", "utf-8", "7B", "-"},
         "Ren\xE9\n",
         kIn + "line 1: the byte \\xE9 is not UTF-8 text" + kOtherwise},
        {"a byte of neither",
         {"7B", "-"},
         "Adams\nRen\x81\n",
         kIn + "line 2: the text is neither UTF-8 nor Windows-1252 (the byte \\x81 is neither): "
               "save it as UTF-8, or name its encoding with --encoding"},
        {"a byte Windows-1252 leaves empty, named",
         {"--encoding", "windows-1252", "7B", "-"},
         "Adams\r\n\x9D\r\n",
         kIn + "line 2: the byte \\x9D is no character of Windows-1252" + kOtherwise},
        {"UTF-16 without its mark",
         {"--columns", "2", "7B", "-"},
         utf16(false, false),
         kIn + "line 1: the text holds zero bytes, as UTF-16 without a byte-order mark does: name "
               "its encoding with --encoding utf-16"},
        {"UTF-8 with a stray byte, read as Windows-1252",
         {"7B", "-"},
         "Mu\xC3\xB1oz\nAdams\nRen\xE9\n",
         kIn +
             "line 1: the name \"Mu\u00c3\u00b1oz\" holds \u00c3 (U+00C3), a character the "
             "screens cannot show" +
             kReadAs1252},
        {"a UTF-8 mark before bytes that are not",
         {"7B", "-"},
         "\xEF\xBB\xBFRen\xE9\n",
         kIn + "line 1: the byte \\xE9 is not UTF-8 text; its byte-order mark says UTF-8: save the "
               "file again, or name its encoding with --encoding"},
        {"UTF-16 cut in a character",
         {"7B", "-"},
         "\xFF\xFE"
         "A\0d\0\n\0x"s,
         kIn + "line 2: the text ends in the middle of a UTF-16 character; its byte-order mark "
               "says UTF-16LE: save the file again, or name its encoding with --encoding"},
        {"UTF-16 with a lone surrogate",
         {"--encoding", "utf-16", "7B", "-"},
         "\xFE\xFF\0A\0\n\xDC\0"s,
         kIn + "line 2: the text is not UTF-16 (a lone U+DC00)" + kOtherwise},
        {"a mark that is not of the encoding named",
         {"--encoding", "windows-1252", "7B", "-"},
         "\xEF\xBB\xBF"
         "Adams\n",
         "the file begins with the byte-order mark of UTF-8, not Windows-1252 text: leave out "
         "--encoding, or name --encoding utf-8"},
        {"UTF-16 named UTF-8",
         {"--encoding", "utf-8", "--columns", "2", "7B", kUtf16},
         "",
         "the file begins with the byte-order mark of UTF-16LE, not UTF-8 text: leave out "
         "--encoding, or name --encoding utf-16"},
        {"UTF-8 named Windows-1252: the letters it makes",
         {"--encoding", "windows-1252", "7B", "-"},
         "Ren\xC3\xA9\n",
         kIn + "line 1: the name \"Ren\u00c3\u00a9\" holds \u00c3 (U+00C3), a character the "
               "screens cannot show"},
        {"a letter of Windows-1252 the screens lack",
         {"7B", "-"},
         "\x8Aimon\n",
         kIn +
             "line 1: the name \"\u0160imon\" holds \u0160 (U+0160), a character the screens "
             "cannot show" +
             kReadAs1252},
        {"a column the file lacks",
         {"--columns", "Surname", "7B", fixture("roster-7b-libreoffice-semicolons.csv")},
         "",
         fixture("roster-7b-libreoffice-semicolons.csv") +
             ", row 1: the header has no column \"Surname\" (its columns: \"Student ID\", \"Last "
             "Name\", \"First Name\", \"Grade\", \"Homeroom\")"},
        {"a column the sheet lacks",
         {"--columns", "Last Name,Surname", "7B", kXlsx},
         "",
         kXlsx + ", sheet \"Roster 7B\", row 1: the header has no column \"Surname\" (its "
                 "columns: \"Student ID\", \"Last Name\", \"First Name\", \"Grade\", "
                 "\"Homeroom\")"},
        {"a column number beyond the sheet's header",
         {"--columns", "6", "7B", kXlsx},
         "",
         kXlsx + ", sheet \"Roster 7B\", row 1: there is no column 6: the header has 5 columns"},
        {"a sheet the workbook lacks",
         {"--sheet", "Roster 8A", "7B", kXlsx},
         "",
         "\"" + kXlsx +
             "\" has no sheet \"Roster 8A\" (its sheets: \"Roster 7B\", \"Chess Club\"): name one "
             "of them with --sheet"},
        {"a sheet of many columns without --columns",
         {"7B", kXlsx},
         "",
         kXlsx + ", sheet \"Roster 7B\", row 1: the row holds 5 cells (\"Student ID\", \"Last "
                 "Name\", \"First Name\", \"Grade\", \"Homeroom\"), and without --columns a sheet "
                 "is read one name a row: name the columns of the names with --columns"},
        {"--encoding for a workbook",
         {"--encoding", "utf-8", "--columns", "2", "7B", kXlsx},
         "",
         "\"" + kXlsx + "\" is a workbook, whose text needs no --encoding: leave it out"},
        {"--delimiter for a workbook",
         {"--delimiter", ";", "--columns", "2", "7B", kXlsx},
         "",
         "\"" + kXlsx + "\" is a workbook, whose columns need no --delimiter: leave it out"},
        {"--sheet for text",
         {"--sheet", "Roster 7B", "--columns", "2", "7B", k1252},
         "",
         "\"" + k1252 + "\" is text, not a workbook with sheets: leave out --sheet"},
        {"an OpenDocument spreadsheet",
         {"--columns", "2", "7B", fixture("roster-7b-libreoffice.ods")},
         "",
         "\"" + fixture("roster-7b-libreoffice.ods") +
             "\" is an OpenDocument spreadsheet, which import does not read: save it as an Excel "
             "workbook (.xlsx) or as CSV"},
        {"an Excel 97-2003 workbook",
         {"--columns", "2", "7B", fixture("roster-7b-libreoffice.xls")},
         "",
         "\"" + fixture("roster-7b-libreoffice.xls") +
             "\" is an Excel 97-2003 workbook (.xls) or one locked by a password, which import "
             "does not read: save it as an Excel workbook (.xlsx) without a password, or as CSV"},
        {"a zip archive of other files",
         {"--columns", "2", "7B", "-"},
         testing::zip_of({{"roster.csv", "Id,Name\n1,Adams\n"}}),
         "the standard input is a zip archive that holds no workbook: save the roster as an "
         "Excel workbook (.xlsx) or as CSV"},
        {"a document of another kind",
         {"--columns", "2", "7B", "-"},
         testing::zip_of({{"_rels/.rels",
                           "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas."
                           "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                           "Target=\"word/document.xml\"/></Relationships>"},
                          {"word/document.xml", "<document><body/></document>"}}),
         "the standard input is a zip archive that holds no workbook: save the roster as an "
         "Excel workbook (.xlsx) or as CSV"},
        {"a chart sheet first",
         {"--columns", "2", "7B", "-"},
         testing::zip_of(testing::workbook_parts(
             {{"Chart 1", "<chartsheet><drawing/></chartsheet>"},
              {"Roster", testing::worksheet("<row><c t=\"inlineStr\"><is><t>Name</t></is></c>"
                                            "</row>")}})),
         "sheet \"Chart 1\" of the standard input holds no cells (it is a chart or a dialog): "
         "name the sheet of the names with --sheet (its sheets: \"Chart 1\", \"Roster\")"},
        {"a sheet's part named with a right-to-left override, not there",
         {"--columns", "1", "7B", "-"},
         [] {
             testing::ZipEntries parts =
                 testing::workbook_parts({{"Roster", testing::worksheet("")}});
             for (auto& [name, xml] : parts) {
                 if (name == "xl/_rels/workbook.xml.rels") {
                     xml.replace(xml.find("sheet1.xml"), 10, "\u202Esheet1.xml");
                 }
             }
             return testing::zip_of(parts);
         }(),
         "the standard input is a damaged workbook (xl/worksheets/<U+202E>sheet1.xml: it is not "
         "in the archive): save it again from the spreadsheet"},
        {"a name too long in a sheet",
         {"--columns", "1", "7B", "-"},
         testing::zip_of(testing::workbook_parts(
             {{"Roster", testing::worksheet("<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t>Name"
                                            "</t></is></c></row><row r=\"9\"><c r=\"A9\" "
                                            "t=\"inlineStr\"><is><t>Christopherson, Elizabeth "
                                            "A</t></is></c></row>")}})),
         "standard input, sheet \"Roster\", row 9: the name \"Christopherson, Elizabeth A\" has "
         "27 characters; at most 25 are allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Ran ran = import(h, c.args, c.input);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, "scoreloom: import: " + c.err + "\n");
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(h.file_names().empty());
    }
}

TEST(ImportSpreadsheets, OptionsUsedWronglyExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--encoding", "latin1", "7B", "-"},
        {"--encoding"},
        {"--delimiter", "|", "--columns", "1", "7B", "-"},
        {"--delimiter", ",", "7B", "-"},
        {"--columns", "1", "7B", "-", "--delimiter"},
        {"--sheet"},
        {"--columns", "", "7B", "-"},
    };
    for (const auto& args : cases) {
        Harness h;
        const Ran ran = import(h, args, "Name\nAdams\n");
        SCOPED_TRACE(ran.err);
        EXPECT_EQ(ran.status, 2);
        EXPECT_NE(ran.err.find("\nUsage: scoreloom import [--columns COLUMNS] [--sheet NAME]"),
                  std::string::npos);
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(h.file_names().empty());
    }
    Harness h;
    EXPECT_EQ(
        import(h, {"--encoding", "latin1", "7B", "-"})
            .err.rfind("scoreloom: import: --encoding takes utf-8, utf-16 or windows-1252, not "
                       "\"latin1\"\n",
                       0),
        0u);
    EXPECT_EQ(
        import(h, {"--delimiter", "|", "--columns", "1", "7B", "-"})
            .err.rfind("scoreloom: import: --delimiter takes ',', ';' or tab, not \"|\"\n", 0),
        0u);
}

// A workbook cut short or with a byte changed anywhere is refused as damaged, or, where the
// change touches nothing that is read, read whole; never half read, and on a refusal nothing is
// written.
TEST(ImportSpreadsheets, ADamagedWorkbookIsRefusedWithNothingWritten) {
    const std::string whole = bytes_of(fixture("roster-7b-libreoffice.xlsx"));
    const std::vector<std::string> args = {"--columns", "Last Name,First Name", "7B", "-"};
    const std::string kDamaged = "scoreloom: import: the standard input is a damaged workbook (";
    const std::string kFix = "): save it again from the spreadsheet\n";
    Harness h;
    for (std::size_t length = 4; length < whole.size(); ++length) {
        const Ran ran = import(h, args, whole.substr(0, length));
        ASSERT_EQ(ran.status, 1) << length;
        ASSERT_EQ(ran.err.rfind(kDamaged, 0), 0u) << length << ": " << ran.err;
        ASSERT_EQ(ran.err.substr(ran.err.size() - kFix.size()), kFix) << ran.err;
        ASSERT_TRUE(h.file_names().empty()) << length;
    }
    int refused = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string changed = whole;
        changed[at] = static_cast<char>(changed[at] ^ 0x55);
        const Ran ran = import(h, args, changed);
        if (ran.status == 0) {
            ASSERT_EQ(h.file("CLASS01.DAT"), class_file("7B", kStored)) << at;
            fs::remove(h.dir() / "CLASS01.DAT");
            fs::remove_all(h.dir() / "HISTORY");  // each class imported has its log there
            continue;
        }
        ++refused;
        ASSERT_EQ(ran.status, 1) << at;
        ASSERT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << at << ": " << ran.err;
        ASSERT_TRUE(h.file_names().empty()) << at;
    }
    EXPECT_GT(refused, 0);

    // A byte changed in the sheet's compressed cells fails the archive's check.
    std::string changed = whole;
    const std::size_t sheet = testing::entry_data_offset(whole, "xl/worksheets/sheet1.xml");
    changed[sheet + 40] = static_cast<char>(changed[sheet + 40] ^ 0x55);
    Ran ran = import(h, args, changed);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err.rfind(kDamaged + "xl/worksheets/sheet1.xml: ", 0), 0u) << ran.err;

    // A sheet whose XML is not well-formed, named with where it breaks.
    ran = import(h, args,
                 testing::zip_of(testing::workbook_parts(
                     {{"Roster", testing::worksheet("<row><c><v>1</v></row>")}})));
    EXPECT_EQ(ran.err,
              kDamaged + "xl/worksheets/sheet1.xml: mismatched tag at line 1, column 128" + kFix);
    // A cell that names a shared string the workbook does not have.
    ran = import(h, args,
                 testing::zip_of(testing::workbook_parts(
                     {{"Roster", testing::worksheet("<row><c t=\"s\"><v>3</v></c></row>")}},
                     testing::shared_strings({"<t>Name</t>"}))));
    EXPECT_EQ(ran.err,
              kDamaged + "xl/worksheets/sheet1.xml: a cell names shared string 3 of 1" + kFix);
    EXPECT_TRUE(h.file_names().empty());
}

// Parts that would take more than 16 MB inflated are refused from the sizes the archive tells,
// before anything is inflated; a part that inflates beyond the size it tells is stopped there; a
// sheet whose cells repeat one long shared string, and one that declares entities, are refused
// too.
TEST(ImportSpreadsheets, AZipBombIsRefusedUnread) {
    const std::vector<std::string> args = {"--columns", "1", "7B", "-"};
    const std::string kDamaged = "scoreloom: import: the standard input is a damaged workbook (";
    const std::string kFix = "): save it again from the spreadsheet\n";
    const std::string padding(20 * 1024 * 1024, ' ');
    const std::string big_sheet = testing::worksheet(
        "<row><c t=\"inlineStr\"><is><t>Name</t></is></c></row><!--" + padding + "-->");
    Harness h;

    // Told 20 MB: refused on that alone, since its compressed data, spoilt here, is never
    // inflated (inflating it would fail as damaged).
    std::string bomb = testing::zip_of(testing::workbook_parts({{"Roster", big_sheet}}));
    const std::size_t data = testing::entry_data_offset(bomb, "xl/worksheets/sheet1.xml");
    for (std::size_t k = 0; k < 64; ++k)
        bomb[data + 1000 + k] = static_cast<char>(0xA5);
    Ran ran = import(h, args, bomb);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "scoreloom: import: the standard input is not read: its part "
              "xl/worksheets/sheet1.xml would inflate to 20 MB, more than the 16 MB a part of a "
              "roster may take; save the roster again from the spreadsheet\n");

    // Told 4000 bytes, and inflating to 20 MB.
    std::string liar = testing::zip_of(testing::workbook_parts({{"Roster", big_sheet}}));
    testing::tell_size(liar, "xl/worksheets/sheet1.xml", 4000);
    ran = import(h, args, liar);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, kDamaged +
                           "xl/worksheets/sheet1.xml: it inflates to more than the 4000 bytes it "
                           "tells" +
                           kFix);

    // A shared string of 1 MB shown by 20 cells.
    std::string cells;
    for (int k = 0; k < 20; ++k)
        cells += "<c t=\"s\"><v>0</v></c>";
    ran = import(h, args,
                 testing::zip_of(testing::workbook_parts(
                     {{"Roster", testing::worksheet("<row>" + cells + "</row>")}},
                     testing::shared_strings({"<t>" + std::string(1024 * 1024, 'W') + "</t>"}))));
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "scoreloom: import: the standard input is not read: sheet \"Roster\" holds more than "
              "16 MB of cells, far more than a roster; save the roster on a sheet of its own\n");

    // Shared strings by the hundred thousand, each nearly nothing in the part.
    std::string many;
    for (int k = 0; k < 600000; ++k)
        many += "<si/>";
    ran = import(h, args,
                 testing::zip_of(testing::workbook_parts(
                     {{"Roster", testing::worksheet("<row><c t=\"s\"><v>0</v></c></row>")}},
                     std::string("<sst>") + many + "</sst>")));
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "scoreloom: import: the standard input is not read: its shared strings take more "
              "than 16 MB, far more than a roster's; save the roster on a workbook of its own\n");

    // Entities that expand a few bytes a billion times.
    ran = import(h, args,
                 testing::zip_of(testing::workbook_parts(
                     {{"Roster",
                       "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a "
                       "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                       "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c>"
                       "</row></sheetData></worksheet>"}})));
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              kDamaged + "xl/worksheets/sheet1.xml: it holds a document type declaration" + kFix);
    EXPECT_TRUE(h.file_names().empty());
}

}  // namespace
}  // namespace scoreloom::cli
