// The grade reports: every sheet byte for byte, page filling, pause and abort, the one-student
// report through the roster screen, and A NOTHER CLASS.
#include <gtest/gtest.h>

#include "report_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/palette.hpp"

namespace scoreloom::reports {
namespace {

using fixtures::at_columns;
using fixtures::graded_class;
using fixtures::kHyphens;
using fixtures::load_and_open_reports;
using fixtures::printed_lines;
using testing::Harness;
using ui::Role;

// The sheet of the example class's student, as the report lays it out, without page filling.
std::vector<std::string> example_sheet(int j) {
    const bool adams = j == 1;
    std::vector<std::string> l{"", "", ""};
    l.push_back(std::string(" STUDENT NO. ") + (adams ? "1:  ADAMS, JOHN" : "2:  BAKER, MARY"));
    l.push_back("");
    l.push_back(" SUBJECT:  ALGEBRA I");
    l.push_back("");
    l.push_back("");
    l.push_back(std::string(56, ' ') + "WEIGHTING");
    l.push_back(std::string(8, ' ') + "DATE" + std::string(15, ' ') + "ASSIGNMENT" +
                std::string(21, ' ') + "FACTOR" + std::string(6, ' ') + "GRADE");
    l.push_back("");
    l.push_back("  1.  09/08/88   HOMEWORK 1" + std::string(32, ' ') + "[X10]" +
                (adams ? std::string(7, ' ') + " 85" : std::string(5, ' ') + "NO GRADE"));
    l.push_back("  2.  09/15/88   QUIZ 1" + std::string(36, ' ') + "[X20]" + std::string(7, ' ') +
                (adams ? " 92" : " 78"));
    l.push_back("");
    l.push_back(adams ? " AVERAGE IS  89.7%" : " AVERAGE IS  78.0%");
    l.push_back("");
    l.push_back(kHyphens);
    l.push_back("");
    return l;
}

std::string joined(const std::vector<std::string>& l) {
    std::string out;
    for (const auto& s : l)
        out += s + "\r\n";
    return out;
}

TEST(GradeReport, PrintsEverySheetConsecutivelyByteForByte) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    auto r = h.run(load_and_open_reports() + "1");
    EXPECT_EQ(r.waiting_at, "grade report");
    std::vector<std::string> both = example_sheet(1);
    for (const auto& s : example_sheet(2))
        both.push_back(s);
    ASSERT_EQ(h.printer().jobs().size(), 1u);
    EXPECT_EQ(h.printer().jobs()[0], joined(both));
    EXPECT_FALSE(h.printer().job_open());

    // The screen: the subject framed, "REPORT COMPLETED" in highlight colours, the end bar.
    EXPECT_EQ(h.framed_title(), "ALGEBRA I");
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(h.attr(12, 34), h.role(Role::kHighlight));
    EXPECT_EQ(h.trimmed_row(23), "");
    EXPECT_EQ(h.row(24), std::string(80, '\xCD'));
    EXPECT_EQ(h.trimmed_row(25), std::string(12, ' ') + "ANOTHER CLASS        SUBMENU        MENU" +
                                     std::string(12, ' ') + "SELECTION:");
    EXPECT_EQ(h.attr(25, 13), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(25, 14), h.role(Role::kNormal));
    EXPECT_EQ(h.screen().cursor_col(), 76);
    EXPECT_TRUE(h.screen().cursor_shown());
}

TEST(GradeReport, FillsEachSheetToAPageWithTopOfPage) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    h.put_file("PRINTOPT.PRF", " 1 \r\n");
    h.run(load_and_open_reports() + "1");
    std::vector<std::string> expected;
    for (int j = 1; j <= 2; ++j) {
        auto sheet = example_sheet(j);
        sheet.resize(66);
        expected.insert(expected.end(), sheet.begin(), sheet.end());
    }
    ASSERT_EQ(h.printer().jobs().size(), 1u);
    EXPECT_EQ(h.printer().jobs()[0], joined(expected));
}

