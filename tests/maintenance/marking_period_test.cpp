// Next marking period: its confirmation, the backup that must complete first, the class files
// set up for the new term, and what every failure leaves.
#include "maintenance/marking_period.hpp"

#include <gtest/gtest.h>

#include "maintenance_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/palette.hpp"

namespace scoreloom::maintenance {
namespace {

using fixtures::bytes_of;
using platform::DiskOp;
using testing::Harness;
using testing::lines;
using ui::Role;
using Names = std::vector<std::string>;
namespace code = platform::code;

// Two students whose names carry blanks, five graded assignments and a batch waiting for grades.
const std::string kGraded = lines({
    "  WORLD HISTORY ",
    " 2 ",
    "  ADAMS, JOHN",
    "BAKER, MARY   ",
    " 5 ",
    " 2 ",
    "N",
    "09/08/88",
    "ESSAY",
    " 10 ",
    "09/15/88",
    "QUIZ",
    " 5 ",
    "09/22/88",
    "MAP",
    " 5 ",
    "10/01/88",
    "TEST",
    " 20 ",
    "10/08/88",
    "PROJECT",
    " 30 ",
    " 85 ",
    " 90 ",
    "-1 ",
    " 0 ",
    " 77 ",
    " 92 ",
    " 78 ",
    " 100 ",
    " 64 ",
    " 81 ",
});
const std::string kGradedNew =
    lines({"  WORLD HISTORY ", " 2 ", "  ADAMS, JOHN", "BAKER, MARY   ", " 0 "});
// No students, and assignment lines that no reader takes.
const std::string kEmpty = lines({"STUDY HALL", " 0 ", " 1 ", " 1 ", "N", "X", "Y", " 5 "});
const std::string kEmptyNew = lines({"STUDY HALL", " 0 "});
// A class without assignments, whose last line has no line end.
const std::string kPlain = "ART\r\n 1 \r\nCURIE, MARIE\r\n 0 ";
const std::string kPlainNew = lines({"ART", " 1 ", "CURIE, MARIE", " 0 "});

const Names kFiles{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "PRINTOPT.PRF"};

void three_classes(Harness& h) {
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.put_file("CLASS01.DAT", kGraded);
    h.put_file("CLASS02.DAT", kEmpty);
    h.put_file("CLASS03.DAT", kPlain);
}

void expect_unchanged(const Harness& h) {
    EXPECT_EQ(h.file_names(), kFiles);
    EXPECT_EQ(h.file("CLASS01.DAT"), kGraded);
    EXPECT_EQ(h.file("CLASS02.DAT"), kEmpty);
    EXPECT_EQ(h.file("CLASS03.DAT"), kPlain);
}

void expect_set_up(const Harness& h) {
    EXPECT_EQ(h.file_names(), kFiles);
    EXPECT_EQ(h.file("CLASS01.DAT"), kGradedNew);
    EXPECT_EQ(h.file("CLASS02.DAT"), kEmptyNew);
    EXPECT_EQ(h.file("CLASS03.DAT"), kPlainNew);
}

// The old files, grades and all, on the backup drive.
void expect_backup(const Harness& h) {
    EXPECT_EQ(h.drive_file_names('A'), (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}));
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS01.DAT"), kGraded);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS02.DAT"), kEmpty);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS03.DAT"), kPlain);
}

const std::string kConfirm = " 82P";
const std::string kNextPeriod = " 82Pca<ret>";

