// The subject list: renaming a subject through TEMPFILE.DAT and deleting a class on file.
#include <gtest/gtest.h>

#include "record/class_record.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::examine {
namespace {

using platform::DiskOp;
using testing::class_file;
using testing::Harness;
using testing::lines;
using ui::Role;
namespace code = platform::code;

// Drives the subject list by typed key strings and checks the screen, the waiting point and the
// files left on disk. The helpers build classes of one pupil each, so a file can be recognised by
// the number in its subject after it is renamed or moved. Many tests type a longer string in a
// second run, to see first the state at a stop and then what follows. Going on to item 7 shows
// which class is still in memory, because it saves the loaded class into the file of its slot.
std::string subject_file(int k) {
    return class_file("SUBJECT " + std::to_string(k), {"PUPIL " + std::to_string(k)});
}

// SUBJECT k goes into slot k. With PRINTOPT.PRF that makes five files, the number later tests
// compare with to see that nothing was added or lost.
void four_classes(Harness& h) {
    for (int k = 1; k <= 4; ++k)
        h.put_file(record::class_file_name(k), subject_file(k));
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
}

// The string brings its own leading space and ends with m at the main menu. Keys that follow
// therefore start with 44, while tests without a loaded class type " 44".
std::string load(int k) {
    return " 12" + std::to_string(k) + "<ret>m";
}
// One new assignment, typed and not saved.
const std::string kUnsavedAssignment = "209/01/88<ret>HOMEWORK<ret>10<ret><ret>m";

TEST(SubjectList, ListsTheClassesOnFile) {
    Harness h;
    four_classes(h);
    auto r = h.run(" 44");
    EXPECT_EQ(r.waiting_at, "subject list");
    EXPECT_EQ(h.framed_title(), "DIRECTORY OF CLASSES");
    // Subject k stands on row k + 4, so the fourth is on row 8 and the first on row 5.
    EXPECT_EQ(h.text(8, 30, 14), " 4 . SUBJECT 4");
    EXPECT_EQ(h.text(23, 15, 11), "CHANGE DATA");
    EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
    r = h.run(" 44x");
    EXPECT_EQ(h.beeps(), 1);
    // The prompt starts at column 29 and is 22 wide, so the cursor waits at 51. The refused x must
    // leave it there.
    EXPECT_EQ(h.screen().cursor_col(), 51);
    r = h.run(" 44xs");
    EXPECT_EQ(r.waiting_at, "examine menu");
    r = h.run(" 44M");
    EXPECT_EQ(r.waiting_at, "main menu");

    Harness none;
    r = none.run(" 44");
    EXPECT_EQ(none.text(12, 32, 18), "NO CLASSES ON FILE");
    r = none.run(" 44 ");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(SubjectList, InvalidSubjectNumbersLeadToTheRetryBar) {
    // Besides the empty entry there are both neighbours of the range 1 to 4, a digit followed by a
    // letter, and a zero of two digits.
    for (const char* typed : {"", "0", "5", "1A", "00"}) {
        Harness h;
        four_classes(h);
        auto r = h.run(std::string(" 44c") + typed + "<ret>");
        SCOPED_TRACE(typed);
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.text(23, 18, 5), "RETRY");
        EXPECT_EQ(h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
        r = h.run(std::string(" 44c") + typed + "<ret>xr");
        // One beep is for the bad number and one for x, which the retry bar does not take. The r
        // then opens the number field again.
        EXPECT_EQ(h.beeps(), 2);
        EXPECT_TRUE(r.in_field);
        EXPECT_EQ(h.text(25, 28, 25), "ENTER NUMBER OF SUBJECT: ");
        r = h.run(std::string(" 44c") + typed + "<ret>r2<ret>");
        EXPECT_EQ(h.framed_title(), "REVISE OR DELETE SUBJECT");
        EXPECT_EQ(h.text(10, 11, 34), "CURRENT NAME OF SUBJECT: SUBJECT 2");
        // The label takes 25 columns from 11 on, so column 36 is the first letter of the name.
        EXPECT_EQ(h.attr(10, 36), h.role(Role::kEmphasis));
    }
}

TEST(SubjectList, RenamingAnotherClassKeepsTheUnsavedWorkOfTheLoadedOne) {
    Harness h;
    four_classes(h);
    // In kUnsavedAssignment the first 2 picks assignment entry and the date is 09/01/88. The empty
    // date after weight 10 ends the batch, and m returns to the main menu, where 44 opens the
    // list.
    auto r = h.run(load(1) + kUnsavedAssignment + "44c3<ret>yGEOMETRY<ret>");
    EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    EXPECT_EQ(h.text(23, 17, 17), "EXAMINE SUBJECTS ");
    EXPECT_EQ(h.file("CLASS03.DAT"), class_file("GEOMETRY", {"PUPIL 3"}));
    EXPECT_FALSE(h.exists("TEMPFILE.DAT"));
    r = h.run(load(1) + kUnsavedAssignment + "44c3<ret>yGEOMETRY<ret>E");
    EXPECT_EQ(h.text(7, 30, 13), " 3 . GEOMETRY");
    r = h.run(load(1) + kUnsavedAssignment + "44c3<ret>yGEOMETRY<ret>m7");
    EXPECT_EQ(h.text(13, 15, 27), "NUMBER OF ASSIGNMENTS:  1  ");
    // After the subject come one student and the name, one assignment, one still waiting for
    // grades, and the flag N. The closing 0 is the grade not yet entered.
    EXPECT_EQ(h.file("CLASS01.DAT"), lines({"SUBJECT 1", " 1 ", "PUPIL 1", " 1 ", " 1 ", "N",
                                            "09/01/88", "HOMEWORK", " 10 ", " 0 "}));
    EXPECT_FALSE(h.exists("TEMPFILE.DAT"));
}

TEST(SubjectList, RenamingTheLoadedClassRereadsIt) {
    Harness h;
    four_classes(h);
    // Here the renamed class is the loaded one. It is read again from its file, so the typed
    // assignment is expected to be gone: the count is 0 and item 7 writes only the new name.
    auto r = h.run(load(2) + kUnsavedAssignment + "44c2<ret>YART<ret>m7");
    EXPECT_EQ(h.framed_title(), "ART");
    EXPECT_EQ(h.text(13, 15, 27), "NUMBER OF ASSIGNMENTS:  0  ");
    EXPECT_EQ(h.file("CLASS02.DAT"), class_file("ART", {"PUPIL 2"}));
}

TEST(SubjectList, RenamingWithNoClassLoadedLeavesNoneLoaded) {
    Harness h;
    four_classes(h);
    // Class 4 has to be read to be renamed, but it must not stay behind as the loaded class, so
    // item 7 has nothing to save.
    auto r = h.run(" 44c4<ret>yART<ret>m7");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    EXPECT_EQ(h.file("CLASS04.DAT"), class_file("ART", {"PUPIL 4"}));
}

TEST(SubjectList, AnEmptyNewNameTouchesNothing) {
    Harness h;
    four_classes(h);
    auto r = h.run(" 44c1<ret>y<ret>");
    EXPECT_EQ(h.text(19, 30, 17), "NOT A VALID ENTRY");
    EXPECT_EQ(h.beeps(), 1);
    r = h.run(" 44c1<ret>y<ret>r");
    EXPECT_TRUE(r.in_field);
    EXPECT_EQ(h.text(16, 11, 27), "ENTER NEW NAME OF SUBJECT: ");
    // The prompt fills columns 11 to 37, so the highlight at column 77 is the fortieth column
    // after it.
    EXPECT_EQ(h.attr(16, 77), h.role(Role::kHighlight));
    EXPECT_EQ(h.trimmed_row(19), "");
    r = h.run(" 44c1<ret>y<ret>s4");
    EXPECT_EQ(h.text(5, 30, 14), " 1 . SUBJECT 1");
    EXPECT_EQ(h.file("CLASS01.DAT"), subject_file(1));
    // Four classes and PRINTOPT.PRF: no TEMPFILE.DAT may be left over from the refused name.
    EXPECT_EQ(h.file_names().size(), 5u);
}

TEST(SubjectList, DeletingRenumbersTheFilesAbove) {
    Harness h;
    four_classes(h);
    // The n declines the new name and Y answers the question about deleting. The warning still has
    // to be passed with p before a file is touched.
    auto r = h.run(load(4) + "44c2<ret>nY");
    EXPECT_EQ(h.text(13, 16, 51), "DELETING CLASS WILL ERASE ALL RECORDS FOR THE CLASS");
    EXPECT_EQ(h.text(17, 15, 57), "ABORT          PROCEED WITH DELETION          SELECTION: ");
    EXPECT_EQ(h.screen().cursor_col(), 72);
    r = h.run(load(4) + "44c2<ret>nyp");
    EXPECT_EQ(h.text(23, 17, 17), "EXAMINE SUBJECTS ");
    EXPECT_EQ(h.file("CLASS01.DAT"), subject_file(1));
    // Closing the gap at 2 moves CLASS03.DAT to 02 and CLASS04.DAT to 03, so the highest number
    // disappears.
    EXPECT_EQ(h.file("CLASS02.DAT"), subject_file(3));
    EXPECT_EQ(h.file("CLASS03.DAT"), subject_file(4));
    EXPECT_FALSE(h.exists("CLASS04.DAT"));
    // These rows hold only if the run starts from the four files as put, not from the three left
    // by the run before.
    r = h.run(load(4) + "44c2<ret>nype");
    EXPECT_EQ(h.text(6, 30, 14), " 2 . SUBJECT 3");
    EXPECT_EQ(h.text(7, 30, 14), " 3 . SUBJECT 4");
    EXPECT_EQ(h.trimmed_row(8), "");
    // The loaded class moved down with its file: item 7 writes CLASS03.DAT.
    four_classes(h);
    std::filesystem::remove(h.dir() / "CLASS04.DAT");
    h.put_file("CLASS04.DAT", subject_file(4));
    r = h.run(load(4) + kUnsavedAssignment + "44c2<ret>nypm7");
    EXPECT_EQ(h.framed_title(), "SUBJECT 4");
    EXPECT_EQ(h.file("CLASS03.DAT"), lines({"SUBJECT 4", " 1 ", "PUPIL 4", " 1 ", " 1 ", "N",
                                            "09/01/88", "HOMEWORK", " 10 ", " 0 "}));
    EXPECT_FALSE(h.exists("CLASS04.DAT"));
}

TEST(SubjectList, DeletingTheLoadedClassEmptiesTheRecord) {
    Harness h;
    four_classes(h);
    // Slot 2 now holds SUBJECT 3. If the deleted class stayed loaded as slot 2, item 7 would write
    // over that file.
    auto r = h.run(load(2) + "44c2<ret>nypm7");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
}

TEST(SubjectList, DeletingTheOnlySubject) {
    Harness h;
    h.put_file("CLASS01.DAT", subject_file(1));
    auto r = h.run(" 44c1<ret>nyPe");
    EXPECT_EQ(h.text(12, 32, 18), "NO CLASSES ON FILE");
    // The test puts no PRINTOPT.PRF itself, yet that file is expected at the end, and it must be
    // the only one.
    EXPECT_EQ(h.file_names(), std::vector<std::string>{"PRINTOPT.PRF"});
}

TEST(SubjectList, AbandonedDeletionsChangeNothing) {
    // The three ways out are n at the delete question, a at the warning bar, and return at the
    // same bar, which must not count as consent.
    for (const char* keys : {"n", "ya", "y<ret>"}) {
        Harness h;
        four_classes(h);
        auto r = h.run(std::string(" 44c2<ret>n") + keys);
        EXPECT_EQ(r.waiting_at, "examine menu") << keys;
        EXPECT_EQ(h.file_names().size(), 5u);
        EXPECT_EQ(h.file("CLASS02.DAT"), subject_file(2));
    }
}

TEST(SubjectList, ARenameThatFailsHalfWayNeverSavesOverAnotherClass) {
    Harness h;
    four_classes(h);
    // Deleting subject 1 with class 4 loaded: the second of three renames fails.
    h.faults().fail(DiskOp::kRename, 2, code::kDriveNotReady);
    auto r = h.run(load(4) + kUnsavedAssignment + "44c1<ret>nyp");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
    r = h.run("M7");
    // Nothing moved yet for class 4: it is still slot 4 and saves into its own file.
    Harness again;
    four_classes(again);
    again.faults().fail(DiskOp::kRename, 2, code::kDriveNotReady);
    r = again.run(load(4) + kUnsavedAssignment + "44c1<ret>nypM7");
    EXPECT_EQ(again.framed_title(), "SUBJECT 4");
    // The renames run upwards: 2 to 1 succeeds, 3 to 2 fails, 4 to 3 is not reached. That leaves a
    // gap at 2, with SUBJECT 3 and SUBJECT 4 where they were. If the loaded slot had been lowered
    // to 3 beforehand, item 7 would have replaced SUBJECT 3.
    EXPECT_EQ(again.file("CLASS01.DAT"), subject_file(2));
    EXPECT_FALSE(again.exists("CLASS02.DAT"));
    EXPECT_EQ(again.file("CLASS03.DAT"), subject_file(3));
    EXPECT_EQ(again.file("CLASS04.DAT"), lines({"SUBJECT 4", " 1 ", "PUPIL 4", " 1 ", " 1 ", "N",
                                                "09/01/88", "HOMEWORK", " 10 ", " 0 "}));
}

TEST(SubjectList, AFailedRenameRestoresTheLoadedClassAndTheOldName) {
    // The save of class 3 under its new name fails: its file and name stay, class 1 comes back
    // with its unsaved work.
    for (const char* after : {"", "M7", "M44"}) {
        Harness h;
        four_classes(h);
        // The first write puts class 1 into TEMPFILE.DAT, so the second is the one that saves
        // class 3.
        h.faults().fail(DiskOp::kWrite, 2, code::kDriveNotReady);
        auto r = h.run(load(1) + kUnsavedAssignment + "44c3<ret>yGEOMETRY<ret>" + after);
        EXPECT_FALSE(h.exists("TEMPFILE.DAT")) << after;
        EXPECT_EQ(h.file("CLASS03.DAT"), subject_file(3));
        if (std::string(after).empty()) {
            EXPECT_EQ(r.waiting_at, "recovery");
            EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        } else if (std::string(after) == "M7") {
            EXPECT_EQ(h.framed_title(), "SUBJECT 1");
            EXPECT_EQ(h.text(13, 15, 27), "NUMBER OF ASSIGNMENTS:  1  ");
        } else {
            EXPECT_EQ(r.waiting_at, "subject list");
            EXPECT_EQ(h.text(7, 30, 14), " 3 . SUBJECT 3");
        }
    }
}

TEST(SubjectList, EveryFailureOfARenameKeepsTheLoadedClass) {
    struct Case {
        const char* what;
        int loaded;
        DiskOp op;
        int nth;
        const char* name;
        const char* new_subject_file;  // what CLASS03.DAT holds afterwards
    };
    // The expected name follows from the order of a rename: set the loaded class aside, save the
    // subject, read the other back, remove TEMPFILE.DAT. Failures after the save leave GEOMETRY on
    // file, while those up to it leave SUBJECT 3.
    const Case cases[] = {
        {"setting the loaded class aside", 1, DiskOp::kWrite, 1, "TEMPFILE.DAT", nullptr},
        {"reading it back", 1, DiskOp::kOpenRead, 1, "TEMPFILE.DAT", "GEOMETRY"},
        {"removing TEMPFILE.DAT", 1, DiskOp::kRemove, 0, "TEMPFILE.DAT", "GEOMETRY"},
        {"saving the loaded class under its new name", 3, DiskOp::kWrite, 1, "CLASS03.DAT",
         nullptr},
    };
    for (const Case& c : cases) {
        Harness h;
        four_classes(h);
        h.faults().fail(c.op, c.nth, code::kDriveNotReady, c.name);
        auto r = h.run(load(c.loaded) + kUnsavedAssignment + "44c3<ret>yGEOMETRY<ret>");
        SCOPED_TRACE(c.what);
        ASSERT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        EXPECT_EQ(h.file("CLASS03.DAT"), c.new_subject_file
                                             ? class_file(c.new_subject_file, {"PUPIL 3"})
                                             : subject_file(3));

        Harness again;
        four_classes(again);
        again.faults().fail(c.op, c.nth, code::kDriveNotReady, c.name);
        // In the last case item 7 writes CLASS03.DAT a second time. The fault is set for the first
        // write, so this save goes through.
        again.run(load(c.loaded) + kUnsavedAssignment + "44c3<ret>yGEOMETRY<ret>M7");
        // The class loaded before is still loaded in its slot, its unsaved work included.
        EXPECT_EQ(again.framed_title(), "SUBJECT " + std::to_string(c.loaded));
        EXPECT_EQ(again.text(13, 15, 27), "NUMBER OF ASSIGNMENTS:  1  ");
        EXPECT_EQ(again.file(record::class_file_name(c.loaded)),
                  lines({"SUBJECT " + std::to_string(c.loaded), " 1 ",
                         "PUPIL " + std::to_string(c.loaded), " 1 ", " 1 ", "N", "09/01/88",
                         "HOMEWORK", " 10 ", " 0 "}));
    }
}

}  // namespace
}  // namespace scoreloom::examine