// Sheets of 1 and 40 assignments, each 16 + n lines before filling; with top-of-page every sheet
// is one page of 66 lines.
TEST(GradeReport, SheetLengthsForOneAndFortyAssignments) {
    struct Case {
        int assignments;
        int page_option;
        int students;
    };
    for (const Case c : {Case{1, 1, 3}, Case{40, 1, 2}, Case{1, 0, 3}, Case{40, 0, 2}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.assignments << " assignments, page option " << c.page_option);
        Harness h;
        h.put_file("CLASS01.DAT",
                   graded_class("PHYSICS", c.students, c.assignments,
                                [](int i, int j) { return i == 2 && j == 2 ? -1 : 50 + i + j; }));
        h.put_file("PRINTOPT.PRF", c.page_option == 1 ? " 1 \r\n" : " 0 \r\n");
        h.run(load_and_open_reports() + "1");
        ASSERT_EQ(h.printer().jobs().size(), 1u);
        const auto lines = printed_lines(h.printer().jobs()[0]);
        const int printed = 16 + c.assignments;
        const int sheet = c.page_option == 1 ? 66 : printed;
        ASSERT_EQ(static_cast<int>(lines.size()), sheet * c.students);
        for (int j = 1; j <= c.students; ++j) {
            const auto first = static_cast<std::size_t>((j - 1) * sheet);
            EXPECT_EQ(lines[first + 3],
                      " STUDENT NO. " + std::to_string(j) + ":  STUDENT " + std::to_string(j));
            EXPECT_EQ(lines[first + 11].substr(0, 16), "  1.  01/01/88  ");
            EXPECT_EQ(lines[first + 11 + c.assignments - 1].substr(0, 4),
                      c.assignments == 40 ? " 40." : "  1.");
            EXPECT_EQ(lines[first + printed - 2], kHyphens);
            EXPECT_EQ(fixtures::count_empty(lines, first + printed, first + sheet),
                      sheet - printed);
        }
        if (c.assignments == 40) {
            // Student 2 is excused from assignment 2; assignment 10's label fills columns 2-3;
            // weight 40 prints as [X40].
            EXPECT_EQ(lines[static_cast<std::size_t>(sheet) + 12].substr(69),
                      std::string("NO GRADE"));
            EXPECT_EQ(lines[20].substr(0, 16), " 10.  01/00/88  ");
            EXPECT_EQ(lines[50].substr(59, 5), "[X40]");
            EXPECT_EQ(lines[50].substr(71), " 91");
        }
    }
}

TEST(GradeReport, GradeZeroExcusedAndNoGradesAtAll) {
    Harness h;
    // Student 1: a 0 and a grade; student 2: excused from both.
    h.put_file("CLASS01.DAT", graded_class("ART", 2, 2, [](int i, int j) -> long {
                   if (j == 2) return -1;
                   return i == 1 ? 0 : 100;
               }));
    h.run(load_and_open_reports() + "1");
    const auto lines = printed_lines(h.printer().jobs().at(0));
    EXPECT_EQ(lines[11],
              at_columns({{3, "1.  01/01/88"}, {18, "TASK 1"}, {60, "[X1]"}, {72, "  0"}}));
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], " AVERAGE IS  66.7%");
    EXPECT_EQ(lines[18 + 11],
              at_columns({{3, "1.  01/01/88"}, {18, "TASK 1"}, {60, "[X1]"}, {70, "NO GRADE"}}));
    EXPECT_EQ(lines[18 + 14], " AVERAGE IS NO GRADES");
}

// A grade read from a class file written elsewhere can be wider than the grade field; the line
// still ends by column 79, so the sheet keeps its length.
TEST(GradeReport, AnOverWideGradeStaysOnItsLine) {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class("ART", 1, 2, [](int i, int) -> long {
                   return i == 1 ? 16777216 : 90;
               }));
    h.put_file("PRINTOPT.PRF", " 1 \r\n");
    h.run(load_and_open_reports() + "1");
    const auto lines = printed_lines(h.printer().jobs().at(0));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[11].substr(70), "%16777216");
    EXPECT_EQ(lines[12].substr(71), " 90");
}

