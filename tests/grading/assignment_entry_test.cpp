// Assignment entry as a teacher uses it: the refusals, the table, a batch and its edges.
#include <gtest/gtest.h>

#include "class_fixtures.hpp"
#include "support/harness.hpp"

namespace scoreloom::grading {
namespace {

using fixtures::algebra;
using fixtures::file_lines;
using fixtures::typed_assignments;
using testing::Harness;
using testing::lines;
using ui::Role;

// Types assignments as key strings and checks the screen cell by cell. The algebra fixture sets
// the class in memory through the callback given to run, so no class file has to be loaded first.
// Where the stored result matters, the keys go on to the main menu and item 7, and CLASS01.DAT is
// read back. Entry rows start at row 9, which ties the expected rows to the number of assignments
// typed.
const std::string kRule(80, '\xCD');

TEST(AssignmentEntry, RefusesWithoutAClassStudentsOrRecordedGrades) {
    struct Case {
        const char* what;
        std::function<void(ui::App&)> prepare;
        int row, col;
        std::string text;
    };
    // The empty prepare leaves the record without a class. The last case has two assignments
    // pending and the flag N, which is what blocks a new batch.
    const Case cases[] = {
        {"no class loaded", {}, 12, 23, "NO CLASSES HAVE BEEN LOADED INTO MEMORY"},
        {"no students", algebra(0, 0, 'Y', 0), 12, 27, "NO STUDENTS SHOWN FOR THIS CLASS"},
        {"a batch waits for its grades", algebra(2, 2, 'N'), 13, 1,
         "RECORD GRADES FOR PREVIOUSLY ENTERED ASSIGNMENTS BEFORE ADDING NEW ASSIGNMENTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        auto r = h.run(" 2", c.prepare);
        EXPECT_EQ(r.waiting_at, "assignment entry");
        EXPECT_EQ(h.text(c.row, c.col, static_cast<int>(c.text.size())), c.text);
        EXPECT_EQ(h.row(24), kRule);
        EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
        // Row 9 would hold the first entry row, so an empty one shows that the refusal came before
        // the table was started.
        EXPECT_EQ(h.trimmed_row(9), "");
        EXPECT_EQ(h.beeps(), 0);
        r = h.run(" 2 ", c.prepare);
        EXPECT_EQ(r.waiting_at, "main menu");
    }
}

TEST(AssignmentEntry, WithoutStudentsTheSubjectHeadsTheRefusal) {
    Harness h;
    h.run(" 2", algebra(0, 0, 'Y', 0));
    EXPECT_EQ(h.text(2, 34, 15), "\xBA  ALGEBRA I  \xBA");
    EXPECT_EQ(h.text(12, 26, 1), " ");
    EXPECT_EQ(h.text(14, 16, 52), "ENTER NAMES OF STUDENTS BEFORE RECORDING ASSIGNMENTS");
}

TEST(AssignmentEntry, DrawsTheEntryTable) {
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "monochrome" : "colour");
        Harness h;
        h.set_monochrome(mono);
        auto r = h.run(" 2", algebra(8));
        EXPECT_EQ(r.waiting_at, "assignment entry");
        EXPECT_TRUE(r.in_field);
        EXPECT_EQ(h.text(2, 19, 44), "\xBA  ALGEBRA I \xBA MAX NO. OF ASSIGNMENTS: 40  \xBA");
        EXPECT_EQ(h.text(4, 12, 59), "ENTER DATE, ASSIGNMENT, AND WEIGHT, OR PRESS RETURN TO QUIT");
        EXPECT_EQ(h.attr(4, 12), h.role(Role::kHighlight));
        // The line is 59 wide from column 12, so column 70 is its last highlighted cell and 71 is
        // already normal.
        EXPECT_EQ(h.attr(4, 70), h.role(Role::kHighlight));
        EXPECT_EQ(h.attr(4, 71), h.role(Role::kNormal));
        EXPECT_EQ(h.trimmed_row(6),
                  "ASSIGN. \xBA     DATE     \xBA              DESCRIPTION                 \xBA    "
                  "WEIGHT");
        EXPECT_EQ(h.trimmed_row(7),
                  "  NO.   \xBA  (MM/DD/YY)  \xBA         (UP TO 40 CHARACTERS)            \xBA  "
                  "(1 TO 50)");
        EXPECT_EQ(h.attr(6, 1), h.role(Role::kNormal));
        EXPECT_EQ(h.row(8), std::string(80, '\xC4'));
        // The first new assignment is number 9, on row 9, its date field at column 13.
        EXPECT_EQ(h.text(9, 1, 12), "   9        ");
        EXPECT_EQ(h.screen().cursor_row(), 9);
        EXPECT_EQ(h.screen().cursor_col(), 13);
        EXPECT_TRUE(h.screen().cursor_shown());
        EXPECT_EQ(h.trimmed_row(10), "");
    }
}

TEST(AssignmentEntry, ABatchIsAppendedAndWaitsForItsGrades) {
    Harness h;
    // The date is never checked and the description may be empty.
    const std::string batch = "SOON<ret><ret>50<ret>13/45/88<ret>QUIZ 1<ret>1<ret>";
    auto r = h.run(" 2" + batch + "<ret>", algebra(1));
    EXPECT_EQ(r.waiting_at, "assignment entry");
    EXPECT_FALSE(r.in_field);
    // The number fills columns 1 to 4, the date starts at 13 and the weight at 72: 12 + 4 for SOON
    // + 55 blanks puts the 50 there.
    EXPECT_EQ(h.text(9, 1, 80), "   2        SOON" + std::string(55, ' ') + "50       ");
    EXPECT_EQ(h.text(10, 1, 33), "   3        13/45/88      QUIZ 1 ");
    EXPECT_EQ(h.text(10, 72, 1), "1");
    EXPECT_EQ(h.trimmed_row(11), "");  // the number 4 is erased
    // The proceed bar.
    EXPECT_EQ(h.row(24), kRule);
    EXPECT_EQ(h.row(25), std::string(7, ' ') + "PROCEED WITH ENTRY OF GRADES" +
                             std::string(10, ' ') + "MENU" + std::string(14, ' ') +
                             "SELECTION: " + std::string(6, ' '));
    // Only the letters to press are highlighted in the two choices: P at column 8 and M at 46.
    // SELECTION starts at 64 and is 11 wide with its blank, which puts the cursor at 75.
    EXPECT_EQ(h.attr(25, 8), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(25, 9), h.role(Role::kNormal));
    EXPECT_EQ(h.attr(25, 46), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(25, 47), h.role(Role::kNormal));
    EXPECT_EQ(h.attr(25, 64), h.role(Role::kHighlight));
    EXPECT_EQ(h.screen().cursor_row(), 25);
    EXPECT_EQ(h.screen().cursor_col(), 75);
    EXPECT_TRUE(h.screen().cursor_shown());
    EXPECT_EQ(h.beeps(), 0);

    r = h.run(" 2" + batch + "<ret>M7", algebra(1));
    EXPECT_EQ(r.waiting_at, "save data");
    // Three assignments are saved, two of them pending. The grades follow student by student: 50,
    // 0, 0 for the first and the same for the second, with 0 for each new assignment.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 2 ",      "ADAMS, JOHN", "BAKER, MARY", " 3 ",  " 2 ",
                     "N",         "01/01/88", "OLD 1",       " 1 ",         "SOON", "",
                     " 50 ",      "13/45/88", "QUIZ 1",      " 1 ",         " 50 ", " 0 ",
                     " 0 ",       " 50 ",     " 0 ",         " 0 "}));
}