TEST(NextMarkingPeriod, WarnsAndAsksForConfirmation) {
    Harness h;
    three_classes(h);
    h.use_drive('A');
    auto r = h.run(" 82");
    EXPECT_EQ(r.waiting_at, "next marking period");
    EXPECT_EQ(h.framed_title(), "NEXT MARKING PERIOD");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(6, 38, 7), "CAUTION");
    EXPECT_EQ(h.attr(6, 38), h.role(Role::kAlert));
    EXPECT_EQ(h.text(10, 20, 32), "THIS MODULE PERFORMS TWO TASKS: ");
    EXPECT_EQ(h.text(13, 15, 47), "- IT BACKS UP ALL YOUR CLASSES TO A SECOND DISK");
    EXPECT_EQ(h.text(15, 15, 47), "- IT ERASES ALL DATA ON THE CURRENT DISK EXCEPT");
    EXPECT_EQ(h.text(16, 17, 53), "THE NAME OF THE SUBJECT AND THE NAMES OF THE STUDENTS");
    EXPECT_EQ(h.text(21, 15, 54), "ABORT          PROCEED WITH SETUP          SELECTION: ");
    for (int col : {15, 30, 58})
        EXPECT_EQ(h.attr(21, col), h.role(Role::kHighlight)) << col;
    EXPECT_EQ(h.attr(21, 16), h.role(Role::kNormal));
    EXPECT_EQ(h.attr(21, 31), h.role(Role::kNormal));
    EXPECT_EQ(h.trimmed_row(20), "");
    EXPECT_TRUE(h.screen().cursor_shown());
    EXPECT_EQ(h.screen().cursor_col(), 69);

    // Any key but P goes back to the file maintenance menu and changes nothing.
    for (const char* key : {"a", "x", "<ret>", "<f1>"}) {
        SCOPED_TRACE(key);
        r = h.run(std::string(" 82") + key);
        EXPECT_EQ(r.waiting_at, "file maintenance");
        EXPECT_EQ(h.framed_title(), "FILE MAINTENANCE");
        expect_unchanged(h);
        EXPECT_TRUE(h.drive_file_names('A').empty());
    }
    // P, in either case, starts the backup.
    for (const char* key : {"P", "p"}) {
        r = h.run(std::string(" 82") + key);
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(h.framed_title(), "BACK UP ALL CLASS DATA FILES");
    }
}

TEST(NextMarkingPeriod, BacksUpThenKeepsOnlySubjectsAndRosters) {
    Harness h;
    three_classes(h);
    h.use_drive('A');
    // Class 1 is loaded first.
    auto r = h.run(" 121<ret>m" + kNextPeriod.substr(1));
    EXPECT_EQ(r.waiting_at, "marking period set-up");
    EXPECT_EQ(h.framed_title(), "NEXT MARKING PERIOD");
    EXPECT_EQ(h.text(12, 20, 44), "CLASSES ARE NOW READY FOR NEW MARKING PERIOD");
    EXPECT_EQ(h.attr(12, 20), h.role(Role::kEmphasis));
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    // No completion message of the backup came in between, and only the caution beeped.
    EXPECT_EQ(h.beeps(), 1);
    expect_set_up(h);
    expect_backup(h);

    // No class is loaded any more.
    r = h.run(" 121<ret>m" + kNextPeriod.substr(1) + " 7");
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");

    // A class set up loads with its roster and no assignments.
    r = h.run(" 121<ret>m7");
    EXPECT_EQ(h.text(10, 15, 23), "NUMBER OF STUDENTS:  2 ");
    EXPECT_EQ(h.text(13, 15, 26), "NUMBER OF ASSIGNMENTS:  0 ");
    EXPECT_EQ(h.file("CLASS01.DAT"), kGradedNew);
}

