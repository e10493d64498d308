// The student grade sheet opened from the roster: its pages, its keys and the revision of a grade.
#include "examine/grade_sheet.hpp"

#include <gtest/gtest.h>

#include "examine_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::examine {
namespace {

using fixtures::graded_file;
using fixtures::kBar;
using fixtures::one_student_file;
using fixtures::placed;
using platform::DiskOp;
using testing::Harness;
using testing::lines;
using ui::Role;
namespace code = platform::code;

// The pending count 1 and the flag N differ from the defaults of graded_file, so a save that lost
// or reset either of them would show in the file comparisons below.
const std::string kExample = graded_file(
    "ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"},
    {{"09/08/88", "HOMEWORK 1", 10}, {"09/15/88", "QUIZ 1", 5}, {"10/01/88", "TEST 1", 20}},
    {{85, -1, 100}, {92, 78, 0}}, 1, "N");

// Loads class 1, opens the roster through the examine menu and examines student 1.
const std::string kSheet = " 121<ret>m42e1<ret>";

// The headings are the same on every page and also when the class has no assignments, so several
// tests share this check. It uses EXPECT, so a mismatch is reported and the calling test goes on.
void expect_header(const Harness& h) {
    EXPECT_EQ(h.row(5), placed({{1, "NO."},
                                {5, kBar},
                                {9, "DATE"},
                                {16, kBar},
                                {33, "ASSIGNMENT"},
                                {59, kBar},
                                {61, "WEIGHT"},
                                {68, kBar},
                                {69, "  GRADE  (%)"}}));
    EXPECT_EQ(h.row(6), std::string(80, '\xC4'));
}

TEST(GradeSheet, ShowsEveryAssignmentWithTheGradeAndTheAverage) {
    Harness h;
    h.put_file("CLASS01.DAT", kExample);
    auto r = h.run(kSheet);
    EXPECT_EQ(r.waiting_at, "grade sheet");
    EXPECT_EQ(h.text(2, 16, 51),
              kBar + "  SUBJECT: ALGEBRA I   " + kBar + "   STUDENT: ADAMS, JOHN  " + kBar);
    expect_header(h);
    EXPECT_EQ(h.row(7),
              placed({{1, " 1.   09/08/88"}, {19, "HOMEWORK 1"}, {62, "[ 10 ]"}, {72, " 85"}}));
    EXPECT_EQ(h.row(8),
              placed({{1, " 2.   09/15/88"}, {19, "QUIZ 1"}, {62, "[ 5 ]"}, {72, "EXCUSED"}}));
    EXPECT_EQ(h.row(9),
              placed({{1, " 3.   10/01/88"}, {19, "TEST 1"}, {62, "[ 20 ]"}, {72, "100"}}));
    // Rows 7 to 20 hold the fourteen lines of a page; three assignments use rows 7 to 9 and the
    // rest must stay blank.
    for (int row = 10; row <= 20; ++row)
        EXPECT_EQ(h.trimmed_row(row), "") << row;
    // (850 + 2000) / 30: the excused quiz drops out with its weight.
    EXPECT_EQ(h.row(21), placed({{16, "AVERAGE FOR THIS STUDENT ON ALL ASSIGNMENTS:  95.0%"}}));
    EXPECT_EQ(h.row(22), std::string(80, '\xCD'));
    EXPECT_EQ(h.row(23),
              placed({{10, "ROSTER"}, {26, "CHANGE DATA"}, {47, "SUBMENU"}, {64, "MENU"}}));
    // The highlighted first letter of an item is the key that picks it; the letter after it has
    // the normal attribute.
    for (int col : {10, 26, 47, 64})
        EXPECT_EQ(h.attr(23, col), h.role(Role::kHighlight)) << col;
    EXPECT_EQ(h.attr(23, 11), h.role(Role::kNormal));
    EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
    EXPECT_EQ(h.screen().cursor_col(), 51);
    EXPECT_TRUE(h.screen().cursor_shown());

    // A student with every grade excused has no average.
    h.put_file("CLASS01.DAT",
               graded_file("ALGEBRA I", {"ADAMS"}, {{"D", "A", 1}, {"E", "B", 2}}, {{-1, -1}}));
    // With both grades at -1 no weight is left to divide by, so the line ends in NO GRADES instead
    // of a percentage.
    h.run(kSheet);
    EXPECT_EQ(h.text(21, 16, 54), "AVERAGE FOR THIS STUDENT ON ALL ASSIGNMENTS: NO GRADES");
}

