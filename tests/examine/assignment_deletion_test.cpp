// Deleting an assignment from the list: the warning, the closed gap and the batch it may shorten.
#include <gtest/gtest.h>

#include "examine_fixtures.hpp"
#include "support/harness.hpp"

namespace scoreloom::examine {
namespace {

using fixtures::Classroom;
using fixtures::graded_file;
using fixtures::kBar;
using fixtures::kList;
using fixtures::list_header_row;
using fixtures::numbered_tasks;
using fixtures::placed;
using fixtures::Task;
using platform::DiskOp;
using testing::Harness;
using testing::lines;
using ui::Role;

// Five assignments for three students, with excused grades on several of them.
const std::string kFive =
    graded_file("ALGEBRA I", {"ADAMS", "BAKER", "CURIE"}, numbered_tasks(5),
                {{11, 12, 13, -1, 15}, {21, -1, 23, 24, 25}, {31, 32, 33, 34, -1}});
// C asks for a number, 3 and Enter pick TASK 3, and the three n answers turn down the date,
// description and weight changes. The delete question comes next, so keys appended to this string
// start by answering it.
const std::string kDelete = kList + "c3<ret>nnn";

TEST(AssignmentDeletion, IsOfferedWhenNothingWasRevised) {
    Classroom room(kFive);
    Harness& h = room.h;
    auto r = h.run(kDelete);
    EXPECT_EQ(r.waiting_at, "assignment list");
    EXPECT_EQ(h.text(2, 34, 15), kBar + "  ALGEBRA I  " + kBar);
    EXPECT_EQ(h.row(5), list_header_row());
    EXPECT_EQ(h.row(6), std::string(80, '\xC4'));
    EXPECT_EQ(h.trimmed_row(7), "");
    EXPECT_EQ(h.row(11), placed({{29, "DELETE ASSIGNMENT (Y/N)? "}}));
    EXPECT_TRUE(h.screen().cursor_shown());

    r = h.run(kDelete + "zY");
    EXPECT_EQ(h.beeps(), 2);  // the refused z, then the warning
    // The answer is echoed as typed in the cell after the 25-character prompt: 29 + 25 = 54.
    EXPECT_EQ(h.text(11, 54, 1), "Y");
    EXPECT_EQ(h.row(14),
              placed({{4,
                       "DELETING ASSIGNMENT WILL ERASE THIS ASSIGNMENT AND THE GRADES EARNED "
                       "ON IT"}}));
    EXPECT_EQ(h.row(15), placed({{27, "FOR ALL STUDENTS IN THIS CLASS"}}));
    EXPECT_EQ(h.attr(14, 4), h.role(Role::kEmphasis));
    // Row 15 holds 30 characters from column 27, so 27 + 30 - 1 = 56 is the last cell of the
    // warning, as column 4 of row 14 is its first.
    EXPECT_EQ(h.attr(15, 56), h.role(Role::kEmphasis));
    EXPECT_EQ(h.row(17),
              placed({{15, "ABORT          PROCEED WITH DELETION          SELECTION: "}}));
    // The letter that chooses is highlighted: the A in column 15, and the P in 15 + 5 + 10 = 30,
    // after ABORT and ten blanks. The bar is 57 characters long, which puts the cursor in 15 + 57
    // = 72.
    EXPECT_EQ(h.attr(17, 15), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(17, 16), h.role(Role::kNormal));
    EXPECT_EQ(h.attr(17, 30), h.role(Role::kHighlight));
    EXPECT_EQ(h.screen().cursor_col(), 72);
}

// N leaves at the question itself. After y, A aborts, and so does a key that names neither choice
// (Enter, x, F1): a stray key at the warning counts as an abort and is not asked for again.
TEST(AssignmentDeletion, EveryAnswerButProceedChangesNothing) {
    for (const char* keys : {"n", "N", "yA", "ya", "y<ret>", "yx", "Y<f1>"}) {
        SCOPED_TRACE(keys);
        Classroom room(kFive);
        auto r = room.h.run(kDelete + keys);
        EXPECT_EQ(r.waiting_at, "examine menu");
        // Equal bytes alone would not show that nothing was saved, since rewriting the same class
        // leaves them equal; no file created does.
        EXPECT_EQ(room.h.faults().count(DiskOp::kCreate), 0);
        EXPECT_EQ(room.h.file("CLASS01.DAT"), kFive);
        // From the examine menu, 3 lists the class held in memory. Assignment 5 stands in row 7 +
        // 5 - 1 = 11, so memory kept all five, not just the file.
        r = room.h.run(kDelete + keys + "3");
        EXPECT_EQ(room.h.text(11, 1, 10), " 5.      D");
    }
}

TEST(AssignmentDeletion, ClosesTheGapInEveryStudentsGrades) {
    Classroom room(kFive);
    Harness& h = room.h;
    auto r = h.run(kDelete + "yp");
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    EXPECT_EQ(h.text(23, 17, 20), "EXAMINE ASSIGNMENTS ");

    Classroom again(kFive);
    r = again.h.run(kDelete + "ype");
    EXPECT_EQ(r.waiting_at, "assignment list");
    // TASK 4 moves up to number 3 and row 9 with its own date and weight. The four left fill rows
    // 7 to 10, so row 11 is blank.
    EXPECT_EQ(again.h.row(9), placed({{1, " 3."}, {10, "D4"}, {23, "TASK 4"}, {70, "[ 4 ]"}}));
    EXPECT_EQ(again.h.trimmed_row(11), "");
    // The first room's run stopped right after P, so the deletion itself saves the class. ADAMS
    // goes from 11, 12, 13, -1, 15 to 11, 12, -1, 15: the -1 still belongs to TASK 4. Moving the
    // assignments without the grades would give TASK 4 the grades of TASK 3.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 3 ",    "ADAMS",  "BAKER", "CURIE",  " 4 ",  " 0 ",  "Y",
                     "D1",        "TASK 1", " 1 ",    "D2",    "TASK 2", " 2 ",  "D4",   "TASK 4",
                     " 4 ",       "D5",     "TASK 5", " 5 ",   " 11 ",   " 12 ", "-1 ",  " 15 ",
                     " 21 ",      "-1 ",    " 24 ",   " 25 ",  " 31 ",   " 32 ", " 34 ", "-1 "}));

    // Deleting the last assignment only lowers the count.
    Classroom last(kFive);
    last.h.run(kList + "c5<ret>nnnyP");
    EXPECT_EQ(last.h.file("CLASS01.DAT"),
              graded_file("ALGEBRA I", {"ADAMS", "BAKER", "CURIE"}, numbered_tasks(4),
                          {{11, 12, 13, -1}, {21, -1, 23, 24}, {31, 32, 33, 34}}));
}

