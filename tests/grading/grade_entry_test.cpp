// Grade entry as a teacher uses it, from a new batch of assignments to the saved class file.
#include <gtest/gtest.h>

#include "class_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/class_files.hpp"

namespace scoreloom::grading {
namespace {

using fixtures::algebra;
using fixtures::file_lines;
using testing::Harness;
using testing::lines;
using ui::Role;

// The tests type whole key scripts into the program and check two things: the screen where the
// keys run out, and the class file written by menu item 7. This is the file that kBatch followed
// by kGrades must leave. Its lines are the class, the student count and names, the assignment
// count, how many of those came in the last batch, and a flag that is Y once that batch is graded.
// Then come date, name and points for each assignment, and the grades student by student. A number
// keeps a blank where its sign would stand, so 2 is " 2 " and -1 is "-1 ".
const std::string kExampleFile =
    lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 2 ", " 2 ", "Y", "09/08/88",
           "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1", " 20 ", " 85 ", " 92 ", "-1 ", " 78 "});
// Two assignments of three fields each; the last <ret> falls on an empty third row and ends the
// batch. The next key decides what follows: P goes on to the grades, M goes back to the menu.
const std::string kBatch =
    "09/08/88<ret>HOMEWORK 1<ret>10<ret>09/15/88<ret>QUIZ 1<ret>20<ret><ret>";
// The order is by student, then by assignment: 85 and 92 for ADAMS, X and 78 for BAKER. The X is
// stored as -1.
const std::string kGrades = "85<ret>92<ret>X<ret>78<ret>";

TEST(GradeEntry, RefusesWithoutAClassOrAWaitingBatch) {
    struct Case {
        const char* what;
        std::function<void(ui::App&)> prepare;
        std::string keys;
        int row, col;
        std::string text;
    };
    const std::string kNoNew = "NO NEW ASSIGNMENTS HAVE BEEN ENTERED FOR THIS CLASS";
    // A batch waits only when its flag is N and its count is above zero: "no batch" has count 2
    // but flag Y, "an empty batch" has flag N but count 0. The last case types 2 x 2 = 4 grades,
    // leaves the pause with a blank and chooses item 3 again, which must find the batch already
    // recorded.
    const Case cases[] = {
        {"no class loaded", {}, " 3", 12, 23, "NO CLASSES HAVE BEEN LOADED INTO MEMORY"},
        {"no batch", algebra(2, 2, 'Y'), " 3", 12, 15, kNoNew},
        {"an empty batch", algebra(2, 0, 'N'), " 3", 12, 15, kNoNew},
        {"an empty first row, then P", algebra(2), " 2<ret>P", 12, 15, kNoNew},
        {"item 3 twice in a row", algebra(2, 2, 'N'), " 31<ret>2<ret>3<ret>4<ret> 3", 12, 15,
         kNoNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        auto r = h.run(c.keys, c.prepare);
        EXPECT_EQ(r.waiting_at, "grade entry");
        EXPECT_FALSE(r.in_field);
        EXPECT_EQ(h.text(c.row, c.col, static_cast<int>(c.text.size())), c.text);
        EXPECT_EQ(h.trimmed_row(2), "");
        EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
        // A run starts again from the first key, so the full script is repeated with one more key
        // to leave the pause.
        r = h.run(c.keys + " ", c.prepare);
        EXPECT_EQ(r.waiting_at, "main menu");
    }
}

TEST(GradeEntry, OneScreenPerStudentForTheNewBatch) {
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "monochrome" : "colour");
        Harness h;
        h.set_monochrome(mono);
        auto r = h.run(" 2" + kBatch + "P", algebra());
        EXPECT_EQ(r.waiting_at, "grade entry");
        EXPECT_TRUE(r.in_field);
        EXPECT_EQ(h.text(2, 34, 15), "\xBA  ALGEBRA I  \xBA");
        EXPECT_EQ(h.text(4, 12, 56), "ENTER 'X' IF STUDENT WAS EXCUSED FROM ASSIGNMENT OR TEST");
        EXPECT_EQ(h.attr(4, 12), h.role(Role::kHighlight));
        // The hint is 56 cells wide from column 12, so 12 + 56 - 1 = 67 is its last highlighted
        // cell and 68 is already normal.
        EXPECT_EQ(h.attr(4, 67), h.role(Role::kHighlight));
        EXPECT_EQ(h.attr(4, 68), h.role(Role::kNormal));
        EXPECT_EQ(h.trimmed_row(6), std::string(23, ' ') + "STUDENT NO.  1 : ADAMS, JOHN");
        EXPECT_EQ(h.trimmed_row(8), std::string(12, ' ') + "NO.   \xBA" + std::string(17, ' ') +
                                        "ASSIGNMENT" + std::string(15, ' ') + "\xBA GRADE");
        EXPECT_EQ(h.row(9), std::string(9, ' ') + std::string(60, '\xCD') + std::string(11, ' '));
        // Each row is drawn when its grade is asked for.
        EXPECT_EQ(h.trimmed_row(10), "             1      HOMEWORK 1");
        EXPECT_EQ(h.trimmed_row(11), "");
        EXPECT_EQ(h.screen().cursor_row(), 10);
        EXPECT_EQ(h.screen().cursor_col(), 65);
        EXPECT_TRUE(h.screen().cursor_shown());
    }

    Harness h;
    auto r = h.run(" 2" + kBatch + "P85<ret>92<ret>", algebra());
    EXPECT_EQ(r.waiting_at, "grade entry");
    EXPECT_EQ(h.trimmed_row(6), std::string(23, ' ') + "STUDENT NO.  2 : BAKER, MARY");
    // The 85 typed for the first student stood in this cell and must not show through on the
    // second student's screen.
    EXPECT_EQ(h.text(10, 65, 3), "   ");
    EXPECT_EQ(h.trimmed_row(11), "");
    EXPECT_EQ(h.screen().cursor_row(), 10);
    EXPECT_EQ(h.screen().cursor_col(), 65);

    // After the last student the menu pause stands on that student's screen.
    r = h.run(" 2" + kBatch + "P" + kGrades, algebra());
    EXPECT_EQ(r.waiting_at, "grade entry");
    EXPECT_FALSE(r.in_field);
    EXPECT_EQ(h.trimmed_row(6), std::string(23, ' ') + "STUDENT NO.  2 : BAKER, MARY");
    // The text before the gap is 30 cells long, and 30 + 34 = 64 puts the X in column 65, where
    // the grade field starts. The row below reaches the same column with 26 + 38.
    EXPECT_EQ(h.trimmed_row(10), "             1      HOMEWORK 1" + std::string(34, ' ') + "X");
    EXPECT_EQ(h.trimmed_row(11), "             2      QUIZ 1" + std::string(38, ' ') + "78");
    EXPECT_EQ(h.row(24), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    EXPECT_EQ(h.beeps(), 0);
}

