// The roster screen and the revision of a student: pages, renaming, deleting, and their saves.
#include <gtest/gtest.h>

#include "record/class_record.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::classes {
namespace {

using testing::class_file;
using testing::Harness;
using testing::lines;
using testing::numbered_names;
using ui::Role;

// Loads class 1 and opens the roster through the examine menu.
const std::string kRoster = " 121<ret>m42";

TEST(Roster, ListsTwoColumnsOnTheFirstPage) {
    // Each column has 17 rows, 5 to 21, so 34 students fill the first page exactly and 20 leave
    // the second column short at three names.
    for (int count : {20, 34}) {
        Harness h;
        h.put_file("CLASS01.DAT", class_file("ALGEBRA I", numbered_names(count, "PUPIL ")));
        auto r = h.run(kRoster);
        SCOPED_TRACE(count);
        EXPECT_EQ(r.waiting_at, "roster");
        EXPECT_EQ(h.text(2, 22, 39), "\xBA  STUDENTS   \xBA   SUBJECT: ALGEBRA I  \xBA");
        EXPECT_EQ(h.text(5, 5, 11), " 1. PUPIL 1");
        EXPECT_EQ(h.text(11, 5, 11), " 7. PUPIL 7");
        EXPECT_EQ(h.text(21, 5, 12), "17. PUPIL 17");
        EXPECT_EQ(h.text(5, 43, 12), "18. PUPIL 18");
        // Student n of the second column stands in row n - 13: 18 in row 5, 20 in row 7, 34 in row
        // 21.
        EXPECT_EQ(h.text(count - 13, 43, 12),
                  std::to_string(count) + ". PUPIL " + std::to_string(count));
        // With 34 students the row after the last name is 22, which holds the rule checked below,
        // so only the shorter list has a blank row to look at.
        if (count < 34) {
            EXPECT_EQ(h.text(count - 12, 43, 12), std::string(12, ' '));
        }
        // The examine bar without N EXT SCREEN, and the selection prompt.
        EXPECT_EQ(h.text(22, 1, 80), std::string(80, '\xCD'));
        EXPECT_EQ(h.text(23, 7, 14), "EXAMINE GRADES");
        EXPECT_EQ(h.text(23, 31, 11), "CHANGE DATA");
        EXPECT_EQ(h.text(23, 52, 7), "SUBMENU");
        EXPECT_EQ(h.text(23, 69, 4), "MENU");
        EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
        r = h.run(kRoster + "n");
        EXPECT_EQ(r.waiting_at, "roster");
        EXPECT_EQ(h.beeps(), 1);
        // The prompt is 22 characters from column 29, so the refused key leaves the cursor at 29 +
        // 22 = 51, just after it.
        EXPECT_EQ(h.screen().cursor_col(), 51);
    }
}

TEST(Roster, ASecondPageAfter34Students) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", numbered_names(35, "PUPIL ")));
    auto r = h.run(kRoster);
    EXPECT_EQ(h.text(23, 40, 11), "NEXT SCREEN");
    EXPECT_EQ(h.attr(23, 40), h.role(Role::kHighlight));
    r = h.run(kRoster + "N");
    // The second page starts one row lower than the first: student n stands in row n - 29, so 35
    // is in row 6 and 50, further down, in row 21.
    EXPECT_EQ(h.text(6, 5, 12), "35. PUPIL 35");
    EXPECT_EQ(h.trimmed_row(5), "");
    // Row 7 held students 3 and 20 on the first page; blank here, it shows that the page was
    // cleared before the second was drawn.
    EXPECT_EQ(h.trimmed_row(7), "");
    EXPECT_EQ(h.text(23, 7, 14), "EXAMINE GRADES");
    // N is not offered on the second page.
    r = h.run(kRoster + "NN");
    EXPECT_EQ(h.beeps(), 1);

    Harness full;
    full.put_file("CLASS01.DAT", class_file("ALGEBRA I", numbered_names(50, "PUPIL ")));
    full.run(kRoster + "n");
    EXPECT_EQ(full.text(21, 5, 12), "50. PUPIL 50");
}

TEST(Roster, WithoutStudentsOrWithoutAClass) {
    Harness h;
    // The file ends after the student count, with no line for assignments. The class still loads:
    // the message is the one for an empty roster, not the one for no class.
    h.put_file("CLASS01.DAT", lines({"DRAMA", " 0 "}));
    auto r = h.run(kRoster);
    EXPECT_EQ(h.text(12, 26, 32), "NO STUDENTS SHOWN FOR THIS CLASS");
    EXPECT_EQ(h.text(25, 20, 7), "SUBMENU");
    r = h.run(kRoster + "xs");
    EXPECT_EQ(r.waiting_at, "examine menu");
    EXPECT_EQ(h.beeps(), 1);
    // Each run starts the program afresh on the same folder. CLASS01.DAT is still there, but this
    // run has not loaded it, so the examine menu finds no class.
    r = h.run(" 42");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    EXPECT_EQ(h.trimmed_row(2), "");
}

