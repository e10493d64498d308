// Adding students to the loaded class: numbering, the full class, excused grades and the save.
#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace scoreloom::classes {
namespace {

using testing::class_file;
using testing::Harness;
using testing::lines;
using testing::numbered_names;
using testing::typed;
using ui::Role;

// Loads class 1 and chooses item 5.
const std::string kAdd = " 121<ret>m5";

// Drives the add-students screen by scripted keys and compares the screen and the class file with
// what is expected. Most tests put a class file in the folder, load it with kAdd, type names and
// then answer the confirmation: P saves the enlarged class, D drops the new names. Each run starts
// the program again but finds the files an earlier run in the same test has saved.
TEST(AddStudents, WithNoClassLoaded) {
    Harness h;
    auto r = h.run(" 5");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    r = h.run(" 5x");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(AddStudents, NumbersTheNewStudentsAfterTheOldOnes) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", numbered_names(12)));
    auto r = h.run(kAdd);
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.text(2, 34, 15), "\xBA  ALGEBRA I  \xBA");
    EXPECT_EQ(h.text(7, 10, 17), "STUDENT NO. 13: \xBA");
    // The label and the left edge of the field take 17 columns from column 10, so typing starts at
    // column 27.
    EXPECT_EQ(h.screen().cursor_col(), 27);
}

TEST(AddStudents, ConfirmedNamesAreExcusedFromEveryAssignmentAndSaved) {
    Harness h;
    h.put_file("CLASS01.DAT",
               lines({"ALGEBRA I", " 2 ",  "ADAMS", "BAKER", " 3 ",  " 0 ", "Y",  "D1",
                      "A1",        " 10 ", "D2",    "A2",    " 20 ", "D3",  "A3", " 30 ",
                      " 81 ",      " 82 ", " 83 ",  " 91 ",  "-1 ",  " 93 "}));
    // The last <ret> enters an empty name, which ends the entry and brings up the confirmation.
    auto r = h.run(kAdd + "CURIE<ret>DARWIN<ret><ret>");
    EXPECT_EQ(h.text(12, 26, 32), "CONFIRM ADDITION OF NEW STUDENTS");
    EXPECT_EQ(h.text(25, 15, 63),
              "PROCEED          DELETE NEW STUDENTS          SELECTION: " + std::string(6, ' '));
    EXPECT_EQ(h.attr(25, 32), h.role(Role::kHighlight));
    // The z is refused with a beep and the question stays open. The lower-case p is then taken as
    // P.
    r = h.run(kAdd + "CURIE<ret>DARWIN<ret><ret>zp");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(12, 22, 39), "NEW STUDENTS ARE NOW INCLUDED IN ROSTER");
    EXPECT_EQ(h.trimmed_row(13), "");
    EXPECT_EQ(h.text(25, 21, 6), "ROSTER");
    // The count goes from 2 to 4 and the new names follow the old. Two students times three
    // assignments add six grades of -1 at the end, while the old grades, BAKER's -1 among them,
    // stay as they were.
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 4 ",  "ADAMS", "BAKER", "CURIE", "DARWIN", " 3 ",  " 0 ",
                     "Y",         "D1",   "A1",    " 10 ",  "D2",    "A2",     " 20 ", "D3",
                     "A3",        " 30 ", " 81 ",  " 82 ",  " 83 ",  " 91 ",   "-1 ",  " 93 ",
                     "-1 ",       "-1 ",  "-1 ",   "-1 ",   "-1 ",   "-1 "}));
    // Any key but R leads to the main menu, without a beep.
    r = h.run(kAdd + "CURIE<ret>DARWIN<ret><ret>px");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(h.beeps(), 0);
}

TEST(AddStudents, DeleteDropsTheTypedNames) {
    Harness h;
    const std::string before = class_file("ALGEBRA I", {"ADAMS"});
    h.put_file("CLASS01.DAT", before);
    // After d the program is back at the main menu without a pause, so the 7 opens the save
    // screen. That screen shows the count in memory, still 1.
    auto r = h.run(kAdd + "CURIE<ret><ret>d7");
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.text(10, 15, 24), "NUMBER OF STUDENTS:  1  ");
    EXPECT_EQ(h.file("CLASS01.DAT"), before);
}

TEST(AddStudents, NoNewNames) {
    Harness h;
    h.put_file("CLASS01.DAT", lines({"DRAMA", " 0 "}));
    auto r = h.run(kAdd + "<ret>");
    EXPECT_EQ(h.text(13, 26, 31), "NO NEW STUDENTS ADDED TO ROSTER");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    r = h.run(kAdd + "<ret> 7");
    EXPECT_EQ(h.text(2, 36, 11), "\xBA  DRAMA  \xBA");
}

TEST(AddStudents, TheFiftiethStudentEndsTheEntry) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", numbered_names(45)));
    // 45 students and 5 new names reach the limit of 50, so the entry closes without an empty name
    // to end it.
    auto r = h.run(kAdd + typed(numbered_names(5, "NEW ")));
    EXPECT_FALSE(r.in_field);
    EXPECT_EQ(h.text(14, 17, 50), "CLASS NOW CONTAINS MAXIMUM NUMBER OF STUDENTS (50)");
    EXPECT_EQ(h.text(12, 26, 32), "CONFIRM ADDITION OF NEW STUDENTS");
    h.run(kAdd + typed(numbered_names(5, "NEW ")) + "P");
    std::vector<std::string> all = numbered_names(45);
    for (const auto& n : numbered_names(5, "NEW "))
        all.push_back(n);
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ALGEBRA I", all));
}

TEST(AddStudents, AFullClassAsksForNoName) {
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", numbered_names(50)));
    auto r = h.run(kAdd);
    // With no room left, the screen goes straight to its closing messages: no field opens and no
    // confirmation is asked, so one key returns to the menu.
    EXPECT_FALSE(r.in_field);
    EXPECT_EQ(h.text(14, 17, 50), "CLASS NOW CONTAINS MAXIMUM NUMBER OF STUDENTS (50)");
    EXPECT_EQ(h.text(13, 26, 31), "NO NEW STUDENTS ADDED TO ROSTER");
    r = h.run(kAdd + "x");
    EXPECT_EQ(r.waiting_at, "main menu");
}

}  // namespace
}  // namespace scoreloom::classes
