// The examine menu and the summary averages screen, as the teacher pages through a class.
#include <gtest/gtest.h>

#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "support/harness.hpp"

namespace scoreloom::examine {
namespace {

using testing::class_file;
using testing::Harness;
using testing::lines;
using testing::numbered_names;
using ui::Role;

// A class of n students with one assignment of weight 10; student j scored 50 + j, except that
// student 3 is excused.
std::string graded_class(int n, const std::string& subject = "ALGEBRA I") {
    record::ClassRecord r;
    r.subject = subject;
    r.student_count = n;
    // The roster is indexed from 0, while assignment() and grade() take numbers from 1, hence j -
    // 1 here and plain j below.
    for (int j = 1; j <= n; ++j)
        r.roster[j - 1] = "PUPIL " + std::to_string(j);
    r.assignment_count = 1;
    r.assignment(1) = {"09/08/88", "HOMEWORK 1", 10};
    // With a single assignment the weight cancels out, so an average equals the grade: student 1
    // gets 51 * 10 / 10 = 51.0. Student 3 has no counted grade and is listed with NO GRADES.
    for (int j = 1; j <= n; ++j)
        r.grade(1, j) = j == 3 ? record::kExcused : 50 + j;
    return record::format_class(r);
}

// These keys end at the main menu with class 1 loaded, so a following "41" takes item 4 there and
// then item 1 of the examine menu.
const std::string kLoad = " 121<ret>m";

TEST(ExamineMenu, ShowsItsItemsAndTakesOneToFive) {
    Harness h;
    auto r = h.run(" 4");
    EXPECT_EQ(r.waiting_at, "examine menu");
    EXPECT_EQ(h.text(2, 32, 18), "\xBA  EXAMINE DATA  \xBA");
    EXPECT_EQ(h.text(8, 31, 20), "1.  SUMMARY AVERAGES");
    EXPECT_EQ(h.text(10, 31, 10), "2.  GRADES");
    EXPECT_EQ(h.text(12, 31, 15), "3.  ASSIGNMENTS");
    EXPECT_EQ(h.text(14, 31, 20), "4.  LIST OF SUBJECTS");
    EXPECT_EQ(h.text(16, 31, 18), "5.  RETURN TO MENU");
    EXPECT_EQ(h.text(25, 24, 36), "ENTER THE NUMBER OF YOUR SELECTION: ");
    // A run plays its keys from the start, so the 4 opens the menu again. 0, 6, 9, x and F2 are
    // then refused with a beep each, and column 60 stays blank with the cursor on it.
    r = h.run(" 4069x<f2>");
    EXPECT_EQ(r.waiting_at, "examine menu");
    EXPECT_EQ(h.beeps(), 5);
    EXPECT_EQ(h.text(25, 60, 20), std::string(20, ' '));
    EXPECT_EQ(h.screen().cursor_col(), 60);
    r = h.run(" 45");
    EXPECT_EQ(r.waiting_at, "main menu");
}

// The list fills two columns of nine, on every second row from 6 to 22. Student 9 ends the left
// column on row 22 and student 10 starts the right one at column 41 of row 6.
TEST(SummaryAverages, ListsEighteenStudentsAScreen) {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class(18));
    auto r = h.run(kLoad + "41");
    EXPECT_EQ(r.waiting_at, "summary averages");
    EXPECT_EQ(h.framed_title(), "GRADE AVERAGES (%)   \xBA   SUBJECT: ALGEBRA I");
    EXPECT_EQ(h.text(2, 16, 1), "\xBA");
    EXPECT_EQ(h.text(6, 1, 35), " 1. PUPIL 1" + std::string(19, ' ') + " 51.0");
    EXPECT_EQ(h.text(10, 1, 39), " 3. PUPIL 3" + std::string(19, ' ') + "NO GRADES");
    EXPECT_EQ(h.text(22, 1, 35), " 9. PUPIL 9" + std::string(19, ' ') + " 59.0");
    EXPECT_EQ(h.text(6, 41, 34), "10. PUPIL 10" + std::string(17, ' ') + " 60.0");
    EXPECT_EQ(h.text(22, 41, 34), "18. PUPIL 18" + std::string(17, ' ') + " 68.0");
    // No next screen bar: the short submenu bar follows the 18th.
    EXPECT_EQ(h.text(24, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(25, 23, 7), "SUBMENU");
    EXPECT_EQ(h.text(25, 54, 11), "SELECTION: ");
    // Return turns the page only while a next screen exists; on the short bar it is refused with a
    // beep, and S then leaves.
    r = h.run(kLoad + "41<ret>s");
    EXPECT_EQ(r.waiting_at, "examine menu");
    EXPECT_EQ(h.beeps(), 1);
}

TEST(SummaryAverages, NineteenStudentsTakeASecondScreen) {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class(19));
    auto r = h.run(kLoad + "41");
    EXPECT_EQ(h.text(25, 14, 11), "NEXT SCREEN");
    EXPECT_EQ(h.text(25, 63, 11), "SELECTION: ");
    r = h.run(kLoad + "41<ret>");
    EXPECT_EQ(h.text(6, 1, 35), "19. PUPIL 19" + std::string(18, ' ') + " 69.0");
    EXPECT_EQ(h.trimmed_row(8), "");
    EXPECT_EQ(h.text(25, 23, 7), "SUBMENU");
    r = h.run(kLoad + "41m");
    EXPECT_EQ(r.waiting_at, "main menu");
    r = h.run(kLoad + "41S");
    EXPECT_EQ(r.waiting_at, "examine menu");