TEST(GradeReport, AbortDuringTheThirdAssignmentOfStudentTwo) {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class("PHYSICS", 4, 5, fixtures::eighty));
    h.put_file("PRINTOPT.PRF", " 1 \r\n");
    // Keys typed ahead wait for the polls: seven discarded keys (R among them), then A at the
    // poll after student 2's third assignment line.
    auto r = h.run(load_and_open_reports() + "1" + "xRr<f1>5x" + "x" + "A");
    EXPECT_EQ(r.waiting_at, "grade report");
    const auto lines = printed_lines(h.printer().jobs().at(0));
    ASSERT_EQ(lines.size(), 66u + 11u + 3u);
    EXPECT_EQ(lines[66 + 3], " STUDENT NO. 2:  STUDENT 2");
    EXPECT_EQ(lines.back().substr(0, 4), "  3.");
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT CANCELLED");
    EXPECT_EQ(h.attr(12, 34), h.role(Role::kAlert));
    EXPECT_EQ(h.text(25, 13, 13), "ANOTHER CLASS");
}

TEST(GradeReport, PauseWaitsAndAnyKeyResumesEvenA) {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class("PHYSICS", 2, 3, fixtures::eighty));
    // P at the first poll; the report waits, printed up to the first assignment line.
    auto r = h.run(load_and_open_reports() + "1P");
    EXPECT_EQ(r.waiting_at, "grade report");
    EXPECT_EQ(printed_lines(h.printer().dropped().at(0)).size(), 12u);
    EXPECT_EQ(h.trimmed_row(12), std::string(32, ' ') + "PRINTING SUSPENDED");
    EXPECT_EQ(h.attr(12, 33), h.role(Role::kAlert));
    EXPECT_EQ(h.row(23), std::string(80, '\xCD'));
    EXPECT_EQ(h.trimmed_row(25), std::string(17, ' ') + "PAUSE" + std::string(15, ' ') + "RESUME" +
                                     std::string(15, ' ') + "ABORT");
    for (int col : {18, 38, 59})
        EXPECT_EQ(h.attr(25, col), h.role(Role::kHighlight)) << col;
    EXPECT_EQ(h.attr(25, 19), h.role(Role::kNormal));
    EXPECT_FALSE(h.screen().cursor_shown());

    // A while suspended only resumes; the report completes.
    r = h.run(load_and_open_reports() + "1P<wait>A");
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(printed_lines(h.printer().jobs().at(0)).size(), 2u * 19u);

    // A pressed after the resume aborts at the next poll.
    r = h.run(load_and_open_reports() + "1PAA");
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT CANCELLED");
    EXPECT_EQ(printed_lines(h.printer().jobs().at(1)).size(), 13u);
}

TEST(GradeReport, NoGradesNoticeForBothItems) {
    for (const char* item : {"1", "2"}) {
        SCOPED_TRACE(item);
        Harness h;
        h.put_file("CLASS01.DAT", testing::class_file("BIOLOGY", {"CURIE, MARIE"}));
        auto r = h.run(load_and_open_reports() + item);
        EXPECT_EQ(r.waiting_at, "grade report");
        EXPECT_EQ(h.framed_title(), "BIOLOGY");
        EXPECT_EQ(h.text(13, 21, 42), "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS");
        EXPECT_EQ(h.text(25, 13, 13), "ANOTHER CLASS");
        EXPECT_TRUE(h.printer().jobs().empty());
        EXPECT_TRUE(h.printer().dropped().empty());
        // A wrong key beeps; A still leads to the class list.
        const int before = h.beeps();
        r = h.run(load_and_open_reports() + item + "qA");
        EXPECT_EQ(h.beeps(), before + 1);
        EXPECT_EQ(r.waiting_at, "class list");
        EXPECT_EQ(h.framed_title(), "CLASSES ON FILE");
    }
}

