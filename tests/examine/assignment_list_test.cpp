// The assignment list: its pages, its keys and the three revision questions.
#include <gtest/gtest.h>

#include "examine_fixtures.hpp"
#include "support/harness.hpp"

namespace scoreloom::examine {
namespace {

using fixtures::Classroom;
using fixtures::kBar;
using fixtures::kList;
using fixtures::list_header_row;
using fixtures::one_student_file;
using fixtures::placed;
using fixtures::two_students_file;
using platform::DiskOp;
using testing::Harness;
using testing::lines;
using ui::Role;

TEST(AssignmentList, ListsTheAssignmentsOfTheLoadedClass) {
    Classroom c(two_students_file());
    Harness& h = c.h;
    auto r = h.run(kList);
    EXPECT_EQ(r.waiting_at, "assignment list");
    EXPECT_EQ(h.text(2, 34, 15), kBar + "  ALGEBRA I  " + kBar);
    EXPECT_EQ(h.row(5), list_header_row());
    EXPECT_EQ(h.row(6), std::string(80, '\xC4'));
    EXPECT_EQ(h.row(7), placed({{1, " 1."}, {10, "09/08/88"}, {23, "HOMEWORK 1"}, {70, "[ 10 ]"}}));
    EXPECT_EQ(h.row(8), placed({{1, " 2."}, {10, "09/15/88"}, {23, "QUIZ 1"}, {70, "[ 5 ]"}}));
    EXPECT_EQ(h.row(9), placed({{1, " 3."}, {10, "10/01/88"}, {23, "TEST 1"}, {70, "[ 20 ]"}}));
    // The list area ends with row 21; the rows a short class does not need stay blank.
    for (int row = 10; row <= 21; ++row)
        EXPECT_EQ(h.trimmed_row(row), "") << row;
    EXPECT_EQ(h.row(22), std::string(80, '\xCD'));
    EXPECT_EQ(h.row(23), placed({{15, "CHANGE DATA"}, {38, "SUBMENU"}, {60, "MENU"}}));
    for (int col : {15, 38, 60})
        EXPECT_EQ(h.attr(23, col), h.role(Role::kHighlight)) << col;
    EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
    // The prompt is 22 characters long from column 29, so the key is awaited in 29 + 22 = 51.
    EXPECT_EQ(h.screen().cursor_col(), 51);
}

TEST(AssignmentList, FifteenOnTheFirstPageAndFourteenOnTheNext) {
    struct Case {
        int count;
        std::vector<int> first_on_page;
    };
    // The counts sit at the page edges: 15 and 29 just fill their last page, while 16 and 30 open
    // another page for a single assignment.
    for (const Case& c :
         {Case{15, {1}}, Case{16, {1, 16}}, Case{29, {1, 16}}, Case{30, {1, 16, 30}}}) {
        SCOPED_TRACE(c.count);
        Classroom room(one_student_file(c.count));
        Harness& h = room.h;
        std::string keys = kList;
        for (std::size_t page = 0; page < c.first_on_page.size(); ++page) {
            const int first = c.first_on_page[page];
            // For 30 assignments the pages run from 1 to 15, from 16 to 29 and, cut off by the
            // count, from 30 to 30; their last rows are 21, 20 and 7.
            const int last = std::min(first + (page == 0 ? 14 : 13), c.count);
            // The key string grows by one next-page key per pass and is replayed from the start,
            // so the run stops at the page under test.
            h.run(keys);
            EXPECT_EQ(h.text(2, 34, 15), kBar + "  ALGEBRA I  " + kBar);
            EXPECT_EQ(h.row(5), list_header_row());
            EXPECT_EQ(h.text(7, 1, 3), (first < 10 ? " " : "") + std::to_string(first) + ".");
            const int last_row = 7 + last - first;
            // Eight cells are compared, so TASK 9 needs two blanks after it and TASK 15 needs one.
            EXPECT_EQ(h.text(last_row, 23, 8),
                      "TASK " + std::to_string(last) + (last < 10 ? "  " : " "));
            // A full first page ends in row 21, directly above the rule in row 22, so it has no
            // blank row to check.
            if (last_row < 21) {
                EXPECT_EQ(h.trimmed_row(last_row + 1), "");
            }
            // The last page has no NEXT SCREEN in its bar, and the remaining choices are spaced
            // differently.
            if (page + 1 == c.first_on_page.size()) {
                EXPECT_EQ(h.text(23, 15, 30), "CHANGE DATA            SUBMENU");
            } else {
                EXPECT_EQ(h.trimmed_row(23), std::string(14, ' ') +
                                                 "CHANGE DATA      NEXT SCREEN      "
                                                 "SUBMENU        MENU");
                // The N of NEXT SCREEN follows CHANGE DATA and six blanks: 15 + 11 + 6 = 32.
                EXPECT_EQ(h.attr(23, 32), h.role(Role::kHighlight));
                EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
            }
            // Both cases of the key must turn the page. N is put to use in the class of 30, where
            // it leads from the second page to the third.
            keys += page % 2 == 0 ? "n" : "N";
        }
    }
}

// S, M and C work on both pages. Other keys beep and leave the list waiting, and N becomes one of
// them on the last page, where no page follows.
TEST(AssignmentList, KeysOfItsBars) {
    struct Case {
        const char* keys;
        const char* waiting_at;
        int beeps;
        bool in_field;
    };
    // 16 assignments: the change and next bar after 15, the change bar after 16.
    const Case cases[] = {
        {"S", "examine menu", 0, false},      {"m", "main menu", 0, false},
        {"<ret>s", "examine menu", 1, false}, {"e", "assignment list", 1, false},
        {"nx", "assignment list", 1, false},  {"nN", "assignment list", 1, false},
        {"nS", "examine menu", 0, false},     {"nm", "main menu", 0, false},
        {"C", "assignment list", 0, true},    {"nc", "assignment list", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Classroom room(one_student_file(16));
        auto r = room.h.run(kList + c.keys);
        EXPECT_EQ(r.waiting_at, c.waiting_at);
        EXPECT_EQ(room.h.beeps(), c.beeps);
        EXPECT_EQ(r.in_field, c.in_field);
        // C replaces the selection prompt with the number prompt. After a refused key the cursor
        // has to stand in column 51 again, ready for the next one.
        if (c.in_field) {
            EXPECT_EQ(room.h.row(25), placed({{26, "ENTER NUMBER OF ASSIGNMENT: "}}));
        } else if (c.beeps > 0 && std::string(c.waiting_at) == "assignment list") {
            EXPECT_EQ(room.h.screen().cursor_col(), 51);
        }
    }
    // The number has as many digits as the count: 0 and 17 are refused, so is a second digit
    // for a class of 3.
    Classroom sixteen(one_student_file(16));
    // Both entries fit a two-digit field, so they are refused for their value once Enter is
    // pressed, with one beep each.
    sixteen.h.run(kList + "c0<ret>17<ret>");
    EXPECT_EQ(sixteen.h.beeps(), 2);
    Classroom three(two_students_file());
    // Here the field holds one digit, so the 2 beeps as it is typed, without Enter. The field
    // starts behind the 28-character prompt, in 26 + 28 = 54, and still shows the 1.
    three.h.run(kList + "c12");
    EXPECT_EQ(three.h.beeps(), 1);
    EXPECT_EQ(three.h.text(25, 54, 2), "1 ");
}

// The DRAMA file with 0 students has no assignments either, yet it gets the message about
// students: that lack is reported first.
TEST(AssignmentList, WithoutAClassStudentsOrAssignments) {
    struct Case {
        const char* what;
        std::string file;
        std::string keys;
        int row, col;
        std::string message;
        bool framed;
    };
    const Case cases[] = {
        {"no class", "", " 43", 12, 23, "NO CLASSES HAVE BEEN LOADED INTO MEMORY", false},
        {"no students", lines({"DRAMA", " 0 "}), kList, 12, 26, "NO STUDENTS SHOWN FOR THIS CLASS",
         true},
        {"no assignments", testing::class_file("DRAMA", {"ADAMS"}), kList, 12, 18,
         "NO ASSIGNMENTS HAVE BEEN ENTERED FOR THIS CLASS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        if (!c.file.empty()) h.put_file("CLASS01.DAT", c.file);
        auto r = h.run(c.keys);
        EXPECT_EQ(r.waiting_at, "assignment list");
        EXPECT_EQ(h.text(c.row, c.col, static_cast<int>(c.message.size())), c.message);
        // The title frames the name of the loaded class, so row 2 is blank when no class is
        // loaded.
        EXPECT_EQ(h.trimmed_row(2),
                  c.framed ? std::string(35, ' ') + kBar + "  DRAMA  " + kBar : "");
        EXPECT_EQ(h.trimmed_row(5), "");
        EXPECT_EQ(h.row(25), placed({{20, "SUBMENU             MENU               SELECTION: "}}));
        // With nothing to revise, the bar offers no CHANGE DATA and C is refused with a beep; S
        // then still leaves for the examine menu.
        r = h.run(c.keys + "cs");
        EXPECT_EQ(r.waiting_at, "examine menu");
        EXPECT_EQ(h.beeps(), 1);
        r = h.run(c.keys + "M");
        EXPECT_EQ(r.waiting_at, "main menu");
    }
}

TEST(AssignmentRevision, AsksThreeQuestionsAndSavesTheRevision) {
    Classroom room(two_students_file());
    Harness& h = room.h;
    // The runs below replay the same dialogue a little further each time, so each screen can be
    // checked while it waits.
    auto r = h.run(kList + "c2<ret>");
    EXPECT_EQ(r.waiting_at, "assignment list");
    EXPECT_EQ(h.text(2, 24, 33), kBar + "  REVISE OR DELETE ASSIGNMENT  " + kBar);
    // The heading and its rule stand one row higher than in the list, and a second rule in row 8
    // closes off the single assignment shown.
    EXPECT_EQ(h.row(4), list_header_row());
    EXPECT_EQ(h.row(5), std::string(80, '\xC4'));
    EXPECT_EQ(h.trimmed_row(6), "");
    EXPECT_EQ(h.row(7), placed({{1, " 2.     09/15/88"}, {23, "QUIZ 1"}, {70, "[ 5 ]"}}));
    EXPECT_EQ(h.row(8), std::string(80, '\xC4'));
    EXPECT_EQ(h.row(10), placed({{14, "CHANGE DATE (Y/N)? "}}));
    EXPECT_TRUE(h.screen().cursor_shown());

    // The q is neither Y nor N, so it beeps and the question waits on; the y is echoed in the case
    // it was typed in.
    r = h.run(kList + "c2<ret>qy");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(10, 33, 1), "y");
    EXPECT_EQ(h.text(11, 14, 31), "ENTER REVISED DATE (MM/DD/YY): ");
    // The 31-character prompt fills columns 14 to 44 and column 45 stays plain. The field is the
    // eight cells from 46 to 53, as wide as MM/DD/YY.
    EXPECT_EQ(h.attr(11, 45), h.role(Role::kNormal));
    EXPECT_EQ(h.attr(11, 46), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(11, 53), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(11, 54), h.role(Role::kNormal));
    EXPECT_EQ(h.screen().cursor_col(), 46);

    const std::string revise = kList + "c2<ret>y10/02/88<ret>Y";
    r = h.run(revise);
    EXPECT_EQ(h.text(13, 14, 41), "CHANGE DESCRIPTION OF ASSIGNMENT (Y/N)? Y");
    EXPECT_EQ(h.text(14, 14, 23), "ENTER NEW DESCRIPTION: ");
    // Columns 38 to 77 give the description 40 characters.
    EXPECT_EQ(h.attr(14, 38), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(14, 77), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(14, 78), h.role(Role::kNormal));
    r = h.run(revise + "QUIZ ONE<ret>n");
    EXPECT_EQ(h.text(16, 14, 32), "CHANGE WEIGHTING FACTOR (Y/N)? n");
    r = h.run(revise + "QUIZ ONE<ret>y");
    EXPECT_EQ(h.text(17, 14, 38), "ENTER NEW WEIGHTING FACTOR (1 TO 50): ");
    // This field follows its prompt directly, in 14 + 38 = 52, and has two cells, enough for 50.
    EXPECT_EQ(h.attr(17, 52), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(17, 53), h.role(Role::kHighlight));
    EXPECT_EQ(h.screen().cursor_col(), 52);

    r = h.run(revise + "QUIZ ONE<ret>y07<ret>");
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    EXPECT_EQ(h.attr(20, 30), h.role(Role::kAlert));
    EXPECT_EQ(h.row(23), placed({{17, "EXAMINE ASSIGNMENTS         SUBMENU            MENU"}}));
    // The class is saved as soon as the last question is answered, without a visit to the save
    // screen. The three lines of the second assignment change, with 07 stored as the number 7; the
    // grades stay as they were.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 2 ",      "ADAMS, JOHN", "BAKER, MARY", " 3 ",      " 0 ",
                     "Y",         "09/08/88", "HOMEWORK 1",  " 10 ",        "10/02/88", "QUIZ ONE",
                     " 7 ",       "10/01/88", "TEST 1",      " 20 ",        " 85 ",     "-1 ",
                     " 100 ",     " 92 ",     " 78 ",        " 0 "}));
    // E shows the list again with the revision; other keys beep first.
    r = h.run(revise + "QUIZ ONE<ret>y07<ret>xE");
    EXPECT_EQ(r.waiting_at, "assignment list");
    // The count covers the latest run alone, as the run with the refused q had a beep of its own.
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.row(8), placed({{1, " 2."}, {10, "10/02/88"}, {23, "QUIZ ONE"}, {70, "[ 7 ]"}}));
    r = h.run(revise + "QUIZ ONE<ret>y07<ret>s");
    EXPECT_EQ(r.waiting_at, "examine menu");
    r = h.run(revise + "QUIZ ONE<ret>y07<ret>M");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(AssignmentRevision, AnEmptyDateIsAcceptedAndSaved) {
    Classroom room(two_students_file());
    Harness& h = room.h;
    // An empty date counts as a revision: after the two n answers the class is saved and E returns
    // to the list, with no delete question in between.
    auto r = h.run(kList + "c1<ret>y<ret>nne");
    EXPECT_EQ(r.waiting_at, "assignment list");
    EXPECT_EQ(h.row(7), placed({{1, " 1."}, {23, "HOMEWORK 1"}, {70, "[ 10 ]"}}));
    // The empty date keeps a line of its own in the file. Without that line, HOMEWORK 1 would
    // stand where the date belongs.
    EXPECT_NE(h.file("CLASS01.DAT").find("Y\r\n\r\nHOMEWORK 1\r\n"), std::string::npos);
}