TEST(NextMarkingPeriod, ABackupThatDoesNotCompleteChangesNoClassFile) {
    struct Case {
        const char* what;
        std::string keys;
        std::function<void(Harness&)> set_up;
    };
    const std::vector<Case> cases{
        {"aborted at the ready prompt", kConfirm + "ca<esc>", [](Harness& h) { h.use_drive('A'); }},
        {"the same drive twice", kConfirm + "aAm", [](Harness& h) { h.use_drive('A'); }},
        {"no disk in the drive", kNextPeriod + "m", [](Harness&) {}},
        {"a write-protected disk", kNextPeriod + "m",
         [](Harness& h) { h.use_drive('A').refuse_writes(); }},
        {"a copy lost", kNextPeriod + "m",
         [](Harness& h) { h.use_drive('A').garble_writes("CLASS03.DAT"); }},
        {"a full disk at the space check", kNextPeriod + "m",
         [](Harness& h) { h.use_drive('A').fail(DiskOp::kWrite, 1, code::kDiskFull, "TESTFILE"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        c.set_up(h);
        auto r = h.run(c.keys);
        EXPECT_EQ(r.waiting_at, "main menu");
        expect_unchanged(h);
    }
}

TEST(NextMarkingPeriod, RetryAfterAFailedBackupStillSetsUpTheClasses) {
    Harness h;
    three_classes(h);
    testing::FaultyDisk& drive = h.use_drive('A');
    drive.fail(DiskOp::kCreate, 1, code::kDriveNotReady, "TESTFILE");
    auto r = h.run(kNextPeriod + "r");
    EXPECT_EQ(r.waiting_at, "backup");
    expect_unchanged(h);
    drive.fail(DiskOp::kCreate, 2, code::kDriveNotReady, "TESTFILE");
    r = h.run(kNextPeriod + "rca<ret>");
    EXPECT_EQ(r.waiting_at, "marking period set-up");
    expect_set_up(h);
    expect_backup(h);
}

// A task given up stays given up: a failure elsewhere later, retried, is a plain backup.
TEST(NextMarkingPeriod, ALaterRetryElsewhereIsOnlyABackup) {
    Harness h;
    three_classes(h);
    h.use_drive('A');
    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    // Given up at the ready prompt, then a roster revision fails to save.
    auto r = h.run(kConfirm + "ca<esc>" + "121<ret>m42e1<ret>c1<ret>y60<ret>rca<ret>");
    EXPECT_EQ(r.waiting_at, "backup");
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    expect_unchanged(h);
    expect_backup(h);
}

// The class files are read and their new contents written beside them before any takes the
// place of its class file: a failure on the way leaves every class with its grades, and the
// backup keeps all of them.
TEST(NextMarkingPeriod, AFailureWhileSettingUpLeavesEveryClassFileAsItWas) {
    struct Case {
        const char* what;
        DiskOp op;
        int nth;  // the start-up's class scan opens each class file and reads its first line
        int code;
        const char* name;
        int col;
        const char* message;
    };
    for (const Case& c : {
             Case{"a class file gone", DiskOp::kOpenRead, 2, code::kFileNotFound, "CLASS02.DAT", 23,
                  "INSUFFICIENT SPACE ON DESTINATION DISK"},
             Case{"a read that fails", DiskOp::kReadLine, 2, code::kDriveNotReady, "CLASS03.DAT",
                  22, "PROBLEM WITH DESTINATION DRIVE OR DISK"},
             Case{"a full disk", DiskOp::kWrite, 1, code::kDiskFull, "~CLASS03.DAT.SET", 23,
                  "INSUFFICIENT SPACE ON DESTINATION DISK"},
             Case{"a write-protected disk", DiskOp::kCreate, 1, code::kPermissionDenied,
                  "~CLASS02.DAT.SET", 22, "PROBLEM WITH DESTINATION DRIVE OR DISK"},
             Case{"a rename that fails", DiskOp::kRename, 1, code::kDriveNotReady,
                  "~CLASS01.DAT.SET", 22, "PROBLEM WITH DESTINATION DRIVE OR DISK"},
         }) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        h.use_drive('A');
        h.faults().fail(c.op, c.nth, c.code, c.name);
        auto r = h.run(kNextPeriod);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.beeps(), 2);
        EXPECT_EQ(h.text(14, c.col, 38), c.message);
        EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
        expect_unchanged(h);
        // Nothing is deleted on the destination at this stage.
        expect_backup(h);

        // M: the main menu, with no class loaded; R: the whole task again, backup first.
        h.faults().fail(c.op, c.nth, c.code, c.name);
        r = h.run(kNextPeriod + "m7");
        EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
        h.faults().fail(c.op, c.nth, c.code, c.name);
        r = h.run(kNextPeriod + "rca<ret>");
        EXPECT_EQ(r.waiting_at, "marking period set-up");
        expect_set_up(h);
        expect_backup(h);
    }
}

}  // namespace
}  // namespace scoreloom::maintenance