TEST(GradeReport, OneStudentThroughTheRoster) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    h.put_file("PRINTOPT.PRF", " 1 \r\n");
    auto r = h.run(load_and_open_reports() + "2");
    EXPECT_EQ(r.waiting_at, "roster");
    r = h.run(load_and_open_reports() + "2E2<ret>");
    EXPECT_EQ(r.waiting_at, "student grade report");
    auto sheet = example_sheet(2);
    sheet.resize(66);  // top-of-page fills the one sheet too
    ASSERT_EQ(h.printer().jobs().size(), 1u);
    EXPECT_EQ(h.printer().jobs()[0], joined(sheet));
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(h.row(22), std::string(80, '\xCD'));
    EXPECT_EQ(h.trimmed_row(23), std::string(9, ' ') + "ROSTER" + std::string(10, ' ') + "SUBMENU" +
                                     std::string(10, ' ') + "MENU" + std::string(13, ' ') +
                                     "SELECTION:");
    EXPECT_EQ(h.screen().cursor_col(), 71);

    // R OSTER leads back to the roster, where the next sheet prints; a wrong key beeps first.
    r = h.run(load_and_open_reports() + "2E2<ret><wait>zRE1<ret>");
    EXPECT_EQ(r.waiting_at, "student grade report");
    ASSERT_EQ(h.printer().jobs().size(), 3u);
    EXPECT_EQ(printed_lines(h.printer().jobs()[2])[3], " STUDENT NO. 1:  ADAMS, JOHN");
    // S leads to the report menu; M to the main menu.
    r = h.run(load_and_open_reports() + "2E2<ret><wait>S");
    EXPECT_EQ(h.framed_title(), "PRINTED REPORTS");
    r = h.run(load_and_open_reports() + "2E2<ret><wait>M");
    EXPECT_EQ(r.waiting_at, "main menu");
}

// The roster screen's M ENU goes to the main menu, which ends the pending report: a roster
// reached later shows the grade sheet screen instead of printing.
TEST(GradeReport, TheMainMenuEndsTheOneStudentReport) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    auto r = h.run(load_and_open_reports() + "2M" + "121<ret>RE1<ret>");
    EXPECT_EQ(r.waiting_at, "grade sheet");
    EXPECT_TRUE(h.printer().jobs().empty());
    EXPECT_TRUE(h.printer().dropped().empty());
}

TEST(GradeReport, AnotherClassRunsTheReportForTheNewClass) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    h.put_file("CLASS02.DAT", graded_class("PHYSICS", 1, 1, fixtures::eighty));
    h.put_file("CLASS03.DAT", testing::class_file("BIOLOGY", {"CURIE, MARIE"}));
    auto r = h.run(load_and_open_reports() + "1<wait>A2<ret>");
    EXPECT_EQ(r.waiting_at, "grade report");
    ASSERT_EQ(h.printer().jobs().size(), 2u);
    const auto lines = printed_lines(h.printer().jobs()[1]);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[5], " SUBJECT:  PHYSICS");
    EXPECT_EQ(h.framed_title(), "PHYSICS");

    // A class without assignments shows the notice and prints nothing.
    r = h.run(load_and_open_reports() + "1<wait>A3<ret>");
    EXPECT_EQ(h.text(13, 21, 42), "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS");
    EXPECT_EQ(h.printer().jobs().size(), 3u);

    // From item 2's notice, A NOTHER CLASS loads the class as usual; no report starts. The
    // roster then prints the chosen student's sheet, or, for a class without assignments, shows
    // the notice again and prints nothing.
    r = h.run(" 123<ret>M62A1<ret>");
    EXPECT_EQ(h.text(10, 29, 28), "CLASS NOW LOADED INTO MEMORY");
    r = h.run(" 123<ret>M62A1<ret>RE2<ret>");
    EXPECT_EQ(r.waiting_at, "student grade report");
    EXPECT_EQ(printed_lines(h.printer().jobs().at(3))[3], " STUDENT NO. 2:  BAKER, MARY");
    r = h.run(" 123<ret>M62A3<ret>RE1<ret>");
    EXPECT_EQ(h.text(13, 21, 42), "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS");
    EXPECT_EQ(h.printer().jobs().size(), 4u);
}

}  // namespace
}  // namespace scoreloom::reports
