// New class creation: from the keyboard and from another class, its refusals and the new file.
#include <gtest/gtest.h>

#include "record/class_record.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::classes {
namespace {

using platform::DiskOp;
using testing::class_file;
using testing::Harness;
using testing::lines;
using testing::numbered_names;
using testing::typed;
using ui::Role;
namespace code = platform::code;

// The classes differ on purpose in size: 2, 12 and 0 students. With three on file, the next new
// class takes number 4 and the file CLASS04.DAT.
void three_classes(Harness& h) {
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"}));
    h.put_file("CLASS02.DAT", class_file("BIOLOGY", numbered_names(12, "PUPIL ")));
    h.put_file("CLASS03.DAT", lines({"CHEMISTRY", " 0 "}));
}

TEST(NewClass, SubjectScreen) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 11");
    EXPECT_TRUE(r.in_field);
    // The number offered is one above the count of classes found at start-up.
    EXPECT_EQ(h.text(5, 35, 12), "CLASS NO.  4");
    EXPECT_EQ(h.attr(5, 35), h.role(Role::kEmphasis));
    EXPECT_EQ(h.text(12, 10, 17), "NAME OF SUBJECT: ");
    EXPECT_EQ(h.attr(12, 27), h.role(Role::kHighlight));
    // The label's 17 characters fill columns 10 to 26, so the highlighted field is 40 wide, from
    // 27 to 66, and column 67 is already normal.
    EXPECT_EQ(h.attr(12, 66), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(12, 67), h.role(Role::kNormal));
    EXPECT_EQ(h.screen().cursor_col(), 27);
    r = h.run(" 11GEOMETRY");
    // Typing must not take the highlight off the columns it fills.
    EXPECT_EQ(h.attr(12, 28), h.role(Role::kHighlight));
}

TEST(NewClass, FromTheKeyboard) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 11GEOMETRY<ret>1");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.text(2, 34, 14), "\xBA  GEOMETRY  \xBA");
    EXPECT_EQ(h.text(4, 18, 45), "ENTER NAME OF STUDENT OR PRESS RETURN TO QUIT");
    EXPECT_EQ(h.attr(4, 18), h.role(Role::kHighlight));
    EXPECT_EQ(h.text(5, 21, 39), "(MAXIMUM OF 25 CHARACTERS, 50 STUDENTS)");
    // The label fills columns 10 to 25 and the left bar stands at 26, so typing starts at 27. The
    // box is 26 wide, one more than the longest name.
    EXPECT_EQ(h.text(7, 10, 44), "STUDENT NO. 1:  \xBA" + std::string(26, ' ') + "\xBA");
    EXPECT_EQ(h.screen().cursor_col(), 27);

    // The second return in a row is an empty name, which ends the entry.
    r = h.run(" 11GEOMETRY<ret>1 EUCLID <ret>HYPATIA<ret><ret>");
    EXPECT_EQ(r.waiting_at, "new class");
    EXPECT_EQ(h.text(12, 25, 34), "CONFIRM ESTABLISHMENT OF NEW CLASS");
    EXPECT_EQ(h.text(2, 34, 14), "\xBA  GEOMETRY  \xBA");
    EXPECT_EQ(h.text(25, 15, 60),
              "PROCEED          DELETE NEW CLASS          SELECTION: " + std::string(6, ' '));
    EXPECT_EQ(h.attr(25, 15), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(25, 32), h.role(Role::kHighlight));
    // Up to the confirmation the class exists in memory only; P is what writes the file.
    EXPECT_FALSE(h.exists("CLASS04.DAT"));

    r = h.run(" 11GEOMETRY<ret>1 EUCLID <ret>HYPATIA<ret><ret>xp");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(10, 29, 25), "NEW CLASS NOW ESTABLISHED");
    EXPECT_EQ(h.text(14, 29, 18), "SUBJECT:  GEOMETRY");
    EXPECT_EQ(h.text(16, 29, 24), "NUMBER OF STUDENTS:   2 ");
    // Names are kept as typed, so the blanks around EUCLID reach the file. The closing 0 is the
    // assignment count.
    EXPECT_EQ(h.file("CLASS04.DAT"), lines({"GEOMETRY", " 2 ", " EUCLID ", "HYPATIA", " 0 "}));

    // The new class stays loaded: it is listed and saved as class 4.
    std::filesystem::remove(h.dir() / "CLASS04.DAT");
    r = h.run(" 11GEOMETRY<ret>1 EUCLID <ret>HYPATIA<ret><ret>p 7");
    EXPECT_EQ(h.text(2, 34, 14), "\xBA  GEOMETRY  \xBA");
    EXPECT_EQ(h.file("CLASS04.DAT"), lines({"GEOMETRY", " 2 ", " EUCLID ", "HYPATIA", " 0 "}));
}

