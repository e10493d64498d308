// The summary averages report and the class roster report: whole pages byte for byte, one and
// two columns, the page break of the roster, abort, and A NOTHER CLASS.
#include <gtest/gtest.h>

#include "report_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/palette.hpp"

namespace scoreloom::reports {
namespace {

using fixtures::at_columns;
using fixtures::graded_class;
using fixtures::kBoxes;
using fixtures::kHyphens;
using fixtures::load_and_open_reports;
using fixtures::printed_lines;
using testing::Harness;
using ui::Role;

std::string job(Harness& h, std::size_t n = 0) {
    // A failed EXPECT does not leave the function, so the bounds are checked again below. A
    // missing job then gives an empty string and a failed test, not a read past the end of the
    // list.
    EXPECT_GT(h.printer().jobs().size(), n);
    return n < h.printer().jobs().size() ? h.printer().jobs()[n] : std::string();
}

std::vector<std::string> empties(int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n));
}

// Each string becomes one printed line with its own CR LF, the last one included, and an empty
// string becomes a blank line. The parts are lists so that text and runs of blank lines can be
// mixed.
std::string joined(const std::vector<std::vector<std::string>>& parts) {
    std::string out;
    for (const auto& part : parts)
        for (const auto& s : part)
            out += s + "\r\n";
    return out;
}

TEST(SummaryReport, OneColumnByteForByte) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    auto r = h.run(load_and_open_reports() + "3");
    EXPECT_EQ(r.waiting_at, "summary report");
    // The page adds up to 66 lines: 10 down to the first student, 2 for each of the two students,
    // and 52 blank. The averages are weighted: ADAMS has (85 * 10 + 92 * 20) / 30 = 89.67, printed
    // as 89.7. BAKER is excused from the homework, so only the 78 counts.
    EXPECT_EQ(job(h), joined({empties(3),
                              {at_columns({{32, "SUMMARY AVERAGES"}})},
                              empties(2),
                              {at_columns({{36, "ALGEBRA I"}})},
                              empties(3),
                              {at_columns({{25, " 1.  ADAMS, JOHN"}, {56, " 89.7"}}), ""},
                              {at_columns({{25, " 2.  BAKER, MARY"}, {56, " 78.0"}}), ""},
                              empties(52)}));
    EXPECT_EQ(h.framed_title(), "ALGEBRA I");
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    // The text begins after 33 blanks, so column 34 is its first character and shows the colour of
    // the whole message.
    EXPECT_EQ(h.attr(12, 34), h.role(Role::kAlert));
    EXPECT_EQ(h.text(25, 13, 13), "ANOTHER CLASS");
    EXPECT_EQ(h.trimmed_row(23), "");
}

TEST(SummaryReport, OneAndTwoColumnsAlwaysOnePage) {
    struct Case {
        int students;
        std::string subject;
        // The titles start at 40 less half their length, where a half is rounded to the even
        // number. MUSIC has 5 letters, 2.5 becomes 2, column 38. HISTORY has 7, 3.5 becomes 4,
        // column 36. Forty letters give column 20.
        int subject_column;
    };
    // With 25 students one column is just full, with 26 the second column begins, and with 50 both
    // are full. The page stays at 66 lines in the three cases.
    for (const Case& c :
         {Case{25, "MUSIC", 38}, Case{26, "HISTORY", 36}, Case{50, std::string(40, 'S'), 20}}) {
        SCOPED_TRACE(c.students);
        Harness h;
        // Student 1 is excused from everything; student 2's only counted grade is 0.
        h.put_file("CLASS01.DAT", graded_class(c.subject, c.students, 2, [](int i, int j) -> long {
                       if (j == 1) return -1;
                       // An average of 0 from a grade that counts must print as 0.0, which is not
                       // the same as NO GRADES for a student without a counted grade.
                       if (j == 2) return i == 1 ? 0 : -1;
                       return 90;
                   }));
        h.run(load_and_open_reports() + "3");
        const auto lines = printed_lines(job(h));
        ASSERT_EQ(lines.size(), 66u);
        EXPECT_EQ(lines[6], at_columns({{c.subject_column, c.subject}}));
        const int rows = std::min(c.students, 25);
        for (int k = 0; k < rows; ++k)
            EXPECT_EQ(lines[static_cast<std::size_t>(11 + 2 * k)], "") << k;
        EXPECT_EQ(fixtures::count_empty(lines, static_cast<std::size_t>(10 + 2 * rows), 66),
                  66 - 10 - 2 * rows);
        if (c.students == 25) {
            EXPECT_EQ(lines[10], at_columns({{25, " 1.  STUDENT 1"}, {56, "NO GRADES"}}));
            EXPECT_EQ(lines[12], at_columns({{25, " 2.  STUDENT 2"}, {56, "  0.0"}}));
            EXPECT_EQ(lines[26], at_columns({{25, " 9.  STUDENT 9"}, {56, " 90.0"}}));
            EXPECT_EQ(lines[28], at_columns({{25, "10.  STUDENT 10"}, {56, " 90.0"}}));
            EXPECT_EQ(lines[58], at_columns({{25, "25.  STUDENT 25"}, {56, " 90.0"}}));
        } else {
            EXPECT_EQ(lines[10], at_columns({{1, " 1.  STUDENT 1"},
                                             {31, "NO GRADES"},
                                             {41, "26.  STUDENT 26"},
                                             {71, " 90.0"}}));
            // With 26 students the second row has nothing on its right side. The expected text is
            // then cut to 35 characters, the 30 before column 31 and the 5 of the average, as the
            // printed line has no blanks after it. With both sides filled it is 70 + 5 = 75.
            EXPECT_EQ(lines[12], at_columns({{1, " 2.  STUDENT 2"},
                                             {31, "  0.0"},
                                             {41, c.students >= 27 ? "27.  STUDENT 27" : ""},
                                             {71, c.students >= 27 ? " 90.0" : ""}})
                                     .substr(0, c.students >= 27 ? 75 : 35));
            EXPECT_EQ(lines[28].substr(0, 35), at_columns({{1, "10.  STUDENT 10"}, {31, " 90.0"}}));
            if (c.students == 50) {
                EXPECT_EQ(lines[58], at_columns({{1, "25.  STUDENT 25"},
                                                 {31, " 90.0"},
                                                 {41, "50.  STUDENT 50"},
                                                 {71, " 90.0"}}));
            } else {
                EXPECT_EQ(lines[58], at_columns({{1, "25.  STUDENT 25"}, {31, " 90.0"}}));
            }
        }
    }
}

