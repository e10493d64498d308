// Class selection: the menu, the list and its retry bar, loading, and the loaded-class screen.
#include <gtest/gtest.h>

#include "record/class_record.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::classes {
namespace {

using testing::class_file;
using testing::Harness;
using testing::lines;
using ui::Role;

// Five classes on file; class 3 has grades.
void five_classes(Harness& h) {
    // The file's lines are the subject, the student count and the names, then the assignment count
    // and the assignments with their grades; the two counts tell the loader how many lines follow.
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"}));
    h.put_file("CLASS02.DAT", class_file("BIOLOGY", {"CURIE, MARIE"}));
    h.put_file("CLASS03.DAT", lines({"CHEMISTRY", " 2 ", "A", "B", " 1 ", " 0 ", "Y", "1/1", "LAB",
                                     " 5 ", " 90 ", "-1 "}));
    // The file ends right after a student count of 0, so a load that read on for an assignment
    // count would run past its end.
    h.put_file("CLASS04.DAT", lines({"DRAMA", " 0 "}));
    h.put_file("CLASS05.DAT", class_file("ENGLISH", {"E"}));
}

TEST(ClassSelectionMenu, OffersThreeChoices) {
    Harness h;
    // The blank gets past the opening screen and 1 picks class selection on the main menu; the
    // other key strings start the same way.
    auto r = h.run(" 1");
    EXPECT_EQ(r.waiting_at, "class selection");
    EXPECT_EQ(h.text(2, 28, 26), "\xBA  CLASS SELECTION MENU  \xBA");
    EXPECT_EQ(h.text(9, 31, 19), "1. CREATE NEW CLASS");
    EXPECT_EQ(h.text(11, 31, 15), "2. SELECT CLASS");
    EXPECT_EQ(h.text(13, 31, 17), "3. RETURN TO MENU");
    EXPECT_EQ(h.text(25, 24, 36), "ENTER THE NUMBER OF YOUR SELECTION: ");
    // A run replays its keys from the start, and beeps() counts that run alone: a, 0, 4 and F1 are
    // refused with one beep apiece, then 3 leaves the menu.
    r = h.run(" 1a04<f1>3");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(h.beeps(), 4);
}

TEST(ClassSelection, WithNoClassesOnFile) {
    Harness h;
    auto r = h.run(" 12");
    EXPECT_EQ(r.waiting_at, "class list");
    EXPECT_EQ(h.text(12, 32, 18), "NO CLASSES ON FILE");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    // The key leads straight to the main menu, not back to the class selection menu.
    r = h.run(" 12x");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(ClassSelection, LoadsTheChosenClassAndConfirmsIt) {
    Harness h;
    five_classes(h);
    auto r = h.run(" 123<ret>");
    // The loaded-class screen still waits under the name "class list", so only its text shows that
    // the load went through.
    EXPECT_EQ(r.waiting_at, "class list");
    EXPECT_EQ(h.text(10, 29, 28), "CLASS NOW LOADED INTO MEMORY");
    EXPECT_EQ(h.text(14, 29, 19), "SUBJECT:  CHEMISTRY");
    // The label "SUBJECT:  " takes columns 29 to 38, so the emphasis has to begin exactly at 39,
    // with the name.
    EXPECT_EQ(h.attr(14, 39), h.role(Role::kEmphasis));
    EXPECT_EQ(h.attr(14, 38), h.role(Role::kNormal));
    EXPECT_EQ(h.text(16, 29, 26), "NUMBER OF STUDENTS:     2 ");
    EXPECT_EQ(h.text(18, 29, 26), "NUMBER OF ASSIGNMENTS:  1 ");
    // Both counts end in the same column: the text starts at 29 and the digit is its 25th
    // character, which gives 53.
    EXPECT_EQ(h.text(16, 53, 1), "2");
    EXPECT_EQ(h.text(23, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(25, 21, 6), "ROSTER");
    EXPECT_EQ(h.text(25, 58, 11), "SELECTION: ");
    // Keys other than R and M beep; the saved class is the loaded one.
    r = h.run(" 123<ret>xQm7");
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.beeps(), 2);
    EXPECT_EQ(h.text(10, 15, 24), "NUMBER OF STUDENTS:  2  ");
    // Loading and saving is a round trip: the file comes back byte for byte, the -1 in its last
    // line included.
    EXPECT_EQ(h.file("CLASS03.DAT"), lines({"CHEMISTRY", " 2 ", "A", "B", " 1 ", " 0 ", "Y", "1/1",
                                            "LAB", " 5 ", " 90 ", "-1 "}));
}

TEST(ClassSelection, AClassWithoutStudentsLoadsEmpty) {
    Harness h;
    five_classes(h);
    auto r = h.run(" 124<ret>");
    EXPECT_EQ(r.waiting_at, "class list");
    EXPECT_EQ(h.text(14, 29, 15), "SUBJECT:  DRAMA");
    EXPECT_EQ(h.text(16, 29, 26), "NUMBER OF STUDENTS:     0 ");
    // DRAMA's file has no assignment count, and the load still has to show 0 here.
    EXPECT_EQ(h.text(18, 29, 26), "NUMBER OF ASSIGNMENTS:  0 ");
    EXPECT_EQ(h.trimmed_row(12), "");
}

TEST(ClassSelection, ANumberAboveTheCountIsRefusedByTheField) {
    Harness h;
    five_classes(h);
    // The file count limits the field: with five classes, 6 is turned down before any file is
    // opened, and the retry bar does not appear.
    auto r = h.run(" 126<ret>");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(25, 60, 2), "  ");
    // The prompt starts at column 25 and is 35 characters long, so the emptied field has its
    // cursor back at 60.
    EXPECT_EQ(h.screen().cursor_col(), 60);
}

TEST(ClassSelection, RetryBarAfterNoChoice) {
    // A bare return and 0 both count as no choice. They pass the field and bring up the retry bar,
    // unlike a number that is too high.
    for (const char* none : {"<ret>", "0<ret>"}) {
        Harness h;
        five_classes(h);
        auto r = h.run(std::string(" 12") + none);
        SCOPED_TRACE(none);
        EXPECT_EQ(r.waiting_at, "class list");
        EXPECT_EQ(h.beeps(), 1);
        // The rule moves up to row 22 to make room for the bar on row 23; after R it is back on
        // row 23 and row 22 is blank.
        EXPECT_EQ(h.text(22, 1, 80), std::string(80, '\xCD'));
        EXPECT_EQ(h.text(23, 18, 5), "RETRY");
        EXPECT_EQ(h.trimmed_row(24), "");
        EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
        EXPECT_EQ(h.text(5, 30, 14), " 1 . ALGEBRA I");
        // R asks again below the list, which stays.
        r = h.run(std::string(" 12") + none + "r");
        EXPECT_TRUE(r.in_field);
        EXPECT_EQ(h.trimmed_row(22), "");
        EXPECT_EQ(h.text(23, 1, 80), std::string(80, '\xCD'));
        EXPECT_EQ(h.text(25, 25, 35), "ENTER NUMBER OF CLASS TO RETRIEVE: ");
        // Class k is listed on row 4 + k, so class 5 is on row 9.
        EXPECT_EQ(h.text(9, 30, 12), " 5 . ENGLISH");
        r = h.run(std::string(" 12") + none + "xS");
        EXPECT_EQ(r.waiting_at, "class selection");
        // One beep is for the missing choice and one for x, which the bar refuses without leaving;
        // S is then taken in upper case.
        EXPECT_EQ(h.beeps(), 2);
        r = h.run(std::string(" 12") + none + "m");
        EXPECT_EQ(r.waiting_at, "main menu");
    }
}

TEST(ClassSelection, LeavingTheListKeepsTheLoadedClass) {
    Harness h;
    five_classes(h);
    // Class 2 loaded, then the list left with S and with M: class 2 is still what item 7 saves.
    auto r = h.run(
        " 122<ret>m12<ret>s3"
        "12<ret>m7");
    EXPECT_EQ(r.waiting_at, "save data");
    // The keys load class 2, go back to the list for a bare return and S, take 3 to the main menu,
    // then do the same again with M before 7. Neither way out may clear or replace the record.
    EXPECT_EQ(h.text(2, 34, 13), "\xBA  BIOLOGY  \xBA");
    EXPECT_EQ(h.file("CLASS02.DAT"), class_file("BIOLOGY", {"CURIE, MARIE"}));
}

TEST(ClassSelection, AMissingClassFileIsRetriedOrGivenUp) {
    Harness h;
    five_classes(h);
    // Class 5's file goes away after start-up has listed it.
    auto run_without_5 = [&](const char* keys) {
        // The previous run removed this file. Unless it is put back, start-up lists four classes
        // and the field refuses 5 before any load is tried.
        h.put_file("CLASS05.DAT", class_file("ENGLISH", {"E"}));
        return h.run(keys, [&](ui::App&) { std::filesystem::remove(h.dir() / "CLASS05.DAT"); });
    };
    auto r = run_without_5(" 125<ret>");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(12, 30, 23), "PROBLEM WITH DISK DRIVE");
    EXPECT_EQ(h.attr(12, 30), h.role(Role::kAlarm));
    EXPECT_EQ(h.text(23, 15, 5), "RETRY");
    // R tries again, again and again while the file is missing.
    r = run_without_5(" 125<ret>rRr");
    // The first failure beeps once and the three retries once each, in either letter case, which
    // makes 4.
    EXPECT_EQ(h.beeps(), 4);
    EXPECT_EQ(h.text(12, 30, 23), "PROBLEM WITH DISK DRIVE");
    // M leaves no class loaded, not even the one loaded before.
    r = run_without_5(" 121<ret>m125<ret>m7");
    EXPECT_EQ(r.waiting_at, "save data");
    // This differs from leaving the list without a number: once a load has been tried and failed,
    // class 1 is gone from memory too.
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
}

