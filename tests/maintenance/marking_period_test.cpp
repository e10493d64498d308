// Next marking period: its confirmation, the backup that must complete first, the class files
// set up for the new term, and what every failure leaves.
#include "maintenance/marking_period.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "maintenance_fixtures.hpp"
#include "platform/drives.hpp"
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
         [](Harness& h) {
             h.use_drive('A').garble_writes(platform::staged_copy_name("CLASS03.DAT"));
         }},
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
// place of its class file: a failure on the way, until the set-up is marked committed, leaves
// every class with its grades, and the backup keeps all of them.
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
             Case{"the mark of the commit not written", DiskOp::kCreate, 1, code::kDiskFull,
                  "~PERIOD.SET", 23, "INSUFFICIENT SPACE ON DESTINATION DISK"},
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

// The journal of the working folder's calls while the next marking period is set up, on a twin
// of the three classes.
std::vector<std::string> set_up_journal() {
    Harness twin;
    three_classes(twin);
    twin.use_drive('A');
    twin.run(kNextPeriod);
    EXPECT_EQ(twin.text(12, 20, 44), "CLASSES ARE NOW READY FOR NEW MARKING PERIOD");
    return twin.calls().journal();
}

std::string put_in_place(int slot) {
    const std::string name = "CLASS0" + std::to_string(slot) + ".DAT";
    return "rename ~" + name + ".SET " + name;
}

void expect_no_temporary_files(const Harness& h) {
    for (const std::string& name : h.file_names())
        EXPECT_NE(name.front(), '~') << name;
}

// Once every class's new content is staged and the set-up marked committed, a failure (of any
// rename, of the folder's flush after it, of taking the mark away) is finished, not undone: R
// finishes the set-up without a second backup, which would copy the classes set up already over
// the older backup; any other key finishes it too and goes to the main menu. The drive keeps
// the older backup, grades and all, byte for byte.
TEST(NextMarkingPeriod, AFailureOnceCommittedIsFinishedAndNeverBackedUpAgain) {
    using Call = testing::FaultyCalls::Call;
    const std::vector<std::string> journal = set_up_journal();
    const std::vector<fixtures::Moment> moments = fixtures::moments_of(journal);
    // The flush of the folder right after a journal entry, as the nth such flush.
    const auto flush_after = [&](const std::string& entry) {
        const std::size_t i = fixtures::index_of(journal, entry);
        const bool found = i + 1 < journal.size() && journal[i + 1] == "fsync .";
        EXPECT_TRUE(found) << entry;
        return found ? moments[i + 1].occurrence : -1;  // -1: no such flush, none fails
    };
    struct Case {
        std::string what;
        std::function<void(Harness&)> fault;
        int col;
        const char* message;
    };
    std::vector<Case> cases;
    for (int slot = 1; slot <= 3; ++slot) {
        const std::string staged = "~CLASS0" + std::to_string(slot) + ".DAT.SET";
        cases.push_back({"the rename of " + staged,
                         [staged](Harness& h) {
                             h.faults().fail(DiskOp::kRename, 1, code::kDriveNotReady, staged);
                         },
                         22, "PROBLEM WITH DESTINATION DRIVE OR DISK"});
        const int nth = flush_after(put_in_place(slot));
        cases.push_back({"the folder's flush after " + staged,
                         [nth](Harness& h) { h.calls().fail(Call::kFsync, nth, EIO, "."); }, 22,
                         "PROBLEM WITH DESTINATION DRIVE OR DISK"});
    }
    cases.push_back({"taking the mark away",
                     [](Harness& h) {
                         h.faults().fail(DiskOp::kRemove, 1, code::kPermissionDenied,
                                         "~PERIOD.SET");
                     },
                     22, "PROBLEM WITH DESTINATION DRIVE OR DISK"});
    const int last = flush_after("unlink ~PERIOD.SET");
    cases.push_back({"the folder's flush after the mark is taken away",
                     [last](Harness& h) { h.calls().fail(Call::kFsync, last, EIO, "."); }, 22,
                     "PROBLEM WITH DESTINATION DRIVE OR DISK"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        testing::FaultyDisk& drive = h.use_drive('A');
        c.fault(h);
        auto r = h.run(kNextPeriod);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(14, c.col, 38), c.message);
        EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
        expect_backup(h);
        const int copies_made = drive.count(DiskOp::kCreate);

        // R: the set-up is finished, with its own screen; no backup is made again.
        Harness retry;
        three_classes(retry);
        testing::FaultyDisk& retry_drive = retry.use_drive('A');
        c.fault(retry);
        r = retry.run(kNextPeriod + "r");
        EXPECT_EQ(r.waiting_at, "marking period set-up");
        EXPECT_EQ(retry.framed_title(), "NEXT MARKING PERIOD");
        EXPECT_EQ(retry.text(12, 20, 44), "CLASSES ARE NOW READY FOR NEW MARKING PERIOD");
        EXPECT_EQ(retry_drive.count(DiskOp::kCreate), copies_made);
        expect_set_up(retry);
        expect_backup(retry);
        r = retry.run(" 7");
        EXPECT_EQ(retry.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");

        // M: finished as well, and the main menu.
        Harness menu;
        three_classes(menu);
        menu.use_drive('A');
        c.fault(menu);
        r = menu.run(kNextPeriod + "m");
        EXPECT_EQ(r.waiting_at, "main menu");
        expect_set_up(menu);
        expect_backup(menu);
    }
}

// When the set-up cannot be finished at all (the folder has become read-only), leaving the
// recovery ends the program with its report rather than going on with half the classes set up;
// the staged files stay, and the next start finishes the set-up before anything else.
TEST(NextMarkingPeriod, ASetUpThatCannotBeFinishedWaitsForTheNextStart) {
    Harness h;
    three_classes(h);
    h.use_drive('A');
    h.faults().fail(DiskOp::kRename, 0, code::kPermissionDenied, "~CLASS02.DAT.SET");
    auto r = h.run(kNextPeriod + "m");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.outcome.kind, app::Outcome::Kind::kFatal);
    EXPECT_NE(r.outcome.report.find("~CLASS02.DAT.SET"), std::string::npos) << r.outcome.report;
    EXPECT_EQ(h.file("CLASS01.DAT"), kGradedNew);
    EXPECT_EQ(h.file("CLASS02.DAT"), kEmpty);
    EXPECT_EQ(h.file("CLASS03.DAT"), kPlain);
    EXPECT_EQ(h.file("~CLASS02.DAT.SET"), kEmptyNew);
    EXPECT_EQ(h.file("~CLASS03.DAT.SET"), kPlainNew);
    EXPECT_TRUE(h.exists("~PERIOD.SET"));

    // Still read-only at the next start: the report again, and nothing lost.
    r = h.run(" 12");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.outcome.kind, app::Outcome::Kind::kFatal);
    EXPECT_NE(r.outcome.report.find("~CLASS02.DAT.SET"), std::string::npos) << r.outcome.report;
    EXPECT_EQ(h.file("~CLASS02.DAT.SET"), kEmptyNew);

    h.faults().heal();
    r = h.run(" 12");
    EXPECT_EQ(r.waiting_at, "class list");
    EXPECT_EQ(h.text(7, 30, 13), " 3 . ART     ");
    expect_set_up(h);
    expect_backup(h);
}