TEST(GradeEntry, AssignmentsAndGradesReachTheClassFileExactly) {
    Harness h;
    auto r = h.run(" 2" + kBatch + "P" + kGrades + " 7", algebra());
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.file("CLASS01.DAT"), kExampleFile);
}

TEST(GradeEntry, ABatchSavedBeforeItsGradesStillWaitsAfterLoading) {
    Harness h;
    auto r = h.run(" 2" + kBatch + "M7", algebra());
    EXPECT_EQ(r.waiting_at, "save data");
    // The flag is N, and 2 students x 2 assignments give four zeros that hold the places of the
    // grades still to come.
    EXPECT_EQ(
        h.file("CLASS01.DAT"),
        lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 2 ", " 2 ", "N", "09/08/88",
               "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1", " 20 ", " 0 ", " 0 ", " 0 ", " 0 "}));

    // The harness keeps its files from one run to the next but the class in memory has to be
    // loaded again, so this reads back what the first run saved in slot 1.
    const auto load_slot_1 = [](ui::App& app) {
        app.record.loaded_slot = 1;
        ui::load_class(app);
    };
    r = h.run(" 3" + kGrades + " 7", load_slot_1);
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.file("CLASS01.DAT"), kExampleFile);
}

TEST(GradeEntry, AsksOnlyForTheLastPendingAssignments) {
    Harness h;
    const std::string typed = "1<ret>2<ret>3<ret>4<ret>5<ret>6<ret>7<ret>8<ret>9<ret>10<ret>";
    // Twelve assignments of which the last five wait, so the questions start at number 12 - 5 + 1
    // = 8. Ten grades are exactly enough for two students.
    auto r = h.run(" 3" + typed, algebra(12, 5, 'N'));
    EXPECT_EQ(r.waiting_at, "grade entry");
    EXPECT_EQ(h.text(6, 24, 28), "STUDENT NO.  2 : BAKER, MARY");
    for (int i = 8; i <= 12; ++i) {
        SCOPED_TRACE(i);
        const int row = 10 + i - 8;
        EXPECT_EQ(h.text(row, 13, 2), (i < 10 ? " " : "") + std::to_string(i));
        EXPECT_EQ(h.text(row, 21, 7), "OLD " + std::to_string(i) + (i < 10 ? "  " : " "));
        // The second student's screen holds the typed grades 6 to 10, so assignment 8 shows 8 - 2
        // = 6. The field is three cells wide, hence two blanks after one digit and one after 10.
        EXPECT_EQ(h.text(row, 65, 3), std::to_string(i - 2) + (i < 12 ? "  " : " "));
    }
    EXPECT_EQ(h.trimmed_row(15), "");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");

    r = h.run(" 3" + typed + " 7", algebra(12, 5, 'N'));
    EXPECT_EQ(r.waiting_at, "save data");
    const auto saved = file_lines(h.file("CLASS01.DAT"));
    // Three lines for the class and the two counts, two names, two for the batch count and flag,
    // three per assignment and one per grade: 67 in all. The checks below index into the list, so
    // a wrong size has to stop the test here.
    ASSERT_EQ(saved.size(), 3u + 2 + 2 + 3 * 12 + 2 * 12);
    EXPECT_EQ(saved[5], " 5 ");
    EXPECT_EQ(saved[6], "Y");
    // The last 24 lines are two blocks of 12, one per student. In each block the seven older
    // grades must still be 50.
    const std::vector<std::string> grades(saved.end() - 24, saved.end());
    const std::vector<std::string> expected = {
        " 50 ", " 50 ", " 50 ", " 50 ", " 50 ", " 50 ", " 50 ", " 1 ", " 2 ", " 3 ", " 4 ", " 5 ",
        " 50 ", " 50 ", " 50 ", " 50 ", " 50 ", " 50 ", " 50 ", " 6 ", " 7 ", " 8 ", " 9 ", " 10 "};
    EXPECT_EQ(grades, expected);
}

