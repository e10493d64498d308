// Changes to the class record as a whole: deleting a student or an assignment closes the gap and
// leaves the freed position as a fresh load leaves it.
#include "record/class_record.hpp"

#include <gtest/gtest.h>

#include "record/class_file.hpp"
#include "support/harness.hpp"

namespace scoreloom::record {
namespace {

using testing::example_class;

// Every position of the record, within the counts and beyond them, as in the expected one; and
// the counts, the flag and the subject.
void expect_same(const ClassRecord& got, const ClassRecord& expected) {
    EXPECT_EQ(got.subject, expected.subject);
    EXPECT_EQ(got.student_count, expected.student_count);
    EXPECT_EQ(got.assignment_count, expected.assignment_count);
    EXPECT_EQ(got.pending_count, expected.pending_count);
    EXPECT_EQ(got.grades_recorded, expected.grades_recorded);
    // Roster and grades are compared as whole arrays, so a name or grade left behind past the
    // counts fails the test even though a saved file would not show it.
    EXPECT_EQ(got.roster, expected.roster);
    EXPECT_EQ(got.grades, expected.grades);
    // The loop goes up to the limit and not to the assignment count, for the same reason. The
    // trace names the assignment that differs.
    for (int i = 1; i <= kMaxAssignments; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.assignment(i).date, expected.assignment(i).date);
        EXPECT_EQ(got.assignment(i).description, expected.assignment(i).description);
        EXPECT_EQ(got.assignment(i).weight, expected.assignment(i).weight);
    }
}

// The example class with these students and their grades on its two assignments; every other
// roster position as a fresh load leaves it.
ClassRecord with_students(const std::vector<std::pair<std::string, std::array<long, 2>>>& rows) {
    ClassRecord r = example_class();
    // The subject, the assignments and the flag come from the example; its students and grades
    // must go first, or those beyond the given rows would remain in the expected record.
    r.roster = {};
    r.grades = {};
    r.student_count = static_cast<int>(rows.size());
    for (int j = 1; j <= r.student_count; ++j) {
        // The roster array counts from 0 and grade() from 1, so student j has the name at j - 1.
        r.roster[static_cast<std::size_t>(j - 1)] = rows[static_cast<std::size_t>(j - 1)].first;
        r.grade(1, j) = rows[static_cast<std::size_t>(j - 1)].second[0];
        r.grade(2, j) = rows[static_cast<std::size_t>(j - 1)].second[1];
    }
    return r;
}

TEST(DeleteStudent, TheStudentsAfterMoveUpAndTheFreedPositionIsCleared) {
    struct Case {
        int student;
        ClassRecord expected;
    };
    // Grades have to move with their student. After student 1 is deleted, BAKER, MARY stands first
    // with her own excused grade and 78; moving only the name would give her 85 and 92.
    const Case cases[] = {
        {1, with_students({{"BAKER, MARY", {kExcused, 78}}})},
        {2, with_students({{"ADAMS, JOHN", {85, 92}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.student);
        ClassRecord r = example_class();
        delete_student(r, c.student);
        expect_same(r, c.expected);
    }
}

TEST(DeleteStudent, TheLastStudentLeavesAnEmptyRosterThatSavesAsNoStudents) {
    ClassRecord r = example_class();
    // The last student goes first, so this call has nobody to move up, and the next one empties
    // the roster.
    delete_student(r, 2);
    delete_student(r, 1);
    expect_same(r, with_students({}));
    // The names and grades disappear from the file, but the assignment lines stay.
    EXPECT_EQ(format_class(r),
              testing::lines({"ALGEBRA I", " 0 ", " 2 ", " 2 ", "Y", "09/08/88", "HOMEWORK 1",
                              " 10 ", "09/15/88", "QUIZ 1", " 20 "}));
}

TEST(DeleteStudent, AStudentAddedNextStartsWithoutTheGradesOfTheOneWhoLeft) {
    ClassRecord r = example_class();
    delete_student(r, 1);
    // Only the count and the name are set here, so the zeros must come from the deletion. Without
    // the clearing, position 2 would still hold the -1 and 78 that were copied up to position 1.
    ++r.student_count;
    r.roster[1] = "CARTER, ANN";
    EXPECT_EQ(r.grade(1, 2), 0);
    EXPECT_EQ(r.grade(2, 2), 0);
    EXPECT_EQ(format_class(r),
              testing::lines({"ALGEBRA I", " 2 ", "BAKER, MARY", "CARTER, ANN", " 2 ", " 2 ", "Y",
                              "09/08/88", "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1", " 20 ", "-1 ",
                              " 78 ", " 0 ", " 0 "}));
}

TEST(DeleteAssignment, TheLaterAssignmentsMoveUpAndTheBatchLosesOnlyItsOwn) {
    const Assignment homework{"09/08/88", "HOMEWORK 1", 10};
    const Assignment quiz{"09/15/88", "QUIZ 1", 20};
    struct Case {
        int pending;  // of the example's two assignments
        int deleted;
        int pending_after;
        Assignment left;
        std::array<long, 2> grades_left;  // of the two students on the assignment left
    };
    // The pending batch is the last assignments of the list. With one of two pending, that is
    // assignment 2: deleting 1 leaves the batch at 1, and deleting 2 brings it to 0. With both
    // pending, either deletion takes one off, and a batch of 0 stays at 0.
    const Case cases[] = {
        {2, 1, 1, quiz, {92, 78}}, {2, 2, 1, homework, {85, kExcused}},
        {1, 1, 1, quiz, {92, 78}}, {1, 2, 0, homework, {85, kExcused}},
        {0, 1, 0, quiz, {92, 78}}, {0, 2, 0, homework, {85, kExcused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pending) + " pending, deleting " + std::to_string(c.deleted));
        ClassRecord r = example_class();
        r.pending_count = c.pending;
        delete_assignment(r, c.deleted);

        ClassRecord expected = example_class();
        // Blank assignments and grades in the expected record mean that the freed position 2 must
        // be cleared as well, not just left out of the count.
        expected.assignments = {};
        expected.grades = {};
        expected.assignment_count = 1;
        expected.pending_count = c.pending_after;
        expected.assignment(1) = c.left;
        expected.grade(1, 1) = c.grades_left[0];
        expected.grade(1, 2) = c.grades_left[1];
        expect_same(r, expected);
    }
}

TEST(DeleteAssignment, TheNextAssignmentAddedShowsNoOldGrades) {
    ClassRecord r = example_class();
    // QUIZ 1 moves to position 1 with its grades 92 and 78, and the pending count drops from 2 to
    // 1.
    delete_assignment(r, 1);
    // The new assignment gets no grades here, so each student shows 0 for it. Left uncleared,
    // position 2 would repeat 92 and 78. The pending count stays at 1 because the test raises only
    // the assignment count.
    ++r.assignment_count;
    r.assignment(2) = {"10/01/88", "TEST 1", 30};
    EXPECT_EQ(format_class(r),
              testing::lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 2 ", " 1 ", "Y",
                              "09/15/88", "QUIZ 1", " 20 ", "10/01/88", "TEST 1", " 30 ", " 92 ",
                              " 0 ", " 78 ", " 0 "}));
}

}  // namespace
}  // namespace scoreloom::record