// The position a deletion frees holds nothing of the deleted assignments: an assignment added
// after it starts as it would after a fresh load, without the grades that stood there.
TEST(AssignmentDeletion, AnAssignmentAddedNextStartsWithoutOldGrades) {
    // Typed at the main menu: 2 adds NEW with date D9 and weight 5, M returns and 7 saves. No
    // grade is entered, so the file shows what the new position held.
    const std::string add = "2D9<ret>NEW<ret>5<ret><ret>M7";
    Classroom deleted(graded_file("ALGEBRA I", {"ADAMS", "BAKER"}, numbered_tasks(3),
                                  {{11, 12, 13}, {21, -1, 23}}));
    auto r = deleted.h.run(kList + "c1<ret>nnnypm" + add);
    EXPECT_EQ(r.waiting_at, "save data");
    // The same class as a fresh load gives it, with the same assignment added.
    const std::vector<Task> kept{{"D2", "TASK 2", 2}, {"D3", "TASK 3", 3}};
    Classroom fresh(graded_file("ALGEBRA I", {"ADAMS", "BAKER"}, kept, {{12, 13}, {-1, 23}}));
    r = fresh.h.run(" 121<ret>m" + add);
    EXPECT_EQ(r.waiting_at, "save data");
    const std::string saved = deleted.h.file("CLASS01.DAT");
    EXPECT_EQ(saved, fresh.h.file("CLASS01.DAT"));
    // Deleting TASK 1 turns ADAMS' 11, 12, 13 into 12, 13. If the third position kept its old
    // value, NEW would start with 13 for ADAMS and 23 for BAKER instead of 0.
    const std::string grades = lines({" 12 ", " 13 ", " 0 ", "-1 ", " 23 ", " 0 "});
    // With a shorter file the unsigned subtraction below would wrap around and substr would throw.
    ASSERT_GT(saved.size(), grades.size());
    EXPECT_EQ(saved.substr(saved.size() - grades.size()), grades);
}