TEST(Roster, RenamesAStudentAndSavesAtOnce) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"}));
    auto r = h.run(kRoster + "c3<ret>");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.beeps(), 1);  // 3 is no student number here
    r = h.run(kRoster + "C2<ret>");
    EXPECT_EQ(h.text(2, 26, 30), "\xBA  REIVSE OR DELETE STUDENT  \xBA");
    EXPECT_EQ(h.text(10, 14, 36), "CURRENT NAME OF STUDENT: BAKER, MARY");
    // The label before the name takes 25 characters from column 14, so column 39 is the first
    // letter of the name.
    EXPECT_EQ(h.attr(10, 39), h.role(Role::kEmphasis));
    EXPECT_EQ(h.text(12, 14, 30), "CHANGE NAME OF STUDENT (Y/N)? ");
    r = h.run(kRoster + "C2<ret>qy");
    // The beep is for q, which the Y/N question refuses before it takes y. The count covers this
    // run alone, as the run with student number 3 had a beep of its own.
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(12, 44, 1), "y");
    EXPECT_EQ(h.text(16, 14, 27), "ENTER NEW NAME OF STUDENT: ");
    // The field follows the 27-character prompt at column 41, so column 65 is its 25th cell,
    // highlighted before a letter is typed.
    EXPECT_EQ(h.attr(16, 65), h.role(Role::kHighlight));
    r = h.run(kRoster + "C2<ret>yBAKER, MARIE<ret>");
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    EXPECT_EQ(h.text(23, 17, 15), "EXAMINE ROSTER ");
    // No key for item 7 was pressed: accepting the revision is what wrote the file.
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARIE"}));
    // This run loads the file already renamed, so the name typed equals the one stored, and it is
    // accepted all the same.
    r = h.run(kRoster + "C2<ret>yBAKER, MARIE<ret>xe");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(6, 5, 16), " 2. BAKER, MARIE");
}

TEST(Roster, AnEmptyNameIsRefusedAndTheOldNameKept) {
    Harness h;
    const std::string before = class_file("ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"});
    h.put_file("CLASS01.DAT", before);
    auto r = h.run(kRoster + "c1<ret>Y<ret>");
    EXPECT_EQ(h.text(19, 30, 17), "NOT A VALID ENTRY");
    EXPECT_EQ(h.text(23, 18, 5), "RETRY");
    EXPECT_EQ(h.beeps(), 1);
    r = h.run(kRoster + "c1<ret>Y<ret>r");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.trimmed_row(19), "");
    EXPECT_EQ(h.text(16, 14, 27), "ENTER NEW NAME OF STUDENT: ");
    // S leaves the refused entry for the examine menu, where 2 opens the roster again. Both the
    // name on the screen and the file must be the old ones.
    r = h.run(kRoster + "c1<ret>Y<ret>S2");
    EXPECT_EQ(h.text(5, 5, 15), " 1. ADAMS, JOHN");
    EXPECT_EQ(h.file("CLASS01.DAT"), before);
}

// After the five names come 2 assignments, no pending ones and the Y, then three lines for each
// assignment. The grades follow student by student, two each: the tens digit is the student and
// the units digit the assignment, so 31 and 32 are C's. The -1 entries, D's first and E's second,
// show whether a grade lands with the wrong student.
const std::string kFive =
    lines({"ALGEBRA I", " 5 ",  "A",    "B",    "C",   "D",    "E",    " 2 ",  " 0 ",
           "Y",         "D1",   "A1",   " 10 ", "D2",  "A2",   " 20 ", " 11 ", " 12 ",
           " 21 ",      " 22 ", " 31 ", " 32 ", "-1 ", " 42 ", " 51 ", "-1 "});