TEST(GradeSheet, FourteenAssignmentsToAPage) {
    struct Case {
        int count;
        std::vector<int> first_on_page;
    };
    // The counts sit on the page limits: 14 just fills one page, 15 puts a single line on a
    // second, 29 does the same on a third, and 40 leaves twelve lines on the third.
    for (const Case& c :
         {Case{14, {1}}, Case{15, {1, 15}}, Case{29, {1, 15, 29}}, Case{40, {1, 15, 29}}}) {
        SCOPED_TRACE(c.count);
        Harness h;
        h.put_file("CLASS01.DAT", one_student_file(c.count));
        std::string keys = kSheet;
        // Each pass replays all keys from the start and stops one page further than the pass
        // before, because a next key is added at the end of the loop.
        for (std::size_t page = 0; page < c.first_on_page.size(); ++page) {
            const int first = c.first_on_page[page];
            // A page ends after fourteen lines or at the last assignment: with 40 assignments the
            // third page runs from 29 to min(42, 40) = 40.
            const int last = std::min(first + 13, c.count);
            h.run(keys);
            const std::string title =
                kBar + "  SUBJECT: ALGEBRA I   " + kBar + "   STUDENT: ADAMS  " + kBar;
            EXPECT_EQ(h.text(2, 18, static_cast<int>(title.size())), title);
            expect_header(h);
            EXPECT_EQ(h.text(7, 1, 3), (first < 10 ? " " : "") + std::to_string(first) + ".");
            EXPECT_EQ(h.text(6 + last - first + 1, 19, 8),
                      "TASK " + std::to_string(last) + (last < 10 ? "  " : " "));
            // The row after a short page must be blank, which also catches lines left over from
            // the page before. A full page is skipped, since 7 + 13 + 1 = 21 is the row of the
            // average on the last page.
            if (last - first < 13) {
                EXPECT_EQ(h.trimmed_row(7 + last - first + 1), "");
            }
            const bool last_page = page + 1 == c.first_on_page.size();
            if (last_page) {
                EXPECT_EQ(h.text(21, 16, 45), "AVERAGE FOR THIS STUDENT ON ALL ASSIGNMENTS: ");
                EXPECT_EQ(h.text(23, 10, 6), "ROSTER");
            } else {
                // The average and the ROSTER item wait for the last page; earlier pages leave row
                // 21 empty and offer NEXT SCREEN instead.
                EXPECT_EQ(h.trimmed_row(21), "");
                EXPECT_EQ(h.trimmed_row(23), std::string(14, ' ') +
                                                 "CHANGE DATA      NEXT SCREEN      "
                                                 "SUBMENU        MENU");
                EXPECT_EQ(h.attr(23, 32), h.role(Role::kHighlight));
                EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
            }
            // Both cases of the key get used in turn. The one added after the last page is never
            // played, as the loop ends there.
            keys += page % 2 == 0 ? "N" : "n";
        }
    }
}

TEST(GradeSheet, KeysOfItsBars) {
    struct Case {
        const char* keys;
        const char* waiting_at;
        int beeps;
    };
    // 15 assignments: the first page ends with the change and next bar, the second with the
    // roster and change bar.
    const Case cases[] = {
        {"s", "examine menu", 0},   {"M", "main menu", 0}, {"xS", "examine menu", 1},
        {"r", "grade sheet", 1},    {"Nr", "roster", 0},   {"Ns", "examine menu", 0},
        {"n<f1>m", "main menu", 1}, {"NnR", "roster", 1},  {"c", "grade sheet", 0},
        {"NC", "grade sheet", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        h.put_file("CLASS01.DAT", one_student_file(15));
        auto r = h.run(kSheet + c.keys);
        EXPECT_EQ(r.waiting_at, c.waiting_at);
        EXPECT_EQ(h.beeps(), c.beeps);
        // After a refused key the cursor must be back behind the prompt, at column 29 + 22 = 51.
        // Only the "r" case meets this condition; the others have left the sheet or did not beep.
        if (c.beeps > 0 && std::string(c.waiting_at) == "grade sheet") {
            EXPECT_EQ(h.screen().cursor_row(), 25);
            EXPECT_EQ(h.screen().cursor_col(), 51);
        }
    }
    // C asks for the assignment number on the blanked row 25.
    Harness h;
    h.put_file("CLASS01.DAT", one_student_file(15));
    auto r = h.run(kSheet + "c");
    // The waiting place is still the grade sheet here, so in_field is what tells typing a number
    // from waiting at the bar.
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.row(25), placed({{26, "ENTER NUMBER OF ASSIGNMENT: "}}));
    EXPECT_EQ(h.screen().cursor_col(), 54);
    // 0 and 16 are no assignment of the class: each beeps and is typed again.
    r = h.run(kSheet + "c0<ret>16<ret>");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.beeps(), 2);
    EXPECT_EQ(h.text(25, 54, 2), "  ");
    // Assignment 15 is accepted although the first page lists only 1 to 14: the number is checked
    // against the class, not against the page shown.
    r = h.run(kSheet + "c0<ret>16<ret>15<ret>");
    EXPECT_FALSE(r.in_field);
    EXPECT_EQ(h.text(8, 23, 19), "ASSIGNMENT: TASK 15");
}