// An average wider than its field (grades from a class file written elsewhere) must not reach
// column 80, where the printer would end the row by itself and the page would grow a line.
TEST(SummaryReport, AnOverWideAverageStaysOnItsRow) {
    Harness h;
    // Student 26 is the first of the right column, where the average starts at column 71. The nine
    // characters of %16777216 then end at column 79.
    h.put_file("CLASS01.DAT", graded_class("ART", 26, 1, [](int, int j) -> long {
                   return j == 26 ? 16777216 : 80;
               }));
    h.run(load_and_open_reports() + "3");
    const auto lines = printed_lines(job(h));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(
        lines[10],
        at_columns(
            {{1, " 1.  STUDENT 1"}, {31, " 80.0"}, {41, "26.  STUDENT 26"}, {71, "%16777216"}}));
}

TEST(SummaryReport, AbortAfterTheThirdRowStillFillsThePage) {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class("ART", 10, 1, fixtures::eighty));
    auto r = h.run(load_and_open_reports() + "3" + "xrA");
    EXPECT_EQ(r.waiting_at, "summary report");
    const auto lines = printed_lines(job(h));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[14], at_columns({{25, " 3.  STUDENT 3"}, {56, " 80.0"}}));
    EXPECT_EQ(fixtures::count_empty(lines, 15, 66), 51);
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT CANCELLED");
    EXPECT_EQ(h.attr(12, 34), h.role(Role::kAlert));
}