    Harness full;
    full.put_file("CLASS01.DAT", graded_class(50));
    // Keys other than Return turn the page too. 50 students take screens of 18, 18 and 14, so two
    // keys reach number 37. Number 50 is the fifth in the right column, on row 6 + 2 * 4 = 14.
    full.run(kLoad + "41xx");
    EXPECT_EQ(full.text(6, 1, 12), "37. PUPIL 37");
    EXPECT_EQ(full.text(14, 41, 12), "50. PUPIL 50");
    EXPECT_EQ(full.text(16, 41, 12), std::string(12, ' '));
}

TEST(SummaryAverages, MessagesInsteadOfAList) {
    struct Case {
        const char* file;  // nullptr: no class loaded
        int row, col;
        const char* message;
    };
    const std::string no_students = lines({"DRAMA", " 0 "});
    const std::string no_grades = class_file("DRAMA", {"A"});
    const Case cases[] = {
        {nullptr, 12, 23, "NO CLASSES HAVE BEEN LOADED INTO MEMORY"},
        {no_students.c_str(), 12, 26, "NO STUDENTS SHOWN FOR THIS CLASS"},
        {no_grades.c_str(), 13, 21, "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS"},
    };
    for (const Case& c : cases) {
        Harness h;
        if (c.file) h.put_file("CLASS01.DAT", c.file);
        auto r = h.run(c.file ? kLoad + "41" : " 41");
        EXPECT_EQ(h.text(c.row, c.col, static_cast<int>(std::string(c.message).size())), c.message);
        // The framed title needs a loaded class, so row 2 is empty exactly in the case without a
        // file.
        EXPECT_EQ(h.trimmed_row(2).empty(), c.file == nullptr) << c.message;
        EXPECT_EQ(h.text(23, 1, 80), std::string(80, '\xCD'));
        EXPECT_EQ(h.text(25, 20, 7), "SUBMENU");
        r = h.run(std::string(c.file ? kLoad + "41" : " 41") + "qm");
        EXPECT_EQ(r.waiting_at, "main menu");
        EXPECT_EQ(h.beeps(), 1);
    }
}

TEST(SummaryAverages, LongNamesAndSubjectsStayOnTheScreen) {
    Harness h;
    record::ClassRecord r;
    r.subject = std::string(40, 'S');
    r.student_count = 10;
    // A different letter for each student shows whose name is on a row: student 9 is all J and
    // student 10 all K.
    for (int j = 1; j <= 10; ++j)
        r.roster[j - 1] = std::string(25, static_cast<char>('A' + j));
    r.assignment_count = 1;
    r.assignment(1) = {"D", "A", 1};
    for (int j = 1; j <= 10; ++j)
        r.grade(1, j) = 999;
    h.put_file("CLASS01.DAT", record::format_class(r));
    h.run(kLoad + "41");
    // With a 40-character subject the title is 74 characters, drawn whole across the screen.
    const std::string title = "GRADE AVERAGES (%)   \xBA   SUBJECT: " + std::string(40, 'S');
    ASSERT_EQ(title.size(), 74u);
    EXPECT_EQ(h.row(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(h.row(2), "\xBA  " + title + "  \xBA");
    EXPECT_EQ(h.row(3), "\xC8" + std::string(78, '\xCD') + "\xBC");
    EXPECT_EQ(h.trimmed_row(4), "");
    // Names of 25 characters end at column 69 here, and 999.0 follows at once in column 70. The
    // left half keeps one blank between them, as the check of row 22 shows.
    EXPECT_EQ(h.text(6, 45, 30), std::string(25, 'K') + "999.0");
    EXPECT_EQ(h.text(22, 5, 31), std::string(25, 'J') + " 999.0");
}

}  // namespace
}  // namespace scoreloom::examine