TEST(AssignmentEntry, TheProceedBarTakesPOrM) {
    struct Case {
        const char* keys;
        const char* waiting_at;
        int beeps;
    };
    // Keys the bar does not take cost one beep each: q, F1, return and space make four. In the
    // last case x and escape are refused and p still works afterwards.
    const Case cases[] = {
        {"P", "grade entry", 0},
        {"p", "grade entry", 0},
        {"M", "main menu", 0},
        {"m", "main menu", 0},
        {"q<f1><ret> ", "assignment entry", 4},
        {"x<esc>p", "grade entry", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        auto r = h.run(" 2D1<ret>TASK<ret>5<ret><ret>" + std::string(c.keys), algebra());
        EXPECT_EQ(r.waiting_at, c.waiting_at);
        EXPECT_EQ(h.beeps(), c.beeps);
        if (std::string(c.waiting_at) == "assignment entry") {
            EXPECT_EQ(h.text(25, 8, 4), "PROC");  // nothing redrawn
        }
    }
}

TEST(AssignmentEntry, ABatchEndsAtThirteenOrWhenTheClassIsFull) {
    struct Case {
        const char* what;
        int old_count;
        std::string keys;
        bool batch_full;
        int last_row;  // the row of the last assignment entered, 0 for none
        const char* last_label;
        const char* saved_count;
        const char* saved_pending;
        const char* saved_flag;
    };
    // Thirteen entries fill rows 9 to 21. With 27 older assignments the same thirteen also reach
    // the limit of 40, and then the full class decides: no beep and the ordinary proceed bar
    // instead of the batch message.
    const Case cases[] = {
        {"13 into an empty class: batch full", 0, typed_assignments(13), true, 21, "13", " 13 ",
         " 13 ", "N"},
        {"13 into 27: class full", 27, typed_assignments(13), false, 21, "40", " 40 ", " 13 ", "N"},
        {"2 into 38: class full", 38, typed_assignments(2), false, 10, "40", " 40 ", " 2 ", "N"},
        {"12 into 0, then an empty date", 0, typed_assignments(12) + "<ret>", false, 20, "12",
         " 12 ", " 12 ", "N"},
        {"40 already: no entry row", 40, "", false, 0, "", " 40 ", " 0 ", "Y"},
        {"an empty first row", 3, "<ret>", false, 0, "", " 3 ", " 0 ", "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        auto r = h.run(" 2" + c.keys, algebra(c.old_count));
        EXPECT_EQ(r.waiting_at, "assignment entry");
        EXPECT_FALSE(r.in_field);
        if (c.last_row > 0) {
            EXPECT_EQ(h.text(c.last_row, 3, 2), c.last_label);
        }
        // The row after the last entry must be blank, whether its number was erased or never
        // drawn. With no entry at all that is row 9.
        EXPECT_EQ(h.trimmed_row(c.last_row > 0 ? c.last_row + 1 : 9), "");
        if (c.batch_full) {
            EXPECT_EQ(h.beeps(), 1);
            EXPECT_EQ(h.text(23, 18, 46), "RECORD GRADES BEFORE ENTERING MORE ASSIGNMENTS");
            EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
        } else {
            EXPECT_EQ(h.beeps(), 0);
            EXPECT_EQ(h.text(25, 8, 28), "PROCEED WITH ENTRY OF GRADES");
            EXPECT_EQ(h.trimmed_row(23), "");
        }
        // Then to the main menu and a save.
        r = h.run(" 2" + c.keys + (c.batch_full ? " 7" : "M7"), algebra(c.old_count));
        EXPECT_EQ(r.waiting_at, "save data");
        const auto saved = file_lines(h.file("CLASS01.DAT"));
        ASSERT_GE(saved.size(), 7u);
        EXPECT_EQ(saved[4], c.saved_count);
        EXPECT_EQ(saved[5], c.saved_pending);
        EXPECT_EQ(saved[6], c.saved_flag);
    }
}

TEST(AssignmentEntry, ABatchFullClassRefusesTheNextBatch) {
    Harness h;
    // The space leaves the batch message and 2 enters again. The thirteen ungraded assignments now
    // cause the refusal, although the class has room for 27 more.
    auto r = h.run(" 2" + typed_assignments(13) + " 2", algebra());
    EXPECT_EQ(r.waiting_at, "assignment entry");
    EXPECT_EQ(h.text(13, 1, 78),
              "RECORD GRADES FOR PREVIOUSLY ENTERED ASSIGNMENTS BEFORE ADDING NEW ASSIGNMENTS");
}

TEST(AssignmentEntry, AWeightOutsideOneToFiftyIsTypedAgain) {
    const std::string kMessage = "ENTRY MUST BE BETWEEN 1 AND 50 . . . PRESS  ANY KEY TO CONTINUE";
    // The values just outside the range and an empty entry, which must be refused like a 0.
    for (const char* weight : {"0", "51", ""}) {
        SCOPED_TRACE(std::string("weight '") + weight + "'");
        Harness h;
        const std::string keys = " 2D1<ret>TASK<ret>" + std::string(weight) + "<ret>";
        auto r = h.run(keys, algebra());
        EXPECT_EQ(r.waiting_at, "assignment entry");
        EXPECT_TRUE(r.in_field);
        EXPECT_EQ(h.beeps(), 1);
        // The message takes the row below the entry, where the next assignment would go, so it has
        // to be cleared before entry continues.
        EXPECT_EQ(h.text(10, 1, 80), "       " + kMessage + std::string(10, ' '));

        r = h.run(keys + "x", algebra());
        EXPECT_EQ(h.trimmed_row(10), "");
        EXPECT_EQ(h.text(9, 1, 30), "   1        D1            TASK");
        // The key that dismisses the message also wipes the weight. The date and description stay,
        // and only the weight at column 72 is typed again.
        EXPECT_EQ(h.text(9, 31, 50), std::string(50, ' '));
        EXPECT_EQ(h.screen().cursor_row(), 9);
        EXPECT_EQ(h.screen().cursor_col(), 72);
        EXPECT_TRUE(h.screen().cursor_shown());

        r = h.run(keys + "x50<ret><ret>M7", algebra());
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(file_lines(h.file("CLASS01.DAT")).at(9), " 50 ");
    }
    // Both limits are accepted, and so is a leading zero. Entry then moves on to number 2 on row
    // 10, with the cursor in its date field.
    for (const char* weight : {"1", "50", "05"}) {
        SCOPED_TRACE(std::string("weight ") + weight);
        Harness h;
        auto r = h.run(" 2D1<ret>TASK<ret>" + std::string(weight) + "<ret>", algebra());
        EXPECT_EQ(h.beeps(), 0);
        EXPECT_EQ(h.text(10, 4, 1), "2");
        EXPECT_EQ(h.screen().cursor_row(), 10);
        EXPECT_EQ(h.screen().cursor_col(), 13);
    }
}

}  // namespace
}  // namespace scoreloom::grading