TEST(SummaryReport, NoGradesNoticeAndAnotherClass) {
    Harness h;
    // The class has a student but no assignments, so there is nothing to average: the notice
    // appears and no job reaches the printer.
    h.put_file("CLASS01.DAT", testing::class_file("BIOLOGY", {"CURIE, MARIE"}));
    h.put_file("CLASS02.DAT", testing::example_class_file());
    auto r = h.run(load_and_open_reports() + "3");
    EXPECT_EQ(h.text(13, 21, 42), "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS");
    EXPECT_TRUE(h.printer().jobs().empty());
    // A wrong key beeps and every choice stays; A, then class 2: its summary prints at once.
    const int before = h.beeps();
    r = h.run(load_and_open_reports() + "3" + "?A2<ret>");
    EXPECT_EQ(h.beeps(), before + 1);
    EXPECT_EQ(r.waiting_at, "summary report");
    EXPECT_EQ(printed_lines(job(h))[6], at_columns({{36, "ALGEBRA I"}}));
    // S: the report menu; M: the main menu.
    r = h.run(load_and_open_reports() + "3S");
    EXPECT_EQ(h.framed_title(), "PRINTED REPORTS");
    r = h.run(load_and_open_reports() + "3M");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(RosterReport, OneStudentByteForByte) {
    Harness h;
    // The name takes all of its 25 places: with the five characters of the number it ends at
    // column 30, and the boxes begin at column 32.
    h.put_file("CLASS01.DAT", testing::class_file("MUSIC", {"A NAME OF TWENTY-FIVE CHR"}));
    auto r = h.run(load_and_open_reports() + "4");
    EXPECT_EQ(r.waiting_at, "roster report");
    // The rule and the student line fill their 80 columns and end by themselves.
    EXPECT_EQ(job(h), joined({empties(3),
                              {at_columns({{34, "CLASS ROSTER"}})},
                              empties(2),
                              {at_columns({{38, "MUSIC"}})},
                              empties(3),
                              {kHyphens},
                              {at_columns({{1, " 1.  A NAME OF TWENTY-FIVE CHR"}, {32, kBoxes}})},
                              {kHyphens},
                              empties(53)}));
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(h.attr(12, 34), h.role(Role::kAlert));
}

TEST(RosterReport, PageBreakAfterStudentTwentySix) {
    struct Case {
        int students;
        std::size_t lines;
        int last_page_empties;
    };
    for (const Case c : {Case{26, 66, 3}, Case{27, 132, 60}, Case{50, 132, 14}}) {
        SCOPED_TRACE(c.students);
        Harness h;
        h.put_file("CLASS01.DAT",
                   testing::class_file("HISTORY", testing::numbered_names(c.students)));
        h.run(load_and_open_reports() + "4");
        const auto lines = printed_lines(job(h));
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[10], kHyphens);
        EXPECT_EQ(lines[19], at_columns({{1, " 5.  STUDENT 5"}, {32, kBoxes}}));
        EXPECT_EQ(lines[27], at_columns({{1, " 9.  STUDENT 9"}, {32, kBoxes}}));
        EXPECT_EQ(lines[29], at_columns({{1, "10.  STUDENT 10"}, {32, kBoxes}}));
        EXPECT_EQ(lines[61], at_columns({{1, "26.  STUDENT 26"}, {32, kBoxes}}));
        EXPECT_EQ(lines[62], kHyphens);
        EXPECT_EQ(fixtures::count_empty(lines, 63, 66), 3);
        if (c.students > 26) {
            EXPECT_EQ(fixtures::count_empty(lines, 66, 69), 3);
            EXPECT_EQ(lines[69], kHyphens);
            EXPECT_EQ(lines[70], at_columns({{1, "27.  STUDENT 27"}, {32, kBoxes}}));
            // The first line after the closing rule of the second page. For 27 students it is 72,
            // which leaves 60 blank lines up to 132; for 50 it is 118, which leaves 14.
            const auto used = static_cast<std::size_t>(70 + 2 * (c.students - 26));
            EXPECT_EQ(lines[used - 2], at_columns({{1, std::to_string(c.students) + ".  STUDENT " +
                                                           std::to_string(c.students)},
                                                   {32, kBoxes}}));
            EXPECT_EQ(lines[used - 1], kHyphens);
            EXPECT_EQ(fixtures::count_empty(lines, used, 132), c.last_page_empties);
        }
    }
}

TEST(RosterReport, AbortAtStudentFive) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::class_file("HISTORY", testing::numbered_names(30)));
    auto r = h.run(load_and_open_reports() + "4" + "xxxxa");
    EXPECT_EQ(r.waiting_at, "roster report");
    const auto lines = printed_lines(job(h));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[19], at_columns({{1, " 5.  STUDENT 5"}, {32, kBoxes}}));
    EXPECT_EQ(lines[20], kHyphens);
    EXPECT_EQ(fixtures::count_empty(lines, 21, 66), 45);
    EXPECT_EQ(h.trimmed_row(12), std::string(33, ' ') + "REPORT CANCELLED");
}

TEST(RosterReport, AnotherClassPrintsTheNewClassEvenWithoutStudents) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    h.put_file("CLASS02.DAT", testing::lines({"DRAMA", " 0 ", " 0 "}));
    // The wait lets the first report finish. An a typed while it prints would cancel it, as in the
    // test above, and not ask for another class.
    auto r = h.run(load_and_open_reports() + "4<wait>a2<ret>");
    EXPECT_EQ(r.waiting_at, "roster report");
    // The second job is read below, so the test stops here if it is missing. A class without
    // students still gets a full page: the titles, a single rule and 55 blank lines.
    ASSERT_EQ(h.printer().jobs().size(), 2u);
    EXPECT_EQ(job(h, 1), joined({empties(3),
                                 {at_columns({{34, "CLASS ROSTER"}})},
                                 empties(2),
                                 {at_columns({{38, "DRAMA"}})},
                                 empties(3),
                                 {kHyphens},
                                 empties(55)}));
    EXPECT_EQ(h.framed_title(), "DRAMA");
}

}  // namespace
}  // namespace scoreloom::reports