// A class loaded after another (one refused part-way, or one read whole) holds nothing of it:
// the positions beyond its own students and assignments are as a fresh load leaves them.
TEST(ClassSelection, AClassLoadedAfterAnotherHoldsNothingOfIt) {
    struct Case {
        const char* what;
        // The last of the nine grades. With "1.5" the load is refused only after the names,
        // assignments and eight grades before it have been read, which leaves the most behind to
        // clear.
        const char* last_grade;
        bool refused;
    };
    for (const Case& c :
         {Case{"refused at its last grade", "1.5", true}, Case{"read whole", " 33 ", false}}) {
        SCOPED_TRACE(c.what);
        Harness h;
        // Three students and three assignments, all of them graded.
        h.put_file(
            "CLASS01.DAT",
            lines({"ZOOLOGY", " 3 ",  "X1",   "X2",   "X3",   " 3 ",  " 1 ",  "N",         "Z1",
                   "ZA",      " 7 ",  "Z2",   "ZB",   " 8 ",  "Z3",   "ZC",   " 9 ",       " 11 ",
                   " 12 ",    " 13 ", " 21 ", " 22 ", " 23 ", " 31 ", " 32 ", c.last_grade}));
        h.put_file("CLASS02.DAT", lines({"BIOLOGY", " 1 ", "CURIE, MARIE", " 1 ", " 0 ", "Y", "1/1",
                                         "LAB", " 5 ", " 90 "}));
        const std::string first = " 121<ret>";
        // R reads the same bad line again, so the refused case is still at the recovery bar
        // afterwards.
        auto r = h.run(c.refused ? first + "r" : first);
        if (c.refused) {
            EXPECT_EQ(r.waiting_at, "recovery");
            EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        } else {
            EXPECT_EQ(h.text(10, 29, 28), "CLASS NOW LOADED INTO MEMORY");
        }

        // Class 2 is loaded, gets an assignment left without grades and a new student, and is
        // saved with them.
        const std::string biology = first + "m" + "122<ret>";
        r = h.run(biology);
        EXPECT_EQ(h.text(14, 29, 17), "SUBJECT:  BIOLOGY");
        EXPECT_EQ(h.text(16, 29, 26), "NUMBER OF STUDENTS:     1 ");
        EXPECT_EQ(h.text(18, 29, 26), "NUMBER OF ASSIGNMENTS:  1 ");
        // From the main menu, 2 takes the assignment 2/2, QUIZ, 10, and 5 takes the student
        // DARWIN, whose list a bare return ends before P confirms.
        r = h.run(biology + "m" + "22/2<ret>QUIZ<ret>10<ret><ret>m" + "5DARWIN<ret><ret>p");
        EXPECT_EQ(h.text(12, 22, 39), "NEW STUDENTS ARE NOW INCLUDED IN ROSTER");
        // DARWIN and QUIZ take the second positions, where ZOOLOGY held 12, 21 and 22. The lines
        // after 90 must read 0, -1 and -1, so a leftover grade would show up here.
        EXPECT_EQ(h.file("CLASS02.DAT"),
                  lines({"BIOLOGY", " 2 ", "CURIE, MARIE", "DARWIN", " 2 ", " 1 ", "N", "1/1",
                         "LAB", " 5 ", "2/2", "QUIZ", " 10 ", " 90 ", " 0 ", "-1 ", "-1 "}));
        EXPECT_EQ(h.file("CLASS01.DAT").substr(0, 9), "ZOOLOGY\r\n");
    }
}

TEST(ClassSelection, RosterChoiceOpensTheRoster) {
    Harness h;
    five_classes(h);
    auto r = h.run(" 121<ret>r");
    EXPECT_EQ(r.waiting_at, "roster");
    EXPECT_EQ(h.text(5, 5, 15), " 1. ADAMS, JOHN");
    EXPECT_EQ(h.text(6, 5, 15), " 2. BAKER, MARY");
}

}  // namespace
}  // namespace scoreloom::classes