TEST(GradeSheet, AClassWithoutAssignments) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::class_file("ALGEBRA I", {"ADAMS"}));
    auto r = h.run(kSheet);
    EXPECT_EQ(r.waiting_at, "grade sheet");
    expect_header(h);
    EXPECT_EQ(h.text(13, 21, 42), "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS");
    EXPECT_EQ(h.row(25), placed({{23, "SUBMENU       MENU             SELECTION: "}}));
    // Another key beeps and the bar is drawn again.
    r = h.run(kSheet + "r");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(25, 23, 7), "SUBMENU");
    EXPECT_EQ(h.screen().cursor_col(), 65);
    r = h.run(kSheet + "rs");
    EXPECT_EQ(r.waiting_at, "examine menu");
    r = h.run(kSheet + "m");
    EXPECT_EQ(r.waiting_at, "main menu");
}

// The sheet is called directly on a record built in memory, so that the application state can be
// set before the call and read after it. Without assignments the sheet shows only its message and
// bar, and S is enough to leave.
TEST(GradeSheet, ClearsThePendingReport) {
    testing::Rig rig;
    ui::App& app = rig.app();
    app.record.loaded_slot = 1;
    app.record.subject = "ALGEBRA I";
    app.record.student_count = 1;
    app.record.roster[0] = "ADAMS";
    app.chosen_student = 1;
    // This has to start as something other than kNone, or the last check would hold even if the
    // sheet never touched it.
    app.pending_report = ui::PendingReport::kStudentGrades;
    // The key is queued first because grade_sheet reads it during the call and returns the
    // destination it chose.
    rig.keys("s");
    EXPECT_EQ(grade_sheet(app), ui::Dest::kExamineMenu);
    EXPECT_EQ(app.pending_report, ui::PendingReport::kNone);
}