TEST(NewClass, SeventeenNamesTakeTwoScreens) {
    Harness h;
    auto r = h.run(" 11MUSIC<ret>1" + typed(numbered_names(16)));
    EXPECT_TRUE(r.in_field);
    // A screen holds sixteen names on rows 7 to 22, so name n is on row 7 + (n - 1) % 16: number
    // 16 is on row 22 and number 17 starts over on row 7.
    EXPECT_EQ(h.text(7, 10, 16), "STUDENT NO. 17: ");
    // Row 8 held the second name, so a blank row shows that the first screen was cleared and not
    // just written over.
    EXPECT_EQ(h.trimmed_row(8), "");
    EXPECT_EQ(h.text(4, 18, 5), "ENTER");
    r = h.run(" 11MUSIC<ret>1" + typed(numbered_names(15)));
    EXPECT_EQ(h.text(22, 10, 16), "STUDENT NO. 16: ");
    EXPECT_EQ(h.text(21, 27, 10), "STUDENT 15");
    EXPECT_EQ(h.text(7, 10, 16), "STUDENT NO. 1:  ");
}

TEST(NewClass, FiftyNamesEndTheEntry) {
    Harness h;
    auto r = h.run(" 11MUSIC<ret>1" + typed(numbered_names(50)));
    EXPECT_EQ(r.waiting_at, "new class");
    // The fiftieth name ends the entry by itself, with no empty name after it. That is why the
    // next run can send P directly after the names.
    EXPECT_FALSE(r.in_field);
    EXPECT_EQ(h.text(12, 25, 34), "CONFIRM ESTABLISHMENT OF NEW CLASS");
    EXPECT_EQ(h.text(14, 18, 46), "CLASS CONTAINS MAXIMUM NUMBER OF STUDENTS (50)");
    h.run(" 11MUSIC<ret>1" + typed(numbered_names(50)) + "P");
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("MUSIC", numbered_names(50)));
}

TEST(NewClass, AnEmptySubjectIsNotValid) {
    struct Case {
        const char* key;
        const char* then;
    };
    // On this bar x goes to the main menu, while the bar below the class list beeps at x and
    // stays.
    for (const Case& c :
         {Case{"R", "main menu"}, Case{"s", "class selection"}, Case{"x", "main menu"}}) {
        Harness h;
        three_classes(h);
        auto r = h.run(" 11<ret>");
        EXPECT_EQ(r.waiting_at, "new class");
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.text(15, 30, 17), "NOT A VALID ENTRY");
        EXPECT_EQ(h.text(23, 18, 5), "RETRY");
        r = h.run(std::string(" 11<ret>") + c.key);
        if (std::string(c.key) == "R") {
            EXPECT_TRUE(r.in_field);
            EXPECT_EQ(h.trimmed_row(15), "");
            EXPECT_EQ(h.text(12, 10, 17), "NAME OF SUBJECT: ");
            // R only brings the empty field back, so a second bare return and x are needed to
            // reach the main menu that this case expects.
            r = h.run(" 11<ret>R<ret>x");
        }
        EXPECT_EQ(r.waiting_at, c.then) << c.key;
        // In every case no class is loaded.
        r = h.run(std::string(" 11<ret>") + c.key + (std::string(c.key) == "R" ? "<ret>x" : "") +
                  (std::string(c.then) == "main menu" ? "7" : "37"));
        // Item 7 is on the main menu, so the S case presses 3 first to get there from the class
        // selection menu.
        EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY") << c.key;
    }
}