TEST(Roster, DeletingAStudentMovesTheLaterOnesUpWithTheirGrades) {
    Harness h;
    h.put_file("CLASS01.DAT", kFive);
    // Answering n to the change of name is the way to the question about deleting.
    auto r = h.run(kRoster + "c3<ret>n");
    EXPECT_EQ(h.text(15, 14, 22), "DELETE STUDENT (Y/N)? ");
    EXPECT_EQ(h.text(12, 44, 1), "n");
    r = h.run(kRoster + "c3<ret>nY");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(13, 16, 56), "DELETING STUDENT WILL ERASE ALL OF THE STUDENT'S RECORDS");
    EXPECT_EQ(h.text(17, 15, 57), "ABORT          PROCEED WITH DELETION          SELECTION: ");
    // ABORT and ten spaces take columns 15 to 29, so column 30 is the P of PROCEED, the key that
    // carries the deletion out.
    EXPECT_EQ(h.attr(17, 30), h.role(Role::kHighlight));
    r = h.run(kRoster + "c3<ret>nyp");
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    // C's name goes together with 31 and 32. D's -1 and 42 now follow B's 22, and E keeps 51 and
    // -1; the assignments are untouched.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 4 ",  "A",    "B",    "D",    "E",    " 2 ",  " 0 ",
                     "Y",         "D1",   "A1",   " 10 ", "D2",   "A2",   " 20 ", " 11 ",
                     " 12 ",      " 21 ", " 22 ", "-1 ",  " 42 ", " 51 ", "-1 "}));
}

// The position a deleted student frees holds nothing of the student: a class loaded next with
// more students, and an assignment added to it, show no old grade before grade entry reaches it.
TEST(Roster, ADeletedStudentsGradesNeverComeBack) {
    const std::string three = lines({"ALGEBRA I", " 3 ", "A", "B", "C", " 1 ", " 0 ", "Y", "D1",
                                     "A1", " 10 ", " 11 ", " 22 ", " 33 "});
    const std::string biology = class_file("BIOLOGY", {"X", "Y", "Z"});
    // Loads class 2, enters one assignment from the main menu, ends the entry with an empty date
    // and saves with item 7. Grades are never entered, so any grade in the file was in memory
    // before.
    const std::string add = "122<ret>m2D9<ret>NEW<ret>5<ret><ret>M7";
    Harness deleted;
    deleted.put_file("CLASS01.DAT", three);
    deleted.put_file("CLASS02.DAT", biology);
    auto r = deleted.run(kRoster + "c3<ret>nypm" + add);
    EXPECT_EQ(r.waiting_at, "save data");
    Harness fresh;
    fresh.put_file("CLASS01.DAT", three);
    fresh.put_file("CLASS02.DAT", biology);
    r = fresh.run(" " + add);
    EXPECT_EQ(r.waiting_at, "save data");
    const std::string saved = deleted.file("CLASS02.DAT");
    // The fresh harness never loaded ALGEBRA I, so a 33 left in the third position would make the
    // two files differ.
    EXPECT_EQ(saved, fresh.file("CLASS02.DAT"));
    const std::string grades = lines({" 0 ", " 0 ", " 0 "});
    // Without this stop, a file shorter than the grades would make the subtraction below wrap
    // round, and substr would throw.
    ASSERT_GT(saved.size(), grades.size());
    EXPECT_EQ(saved.substr(saved.size() - grades.size()), grades);
}

TEST(Roster, AbandonedDeletionsChangeNothing) {
    // No at the question, A at the warning, and a bare return at the warning, which abandons the
    // deletion too.
    for (const char* keys : {"c3<ret>nn", "c3<ret>nya", "c3<ret>ny<ret>"}) {
        Harness h;
        h.put_file("CLASS01.DAT", kFive);
        auto r = h.run(kRoster + keys);
        EXPECT_EQ(r.waiting_at, "examine menu") << keys;
        // The one beep comes with the warning, which nn never reaches. Return adds none, so it is
        // taken as an answer and not refused as a wrong key.
        EXPECT_EQ(h.beeps(), std::string(keys) == "c3<ret>nn" ? 0 : 1) << keys;
        EXPECT_EQ(h.file("CLASS01.DAT"), kFive);
    }
}

TEST(Roster, DeletingTheOnlyStudentLeavesAnEmptyRoster) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", {"ADAMS"}));
    auto r = h.run(kRoster + "c1<ret>nyPe");
    EXPECT_EQ(h.text(12, 26, 32), "NO STUDENTS SHOWN FOR THIS CLASS");
    // The student count and the assignment count are both written as 0, and the names between them
    // are gone.
    EXPECT_EQ(h.file("CLASS01.DAT"), lines({"ALGEBRA I", " 0 ", " 0 "}));
}

TEST(Roster, ExamineOpensTheGradeSheetOrThePrintedSheet) {
    Harness h;
    h.put_file("CLASS01.DAT", kFive);
    auto r = h.run(kRoster + "e2<ret>");
    EXPECT_EQ(r.waiting_at, "grade sheet");
    // M goes straight to the main menu, where S stops at the examine menu.
    r = h.run(kRoster + "M");
    EXPECT_EQ(r.waiting_at, "main menu");
}

}  // namespace
}  // namespace scoreloom::classes