TEST(AssignmentDeletion, ABatchWaitingForGradesLosesOnlyItsOwnAssignments) {
    struct Case {
        int deleted;
        const char* pending_after;
        std::vector<std::string> asked;  // what grade entry asks for afterwards
        std::vector<long> graded;        // the grades then saved
    };
    // The batch is the last two assignments, TASK 4 and TASK 5. Deleting either lowers the count
    // to 1; deleting TASK 2 must leave it at 2, or TASK 4 would drop out of the batch.
    const Case cases[] = {
        {5, " 1 ", {"TASK 4"}, {1, 2, 3, 90}},             // one of the batch of two
        {4, " 1 ", {"TASK 5"}, {1, 2, 3, 90}},             // the batch's first
        {2, " 2 ", {"TASK 4", "TASK 5"}, {1, 3, 90, 90}},  // an older assignment
    };
    const std::string file =
        graded_file("ALGEBRA I", {"ADAMS"}, numbered_tasks(5), {{1, 2, 3, 0, 0}}, 2, "N");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        const std::string deleted = kList + "c" + std::to_string(c.deleted) + "<ret>nnnypm";
        Classroom room(file);
        room.h.run(deleted);
        EXPECT_NE(room.h.file("CLASS01.DAT")
                      .find("ADAMS\r\n 4 \r\n" + std::string(c.pending_after) + "\r\nN\r\n"),
                  std::string::npos);
        // Grade entry draws each row when it asks for its grade.
        std::string grades;
        // Each pass starts from a new class and answers the rows already checked, so the run stops
        // at the row under test.
        for (const std::string& asked : c.asked) {
            Classroom entry(file);
            auto r = entry.h.run(deleted + "3" + grades);
            EXPECT_EQ(r.waiting_at, "grade entry");
            // "90<ret>" is 7 characters long, so size / 7 counts the grades already typed: 0 gives
            // row 10, 7 gives row 11.
            EXPECT_EQ(entry.h.text(10 + static_cast<int>(grades.size() / 7), 21, 6), asked);
            grades += "90<ret>";
        }
        Classroom saved(file);
        auto r = saved.h.run(deleted + "3" + grades + " 7");
        EXPECT_EQ(r.waiting_at, "save data");
        const std::string bytes = saved.h.file("CLASS01.DAT");
        // Recording the grades turns the flag from N to Y and leaves the count as the deletion set
        // it.
        std::string expected = "ADAMS\r\n 4 \r\n";
        expected += c.pending_after;
        expected += "\r\nY\r\n";
        EXPECT_NE(bytes.find(expected), std::string::npos);
        expected.clear();
        for (long g : c.graded)
            expected += fixtures::num(g) + "\r\n";
        EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);
    }
}

TEST(AssignmentDeletion, ARecordedBatchNeverCountsMoreThanTheAssignmentsLeft) {
    // Grade entry leaves the count at the batch's size; the file must load again afterwards.
    Classroom room(graded_file("ALGEBRA I", {"ADAMS"}, numbered_tasks(3), {{1, 2, 3}}, 3, "Y"));
    Harness& h = room.h;
    // After the deletion, M goes to the main menu, 121 and Enter load the class from the disk
    // again, and 43 opens its list, which proves that the shortened file loads.
    auto r = h.run(kList + "c1<ret>nnnypm121<ret>m43");
    EXPECT_NE(h.file("CLASS01.DAT").find("ADAMS\r\n 2 \r\n 2 \r\nY\r\n"), std::string::npos);
    EXPECT_EQ(r.waiting_at, "assignment list");
    EXPECT_EQ(h.row(8), placed({{1, " 2."}, {10, "D3"}, {23, "TASK 3"}, {70, "[ 3 ]"}}));
}

}  // namespace
}  // namespace scoreloom::examine