TEST(GradeSheet, ALongTitleShortensTheSubjectAndKeepsTheName) {
    struct Case {
        std::string subject;
        std::string name;
        std::string shown_subject;
    };
    const std::string forty = "ADVANCED PLACEMENT CHEMISTRY, SECTION 04";
    ASSERT_EQ(forty.size(), 40u);
    // The title has 25 fixed characters: two labels of 9 and a separator of 7. A name of 25 thus
    // leaves 74 - 25 - 25 = 24 for the subject. The frame adds 6 more, which makes 80, the full
    // width of the screen.
    const Case cases[] = {
        // 90 characters in all: the subject gives way to the whole name.
        {forty, "CHRISTOPHERSON, ELIZABETH", forty.substr(0, 24)},
        // A short name leaves room for the whole subject.
        {forty, "ADAMS, JO", forty},
        // Exactly 74 characters: nothing is cut.
        {forty.substr(0, 24), "CHRISTOPHERSON, ELIZABETH", forty.substr(0, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.subject);
        Harness h;
        h.put_file("CLASS01.DAT", graded_file(c.subject, {c.name}, {{"D", "A", 1}}, {{70}}));
        const std::string title =
            "SUBJECT: " + c.shown_subject + "   " + kBar + "   STUDENT: " + c.name;
        ASSERT_LE(title.size(), 74u);
        // The sheet, and the revision of a grade under the same title.
        for (const std::string& keys : {kSheet, kSheet + "c1<ret>"}) {
            SCOPED_TRACE(keys);
            h.run(keys);
            EXPECT_EQ(h.framed_title(), title);
            const int width = static_cast<int>(title.size()) + 6;
            // The left edge depends on the length of the title, so it is read from the screen;
            // rows 1 and 3 must then line up with it.
            const int col = static_cast<int>(h.row(2).find('\xBA')) + 1;
            EXPECT_EQ(h.text(1, col, width), "\xC9" + std::string(width - 2, '\xCD') + "\xBB");
            EXPECT_EQ(h.text(3, col, width), "\xC8" + std::string(width - 2, '\xCD') + "\xBC");
            EXPECT_EQ(h.trimmed_row(4), "");
        }
        // This reads the screen left by the second pass of the loop, the revision, so the order of
        // the two key strings matters.
        EXPECT_EQ(h.text(6, 23, 9 + static_cast<int>(c.name.size())), "STUDENT: " + c.name);
    }
}

TEST(GradeRevision, ExcusesAGradeAndCountsItAgainSavedAtOnce) {
    Harness h;
    h.put_file("CLASS01.DAT", kExample);
    auto r = h.run(kSheet + "C1<ret>");
    EXPECT_EQ(r.waiting_at, "grade sheet");
    EXPECT_EQ(h.text(2, 16, 51),
              kBar + "  SUBJECT: ALGEBRA I   " + kBar + "   STUDENT: ADAMS, JOHN  " + kBar);
    EXPECT_EQ(h.row(6), placed({{23, "STUDENT: ADAMS, JOHN"}}));
    EXPECT_EQ(h.row(8), placed({{23, "ASSIGNMENT: HOMEWORK 1"}}));
    EXPECT_EQ(h.row(10), placed({{23, "CURRENT GRADE:  85 "}}));
    EXPECT_EQ(h.attr(6, 32), h.role(Role::kEmphasis));
    EXPECT_EQ(h.attr(8, 35), h.role(Role::kEmphasis));
    // The value " 85 " takes four cells, with its sign position and closing blank, so the emphasis
    // covers columns 38 to 41 and stops before 42.
    EXPECT_EQ(h.attr(10, 38), h.role(Role::kEmphasis));
    EXPECT_EQ(h.attr(10, 41), h.role(Role::kEmphasis));
    EXPECT_EQ(h.attr(10, 42), h.role(Role::kNormal));
    EXPECT_EQ(h.text(14, 23, 20), "CHANGE GRADE (Y/N)? ");
    EXPECT_TRUE(h.screen().cursor_shown());

    // The question takes only its own keys: q beeps, while y is echoed and opens a highlighted
    // field of three cells, columns 44 to 46.
    r = h.run(kSheet + "C1<ret>qy");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(14, 43, 1), "y");
    EXPECT_EQ(h.text(16, 23, 21), "ENTER REVISED GRADE: ");
    EXPECT_EQ(h.attr(16, 44), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(16, 46), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(16, 47), h.role(Role::kNormal));
    EXPECT_EQ(h.screen().cursor_col(), 44);

    r = h.run(kSheet + "C1<ret>yx<ret>");
    EXPECT_EQ(h.text(16, 44, 1), "x");
    EXPECT_EQ(h.attr(16, 44), h.role(Role::kHighlight));
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    EXPECT_EQ(h.row(23), placed({{17, "EXAMINE GRADES         SUBMENU            MENU"}}));
    EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
    // Only the grade changed; the batch still waits for its grades.
    const std::string excused = graded_file(
        "ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"},
        {{"09/08/88", "HOMEWORK 1", 10}, {"09/15/88", "QUIZ 1", 5}, {"10/01/88", "TEST 1", 20}},
        {{-1, -1, 100}, {92, 78, 0}}, 1, "N");
    // The file already holds the -1 while the bar still waits for a key, so the save does not
    // depend on how the screen is left.
    EXPECT_EQ(h.file("CLASS01.DAT"), excused);

    // E leads to the roster; from it the sheet shows the excused grade.
    r = h.run(kSheet + "C1<ret>yx<ret>qe");
    EXPECT_EQ(r.waiting_at, "roster");
    EXPECT_EQ(h.beeps(), 1);
    // The class file is not put back between runs, so this one loads what the last one saved. Only
    // TEST 1 still counts for the student: 100 * 20 / 20 = 100.0%.
    r = h.run(kSheet);
    EXPECT_EQ(h.text(7, 72, 7), "EXCUSED");
    EXPECT_EQ(h.text(21, 61, 6), "100.0%");

    // Back to a counted 0: the file is the one it was, apart from that grade.
    r = h.run(kSheet + "c1<ret>");
    EXPECT_EQ(h.row(10), placed({{23, "CURRENT GRADE: EXCUSED"}}));
    // 0 is a counted grade and is stored as 0, whereas an excused one is stored as -1; the two
    // must not be mixed up.
    r = h.run(kSheet + "c1<ret>Y0<ret>s");
    EXPECT_EQ(r.waiting_at, "examine menu");
    // The lines are spelled out instead of built with graded_file, which pins the layout itself:
    // the grades follow student by student, each in assignment order.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 2 ",      "ADAMS, JOHN", "BAKER, MARY", " 3 ",      " 1 ",
                     "N",         "09/08/88", "HOMEWORK 1",  " 10 ",        "09/15/88", "QUIZ 1",
                     " 5 ",       "10/01/88", "TEST 1",      " 20 ",        " 0 ",      "-1 ",
                     " 100 ",     " 92 ",     " 78 ",        " 0 "}));
    r = h.run(kSheet + "c1<ret>Y0<ret>m");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(GradeRevision, NoChangeLeavesTheFileAndGoesToTheExamineMenu) {
    Harness h;
    // With the print options already on disk, the count of created files below can be expected to
    // be exactly zero.
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.put_file("CLASS01.DAT", kExample);
    auto r = h.run(kSheet + "c3<ret>N");
    EXPECT_EQ(r.waiting_at, "examine menu");
    EXPECT_EQ(h.faults().count(DiskOp::kCreate), 0);
    EXPECT_EQ(h.file("CLASS01.DAT"), kExample);
    // The grade field takes 1 to 3 digits or a leading X, and not an empty entry.
    r = h.run(kSheet + "c3<ret>y<ret>5x9999<ret>");
    EXPECT_EQ(h.beeps(), 4);
    // The 92 is the first grade of the second student, so the match places 599 as the third grade
    // of the first.
    EXPECT_NE(h.file("CLASS01.DAT").find(" 599 \r\n 92 "), std::string::npos);
}