// The set-up killed at any moment (a forked run ended with SIGKILL just before each of its file
// calls): until the mark of the commit has its name, the next start leaves every class with its
// grades and deletes what was staged; from then on the next start finishes the set-up before
// anything else. The drive keeps the older backup whole either way.
TEST(NextMarkingPeriod, AKilledSetUpIsUndoneBeforeItsCommitAndFinishedAfter) {
    const std::vector<std::string> journal = set_up_journal();
    const std::size_t commit = fixtures::index_of(journal, "rename ~~PERIOD.SET.NEW ~PERIOD.SET");
    ASSERT_LT(commit, journal.size());
    // Every class's new content is staged before the mark is written.
    for (int slot = 1; slot <= 3; ++slot) {
        const std::string staged = "~CLASS0" + std::to_string(slot) + ".DAT.SET";
        EXPECT_LT(fixtures::index_of(journal, "rename ~" + staged + ".NEW " + staged), commit);
        EXPECT_GT(fixtures::index_of(journal, put_in_place(slot)), commit);
    }
    for (const fixtures::Moment& m : fixtures::moments_of(journal)) {
        SCOPED_TRACE("killed before " + m.entry + " #" + std::to_string(m.occurrence));
        Harness h;
        three_classes(h);
        h.use_drive('A');
        ASSERT_TRUE(fixtures::killed_at(h, h.calls(), m, kNextPeriod));
        expect_backup(h);

        auto r = h.run(" 12");
        EXPECT_EQ(r.waiting_at, "class list");
        EXPECT_EQ(h.text(5, 30, 22), " 1 .   WORLD HISTORY  ");
        EXPECT_EQ(h.text(7, 30, 9), " 3 . ART ");
        if (m.index <= commit) {
            expect_unchanged(h);
        } else {
            expect_set_up(h);
        }
        expect_no_temporary_files(h);
        expect_backup(h);
    }
}

// A mark that does not read as the number of classes staged is reported at start-up, like any
// damaged file of the folder, and nothing is renamed or deleted.
TEST(NextMarkingPeriod, ADamagedMarkStopsTheStartWithItsReport) {
    for (const std::string& mark : {std::string(), std::string("X\r\n"), std::string(" 18 \r\n")}) {
        SCOPED_TRACE(mark);
        Harness h;
        three_classes(h);
        h.put_file("~CLASS01.DAT.SET", kGradedNew);
        h.put_file("~PERIOD.SET", mark);
        auto r = h.run(" 12");
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.outcome.kind, app::Outcome::Kind::kFatal);
        EXPECT_NE(r.outcome.report.find("~PERIOD.SET"), std::string::npos) << r.outcome.report;
        EXPECT_EQ(h.file("CLASS01.DAT"), kGraded);
        EXPECT_EQ(h.file("~CLASS01.DAT.SET"), kGradedNew);
    }
}

}  // namespace
}  // namespace scoreloom::maintenance