TEST(AssignmentRevision, AnEmptyDescriptionIsRefused) {
    Classroom room(two_students_file());
    Harness& h = room.h;
    // The date is taken as typed, without leading zeros; the last Enter then gives the empty
    // description.
    const std::string empty = kList + "c3<ret>y1/1/99<ret>y<ret>";
    auto r = h.run(empty);
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(17, 30, 17), "NOT A VALID ENTRY");
    EXPECT_EQ(h.attr(17, 30), h.role(Role::kEmphasis));
    EXPECT_EQ(h.row(23), placed({{18, "RETRY"}, {38, "SUBMENU"}, {60, "MENU"}}));
    EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");

    // R clears the lower rows and asks again.
    r = h.run(empty + "r");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.row(14), placed({{14, "ENTER NEW DESCRIPTION: "}}));
    // This range takes in the message in row 17, the choices in row 23 and the selection prompt in
    // row 25, while the answered question in row 13 stays.
    for (int row = 15; row <= 25; ++row)
        EXPECT_EQ(h.trimmed_row(row), "") << row;
    EXPECT_EQ(h.text(13, 14, 41), "CHANGE DESCRIPTION OF ASSIGNMENT (Y/N)? y");
    // After the retry the dialogue goes on to the weight; n keeps the 20, and the new date and
    // description are saved together.
    r = h.run(empty + "rFINAL<ret>n");
    EXPECT_NE(h.file("CLASS01.DAT").find("1/1/99\r\nFINAL\r\n 20 \r\n"), std::string::npos);

    // S and any other key leave with the old description and save nothing; the new date stays
    // in the class and reaches the file with the next save.
    for (const char* leave : {"s5", "x"}) {
        SCOPED_TRACE(leave);
        // The run above saved FINAL into the first class, so each way of leaving starts from an
        // unchanged file.
        Classroom again(two_students_file());
        r = again.h.run(empty + leave);
        EXPECT_EQ(r.waiting_at, "main menu");
        EXPECT_EQ(again.h.file("CLASS01.DAT"), two_students_file());
        EXPECT_EQ(again.h.faults().count(DiskOp::kCreate), 0);
        again.h.run(empty + leave + "7");
        EXPECT_NE(again.h.file("CLASS01.DAT").find("1/1/99\r\nTEST 1\r\n 20 \r\n"),
                  std::string::npos);
    }
}

TEST(AssignmentRevision, AWeightOutsideOneToFiftyShowsTheRangeMessage) {
    // These are the nearest values on either side of the range; 50, its upper end, is accepted
    // further down.
    for (const char* weight : {"0", "51"}) {
        SCOPED_TRACE(weight);
        Classroom room(two_students_file());
        Harness& h = room.h;
        const std::string typed = kList + "c1<ret>nny" + weight + "<ret>";
        auto r = h.run(typed);
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.row(18),
                  placed({{8, "ENTRY MUST BE BETWEEN 1 AND 50 . . . PRESS  ANY KEY TO CONTINUE"}}));
        // The x is used up by dismissing the message and does not land in the field, which comes
        // back empty with the cursor in its first cell.
        r = h.run(typed + "x");
        EXPECT_TRUE(r.in_field);
        EXPECT_EQ(h.trimmed_row(18), "");
        EXPECT_EQ(h.text(17, 52, 2), "  ");
        EXPECT_EQ(h.screen().cursor_col(), 52);
        r = h.run(typed + "x50<ret>");
        EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
        EXPECT_NE(h.file("CLASS01.DAT").find("HOMEWORK 1\r\n 50 \r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace scoreloom::examine