TEST(GradeEntry, ASecondBatchAfterARecordedOneAsksOnlyForItsOwnGrades) {
    Harness h;
    // The closing blank leaves the menu pause, which is why the second script starts directly with
    // the menu choice 2.
    const std::string first = " 2" + kBatch + "P" + kGrades + " ";
    const std::string second =
        "2"
        "10/01/88<ret>TEST 1<ret>30<ret><ret>P";
    auto r = h.run(first + second, algebra());
    EXPECT_EQ(r.waiting_at, "grade entry");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.trimmed_row(6), std::string(23, ' ') + "STUDENT NO.  1 : ADAMS, JOHN");
    EXPECT_EQ(h.trimmed_row(10), "             3      TEST 1");
    EXPECT_EQ(h.trimmed_row(11), "");

    // Each student is asked for the one new grade; the recorded ones stay as they were.
    r = h.run(first + second + "70<ret>" + "80<ret>", algebra());
    EXPECT_EQ(r.waiting_at, "grade entry");
    EXPECT_FALSE(r.in_field);
    EXPECT_EQ(h.trimmed_row(6), std::string(23, ' ') + "STUDENT NO.  2 : BAKER, MARY");
    EXPECT_EQ(h.trimmed_row(10), "             3      TEST 1" + std::string(38, ' ') + "80");
    EXPECT_EQ(h.trimmed_row(11), "");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");

    r = h.run(first + second + "70<ret>80<ret> 7", algebra());
    EXPECT_EQ(r.waiting_at, "save data");
    // The batch count is now 1, not 3. Each new grade goes in at the end of its own student's
    // block, so 70 stands between 92 and -1 and not at the end of the file.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 2 ",      "ADAMS, JOHN", "BAKER, MARY", " 3 ",      " 1 ",
                     "Y",         "09/08/88", "HOMEWORK 1",  " 10 ",        "09/15/88", "QUIZ 1",
                     " 20 ",      "10/01/88", "TEST 1",      " 30 ",        " 85 ",     " 92 ",
                     " 70 ",      "-1 ",      " 78 ",        " 80 "}));
    // With nothing waiting, grade entry has nothing more to ask.
    r = h.run(first + second + "70<ret>80<ret> 3", algebra());
    EXPECT_EQ(h.text(12, 15, 51), "NO NEW ASSIGNMENTS HAVE BEEN ENTERED FOR THIS CLASS");
}

TEST(GradeEntry, TypedGradesAndTheExcusedMarker) {
    struct Case {
        const char* keys;
        const char* stored;
        int beeps;
    };
    // Only a lone X in either case means excused; X12 is taken without a beep but counts as 0. A
    // beep marks a refused key: the fourth digit of 9999, Enter in an empty field, and an x after
    // a digit, which leaves 5x5 as 55.
    const Case cases[] = {
        {"X", "-1 ", 0},     {"x", "-1 ", 0},        {"0", " 0 ", 0},
        {"100", " 100 ", 0}, {"9999", " 999 ", 1},   {"X12", " 0 ", 0},
        {"007", " 7 ", 0},   {"<ret>85", " 85 ", 1}, {"5x5", " 55 ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        // With one student and one assignment the single grade ends the entry, and it is the last
        // line of the saved file.
        auto r = h.run(" 3" + std::string(c.keys) + "<ret> 7", algebra(1, 1, 'N', 1));
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.beeps(), c.beeps);
        EXPECT_EQ(file_lines(h.file("CLASS01.DAT")).back(), c.stored);
    }
}

TEST(GradeEntry, AClassWithoutStudentsKeepsItsBatchWaiting) {
    Harness h;
    auto r = h.run(" 3", algebra(2, 2, 'N', 0));
    EXPECT_EQ(r.waiting_at, "grade entry");
    // Rows 24 and 25 are left out because the menu pause draws its rule and prompt there.
    for (int row = 1; row <= 23; ++row)
        EXPECT_EQ(h.trimmed_row(row), "") << row;
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");

    r = h.run(" 3 7", algebra(2, 2, 'N', 0));
    EXPECT_EQ(r.waiting_at, "save data");
    // With no name lines the flag moves up from index 6 to index 4. It must stay N, since no grade
    // was recorded for the batch.
    EXPECT_EQ(file_lines(h.file("CLASS01.DAT")).at(4), "N");
}

}  // namespace
}  // namespace scoreloom::grading