TEST(NewClass, AWrongKeyOnTheSourceMenu) {
    Harness h;
    three_classes(h);
    // Class 1 is loaded first so that the runs below can show whether giving up the new class also
    // drops the one held before.
    auto r = h.run(" 121<ret>m11ART<ret>");
    EXPECT_EQ(h.text(15, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(17, 25, 31), "1. ENTER STUDENTS FROM KEYBOARD");
    EXPECT_EQ(h.text(19, 25, 33), "2. ENTER NAMES FROM ANOTHER CLASS");
    EXPECT_EQ(h.text(21, 25, 33), "3. ABORT PROCESS - RETURN TO MENU");
    EXPECT_EQ(h.text(24, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
    // The subject typed stays on view above the source menu.
    EXPECT_EQ(h.text(12, 27, 3), "ART");
    r = h.run(" 121<ret>m11ART<ret>9");
    EXPECT_EQ(h.beeps(), 1);
    // The menu's lower rule on row 24 goes while the retry bar is up, and R has to draw it again.
    EXPECT_EQ(h.trimmed_row(24), "");
    EXPECT_EQ(h.text(23, 18, 5), "RETRY");
    // R asks again; then S or M leave no class loaded, not even the one loaded before.
    r = h.run(" 121<ret>m11ART<ret>9r");
    EXPECT_EQ(h.text(24, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.trimmed_row(22), "");
    for (const char* leave : {"S3", "M"}) {
        // S stops at the class selection menu and needs 3 to reach the main menu, while M goes
        // there directly; 7 then asks for a save in both.
        r = h.run(std::string(" 121<ret>m11ART<ret>9") + leave + "7");
        EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY") << leave;
    }
    r = h.run(" 11ART<ret>3");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(NewClass, NoNamesCannotEstablishAClass) {
    Harness h;
    auto r = h.run(" 11ART<ret>1<ret>");
    EXPECT_EQ(h.text(12, 10, 61), "CANNOT ESTABLISH NEW CLASS WITHOUT ENTERING NAMES OF STUDENTS");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(23, 18, 5), "RETRY");
    // R returns to the entry of names and not to the subject: MONET is typed at once, and the file
    // still carries ART.
    r = h.run(" 11ART<ret>1<ret>rMONET<ret><ret>p");
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ART", {"MONET"}));
    r = h.run(" 11ART<ret>1<ret>s");
    EXPECT_EQ(r.waiting_at, "class selection");
}

TEST(NewClass, DeleteOnTheConfirmationWritesNothing) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 11ART<ret>1MONET<ret><ret>d7");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    EXPECT_FALSE(h.exists("CLASS04.DAT"));
    r = h.run(" 12");
    // Class 4 would be listed on row 8, so the blank row shows that the deleted class is not on
    // the list.
    EXPECT_EQ(h.trimmed_row(8), "");
}

TEST(NewClass, AnAbandonedClassLeavesNothingThatCouldBeSaved) {
    // Names typed, or copied from class 1, and then the class deleted on the confirmation bar:
    // the roster screen has no class to show, and no key there writes a file.
    for (const char* names : {"1A<ret><ret>D", "21<ret>D"}) {
        Harness h;
        // Class 1 has an assignment and a grade, so a record that still held any of it would have
        // something to damage the file with.
        const std::string first =
            lines({"ALGEBRA", " 1 ", "ADAMS", " 1 ", " 0 ", "Y", "D1", "HW", " 10 ", " 90 "});
        h.put_file("CLASS01.DAT", first);
        auto r = h.run(std::string(" 121<ret>m11X<ret>") + names + "42");
        EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY") << names;
        EXPECT_EQ(h.text(25, 20, 7), "SUBMENU");
        r = h.run(std::string(" 121<ret>m11X<ret>") + names + "42CE1<ret>YZ<ret>");
        EXPECT_EQ(h.file("CLASS01.DAT"), first) << names;
        // CLASS00.DAT is the name that a class number of 0 would give, and CLASS02.DAT is the slot
        // the deleted class was to take.
        EXPECT_FALSE(h.exists("CLASS00.DAT"));
        EXPECT_FALSE(h.exists("CLASS02.DAT"));
    }
}

TEST(NewClass, TheLimitOfSeventeenClasses) {
    Harness h;
    for (int k = 1; k <= 17; ++k) {
        h.put_file(record::class_file_name(k), class_file("S" + std::to_string(k), {"A"}));
    }
    // Class 3 is loaded before the attempt, so the next run can tell whether the refusal touched
    // the record.
    auto r = h.run(" 123<ret>m11");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(11, 32, 19), "LIMIT OF 17 CLASSES");
    EXPECT_EQ(h.text(13, 21, 40), "MAXIMUM NUMBER OF CLASSES ALREADY EXISTS");
    r = h.run(" 123<ret>m11 7");
    // The limit is checked before the loaded class is given up: S3 is still the class to save,
    // unlike after a creation that is begun and abandoned.
    EXPECT_EQ(h.text(2, 37, 8), "\xBA  S3  \xBA");
}

TEST(NewClass, CopiesTheRosterOfAnotherClass) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 11PHYSICS<ret>2");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.text(2, 14, 53), "\xBA  SELECT CLASS CONTAINING THE NAMES TO BE ENTERED  \xBA");
    EXPECT_EQ(h.text(6, 30, 12), " 2 . BIOLOGY");
    EXPECT_EQ(h.text(24, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.screen().cursor_col(), 51);
    // 4 is above the class count: refused and typed again.
    r = h.run(" 11PHYSICS<ret>24<ret>2<ret>");
    // The beep is for 4; the 2 typed after it is accepted in the same field, so nothing has to be
    // started again.
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.trimmed_row(2), "");
    EXPECT_EQ(h.text(12, 25, 34), "CONFIRM ESTABLISHMENT OF NEW CLASS");
    // The first 2 picks the second item of the source menu and the second 2 is the class number.
    r = h.run(" 11PHYSICS<ret>22<ret>P");
    // Only the names are taken over: the file has the new subject and the twelve pupils, and the
    // class they came from stays as it was.
    EXPECT_EQ(h.file("CLASS04.DAT"), class_file("PHYSICS", numbered_names(12, "PUPIL ")));
    EXPECT_EQ(h.file("CLASS02.DAT"), class_file("BIOLOGY", numbered_names(12, "PUPIL ")));
}

TEST(NewClass, CopyingFromAClassWithoutStudentsLoadsThatClass) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 11PHYSICS<ret>23<ret>");
    EXPECT_EQ(h.text(12, 26, 32), "NO STUDENTS SHOWN FOR THIS CLASS");
    EXPECT_EQ(h.text(23, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(25, 27, 25), "PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(h.attr(25, 27), h.role(Role::kHighlight));
    r = h.run(" 11PHYSICS<ret>23<ret>x37");
    // The source class has taken the place of PHYSICS in memory, under its own number, so 7 offers
    // CHEMISTRY and no fourth file appears.
    EXPECT_EQ(h.text(2, 34, 15), "\xBA  CHEMISTRY  \xBA");
    EXPECT_EQ(h.text(10, 15, 24), "NUMBER OF STUDENTS:  0  ");
    EXPECT_FALSE(h.exists("CLASS04.DAT"));
}

TEST(NewClass, ACopiedRosterThatEndsEarlyLeavesNoClassAndTouchesNoFile) {
    Harness h;
    three_classes(h);
    // The count promises three names and the file ends after one, so the copy fails part-way
    // through the roster.
    const std::string cut = lines({"BIOLOGY", " 3 ", "PUPIL 1"});
    h.put_file("CLASS02.DAT", cut);
    auto r = h.run(" 11PHYSICS<ret>22<ret>");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_EQ(h.attr(14, 22), h.role(Role::kAlarm));
    // R reads again and fails again; M leaves no class loaded and nothing written.
    r = h.run(" 11PHYSICS<ret>22<ret>RM7");
    // The first read and the one after R beep once each.
    EXPECT_EQ(h.beeps(), 2);
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    // After M there is no record for 7 to write, so the short roster cannot go back over its
    // source or into slot 4.
    EXPECT_EQ(h.file("CLASS02.DAT"), cut);
    EXPECT_FALSE(h.exists("CLASS04.DAT"));
}

TEST(NewClass, NeverWritesOverAFileInItsSlot) {
    Harness h;
    three_classes(h);
    const std::string other = class_file("SOMEONE ELSE'S CLASS", {"X"});
    // The file arrives only after start-up has counted three classes. Put there earlier, it would
    // be listed as class 4 and the new class would take slot 5.
    auto put_stray = [&](ui::App&) { h.put_file("CLASS04.DAT", other); };
    auto r = h.run(" 11ART<ret>1MONET<ret><ret>P", put_stray);
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_EQ(h.file("CLASS04.DAT"), other);
    // R leads to the class selection menu; the list is as before; nothing saves over the file.
    std::filesystem::remove(h.dir() / "CLASS04.DAT");
    r = h.run(" 11ART<ret>1MONET<ret><ret>PR2", put_stray);
    EXPECT_TRUE(r.in_field);
    // The failed class must not stay on the list either: row 8, where class 4 would be, is blank.
    EXPECT_EQ(h.trimmed_row(8), "");
    // The stray file has to go before the next run for the same reason: slot 4 must look free when
    // start-up counts the classes.
    std::filesystem::remove(h.dir() / "CLASS04.DAT");
    r = h.run(" 11ART<ret>1MONET<ret><ret>PM7", put_stray);
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    EXPECT_EQ(h.file("CLASS04.DAT"), other);
}

TEST(NewClass, AFullDiskLeavesNoHalfWrittenClass) {
    Harness h;
    three_classes(h);
    // The program writes this file itself when it is absent. With it in place, the failure set up
    // next falls on the write of the new class.
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    auto r = h.run(" 11ART<ret>1MONET<ret><ret>P");
    EXPECT_EQ(h.text(14, 35, 9), "DISK FULL");
    EXPECT_FALSE(h.exists("CLASS04.DAT"));
    // R saves the new class, now that there is room.
    Harness again;
    three_classes(again);
    again.put_file("PRINTOPT.PRF", " 0 \r\n");
    again.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    r = again.run(" 11ART<ret>1MONET<ret><ret>PR");
    // The retry ends on the save screen and not on the one that announces a new class, but the
    // file it writes is the same.
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(again.file("CLASS04.DAT"), class_file("ART", {"MONET"}));
}

}  // namespace
}  // namespace scoreloom::classes