TEST(GradeRevision, ADiskFailureWhileSavingGoesToTheGeneralRecovery) {
    struct Case {
        int code;
        int col;
        const char* message;
    };
    for (const Case& c :
         {Case{code::kDiskFull, 23, "INSUFFICIENT SPACE ON DESTINATION DISK"},
          Case{code::kDriveNotReady, 22, "PROBLEM WITH DESTINATION DRIVE OR DISK"}}) {
        SCOPED_TRACE(c.message);
        Harness h;
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        h.put_file("CLASS01.DAT", kExample);
        h.faults().fail(DiskOp::kWrite, 1, c.code);
        auto r = h.run(kSheet + "c2<ret>y60<ret>");
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.beeps(), 1);
        // Both messages are 38 characters long, so one width serves; a case with another length
        // would need its own.
        EXPECT_EQ(h.text(14, c.col, 38), c.message);
        EXPECT_EQ(h.attr(14, c.col), h.role(Role::kAlert));
        // The rows cleared include 16 with the entry field and 20, where an accepted revision is
        // reported, so nothing suggests that the save worked.
        for (int row = 15; row <= 21; ++row)
            EXPECT_EQ(h.trimmed_row(row), "") << row;
        EXPECT_EQ(h.text(23, 15, 5), "RETRY");
        EXPECT_EQ(h.text(23, 35, 4), "MENU");
        EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
        EXPECT_EQ(h.file("CLASS01.DAT"), kExample);

        // M: the class is still loaded in its slot with the revised grade, which item 7 saves.
        h.faults().fail(DiskOp::kWrite, 1, c.code);
        r = h.run(kSheet + "c2<ret>y60<ret>M7");
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        // Exactly the two files put there at the start remain, so neither the failed save nor the
        // good one leaves an extra file behind.
        EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "PRINTOPT.PRF"}));
        EXPECT_NE(h.file("CLASS01.DAT").find(" 85 \r\n 60 \r\n 100 "), std::string::npos);
    }
}

}  // namespace
}  // namespace scoreloom::examine
