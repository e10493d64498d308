// Accented names and subjects on paper: the printer gets each such byte as the UTF-8 of the glyph
// the screen shows, and the 80-column line counts it as one column.
#include <gtest/gtest.h>

#include <map>

#include "report_fixtures.hpp"
#include "support/harness.hpp"

namespace scoreloom::reports {
namespace {

using fixtures::at_columns;
using fixtures::kBoxes;
using fixtures::kHyphens;
using fixtures::load_and_open_reports;
using fixtures::printed_lines;
using testing::Harness;

// The class in the screen's code page (in octal, so that no letter after one runs into it):
// ü 0x81 (\201), é 0x82 (\202), ç 0x87 (\207), ñ 0xA4 (\244). The second name holds 25
// characters, so its roster line fills the 80 columns exactly.
const std::string kSubject = "Fran\207ais \202crit";
const std::string kMuller = "M\201ller, Jos\202";
const std::string kPena = "Pe\244a de la Cruz, Jos\202 Mar";

std::string accented_class() {
    return testing::lines({kSubject, " 2 ", kMuller, kPena, " 1 ", " 0 ", "Y", "09/08/88",
                           "Dict\202e 1", " 10 ", " 85 ", " 92 "});
}

// A line laid out in code page bytes, as the printer must send it: the accented letters of this
// class in UTF-8.
std::string in_utf8(const std::string& line) {
    static const std::map<char, std::string> kGlyphs{
        {'\x81', "\xC3\xBC"}, {'\x82', "\xC3\xA9"}, {'\x87', "\xC3\xA7"}, {'\xA4', "\xC3\xB1"}};
    std::string out;
    for (const char c : line) {
        const auto glyph = kGlyphs.find(c);
        out += glyph == kGlyphs.end() ? std::string(1, c) : glyph->second;
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& s : lines)
        out += in_utf8(s) + "\r\n";
    return out;
}

std::string only_job(Harness& h) {
    EXPECT_EQ(h.printer().jobs().size(), 1u);
    return h.printer().jobs().empty() ? std::string() : h.printer().jobs()[0];
}

TEST(PrintedGlyphs, GradeSheetsCarryTheAccentsInUtf8) {
    Harness h;
    h.put_file("CLASS01.DAT", accented_class());
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.run(load_and_open_reports() + "1");
    std::vector<std::string> expected;
    for (const auto& [label, name, grade] :
         {std::tuple{"1", kMuller, " 85"}, std::tuple{"2", kPena, " 92"}}) {
        for (const std::string& s :
             {std::string(), std::string(), std::string(),
              std::string(" STUDENT NO. ") + label + ":  " + name, std::string(),
              " SUBJECT:  " + kSubject, std::string(), std::string(),
              at_columns({{57, "WEIGHTING"}}),
              at_columns({{9, "DATE"}, {28, "ASSIGNMENT"}, {59, "FACTOR"}, {71, "GRADE"}}),
              std::string(),
              at_columns({{3, "1.  09/08/88"}, {18, "Dict\202e 1"}, {60, "[X10]"}, {72, grade}}),
              std::string(), " AVERAGE IS " + std::string(grade) + ".0%", std::string(), kHyphens,
              std::string()})
            expected.push_back(s);
    }
    const std::string job = only_job(h);
    EXPECT_EQ(job, joined(expected));
    EXPECT_EQ(printed_lines(job).size(), expected.size());
    // The screen still shows the subject in its own code page.
    EXPECT_EQ(h.framed_title(), kSubject);
}

TEST(PrintedGlyphs, RosterLinesOfEightyColumnsEndWhereTheyShould) {
    Harness h;
    h.put_file("CLASS01.DAT", accented_class());
    h.run(load_and_open_reports() + "4");
    std::vector<std::string> expected{"",
                                      "",
                                      "",
                                      at_columns({{34, "CLASS ROSTER"}}),
                                      "",
                                      "",
                                      at_columns({{33, kSubject}}),
                                      "",
                                      "",
                                      "",
                                      kHyphens,
                                      at_columns({{1, " 1.  " + kMuller}, {32, kBoxes}}),
                                      kHyphens,
                                      at_columns({{1, " 2.  " + kPena}, {32, kBoxes}}),
                                      kHyphens};
    expected.resize(66);
    const std::string job = only_job(h);
    // The line of Peña holds 80 characters in 82 bytes: it ends after its last bar, and the rule
    // follows on the next line, no empty line between.
    EXPECT_NE(job.find(in_utf8(" 2.  " + kPena) + " " + kBoxes + "\r\n" + kHyphens + "\r\n"),
              std::string::npos);
    EXPECT_EQ(job, joined(expected));
    const auto lines = printed_lines(job);
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(fixtures::printed_columns(lines[13]), 80u);
    EXPECT_EQ(lines[13].size(), 82u);
}

}  // namespace
}  // namespace scoreloom::reports
