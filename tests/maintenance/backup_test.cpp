// The file maintenance menu and the backup: drive questions, refusals, the copy and its checks,
// and every failure as the teacher sees it.
#include "maintenance/backup.hpp"

#include <gtest/gtest.h>

#include "maintenance_fixtures.hpp"
#include "platform/drives.hpp"
#include "support/harness.hpp"
#include "ui/app.hpp"
#include "ui/palette.hpp"

namespace scoreloom::maintenance {
namespace {

using fixtures::bytes_of;
using fixtures::kBackupToA;
using fixtures::kClass1;
using fixtures::kClass2;
using fixtures::kClass3;
using fixtures::put;
using fixtures::three_classes;
using platform::DiskOp;
using testing::Harness;
using ui::Role;
using Names = std::vector<std::string>;
namespace code = platform::code;

const Names kOriginals{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "PRINTOPT.PRF"};

void expect_originals(const Harness& h) {
    EXPECT_EQ(h.file_names(), kOriginals);
    EXPECT_EQ(h.file("CLASS01.DAT"), kClass1);
    EXPECT_EQ(h.file("CLASS02.DAT"), kClass2);
    EXPECT_EQ(h.file("CLASS03.DAT"), kClass3);
}

void expect_retry_or_menu_bar(const Harness& h) {
    EXPECT_EQ(h.text(22, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(23, 15, 5), "RETRY");
    EXPECT_EQ(h.text(23, 35, 4), "MENU");
    EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
}

// The failure screen of the backup: the message on row 14 and the bar, nothing between.
void expect_failure(const Harness& h, int col, const std::string& message) {
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(14, 1, 80),
              std::string(static_cast<std::size_t>(col - 1), ' ') + message +
                  std::string(static_cast<std::size_t>(81 - col) - message.size(), ' '));
    EXPECT_EQ(h.attr(14, col), h.role(Role::kAlert));
    for (int row = 15; row <= 21; ++row)
        EXPECT_EQ(h.trimmed_row(row), "") << row;
    expect_retry_or_menu_bar(h);
}

const std::string kNoSpace = "INSUFFICIENT SPACE ON DESTINATION DISK";
const std::string kProblem = "PROBLEM WITH DESTINATION DRIVE OR DISK";

TEST(FileMaintenanceMenu, ListsTheTasksAndTakesOnlyTheirNumbers) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 8");
    EXPECT_EQ(r.waiting_at, "file maintenance");
    EXPECT_EQ(h.framed_title(), "FILE MAINTENANCE");
    EXPECT_EQ(h.text(8, 29, 23), "1.  BACK UP ALL CLASSES");
    EXPECT_EQ(h.text(11, 29, 30), "2.  SET UP NEXT MARKING PERIOD");
    EXPECT_EQ(h.text(14, 29, 21), "3.  ERASE ALL CLASSES");
    EXPECT_EQ(h.text(17, 29, 8), "4.  MENU");
    EXPECT_EQ(h.text(25, 24, 36), "ENTER THE NUMBER OF YOUR SELECTION: ");

    // Any other key beeps and leaves the screen as it was.
    r = h.run(" 805<ret><f1>");
    EXPECT_EQ(r.waiting_at, "file maintenance");
    EXPECT_EQ(h.beeps(), 4);
    EXPECT_EQ(h.screen().cursor_col(), 60);
    EXPECT_EQ(h.text(8, 29, 23), "1.  BACK UP ALL CLASSES");

    r = h.run(" 84");
    EXPECT_EQ(r.waiting_at, "main menu");
    r = h.run(" 81");
    EXPECT_EQ(r.waiting_at, "backup");
}

TEST(FileMaintenanceMenu, WithNoClassesOnFileOnlySaysSo) {
    Harness h;
    auto r = h.run(" 8");
    EXPECT_EQ(r.waiting_at, "file maintenance");
    EXPECT_EQ(h.text(12, 32, 18), "NO CLASSES ON FILE");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    r = h.run(" 81");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(Backup, AsksForTwoDrivesAndEchoesThem) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 81");
    EXPECT_EQ(h.framed_title(), "BACK UP ALL CLASS DATA FILES");
    EXPECT_EQ(h.text(8, 15, 32), "SOURCE DRIVE (A, B, OR C):      ");
    EXPECT_TRUE(h.screen().cursor_shown());
    EXPECT_EQ(h.screen().cursor_col(), 47);

    // Only A, B and C in either case are taken.
    r = h.run(" 81xd1<f2> b");
    EXPECT_EQ(h.beeps(), 5);
    EXPECT_EQ(h.text(8, 47, 1), "b");
    EXPECT_EQ(h.attr(8, 47), h.role(Role::kEmphasis));
    EXPECT_EQ(h.text(10, 15, 32), "DESTINATION DRIVE (A, B, OR C): ");
    EXPECT_EQ(h.screen().cursor_col(), 47);

    // A and B ask for the disk, C does not; all three wait for Enter.
    struct Case {
        const char* keys;
        bool insert_disk;
    };
    for (const Case& c : {Case{" 81ca", true}, Case{" 81cB", true}, Case{" 81bc", false}}) {
        SCOPED_TRACE(c.keys);
        r = h.run(c.keys);
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(h.text(10, 47, 1), std::string(1, c.keys[4]));
        EXPECT_EQ(h.text(14, 30, 20),
                  c.insert_disk ? "INSERT DISK IN DRIVE" : std::string(20, ' '));
        EXPECT_EQ(h.text(15, 15, 51), "PRESS ENTER WHEN READY . . . ANY OTHER KEY TO ABORT");
        EXPECT_EQ(h.attr(15, 21), h.role(Role::kHighlight));
        EXPECT_EQ(h.attr(15, 26), h.role(Role::kNormal));
    }
}

TEST(Backup, CopiesEveryClassFileByteForByte) {
    Harness h;
    three_classes(h);
    h.use_drive('A');
    auto r = h.run(kBackupToA);
    EXPECT_EQ(r.waiting_at, "backup");
    EXPECT_EQ(h.beeps(), 0);
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    EXPECT_EQ(h.attr(12, 31), h.role(Role::kEmphasis));
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    // The copies, exactly as the originals, and no test file or temporary file left.
    EXPECT_EQ(h.drive_file_names('A'), (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}));
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS01.DAT"), kClass1);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS02.DAT"), kClass2);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS03.DAT"), kClass3);
    expect_originals(h);

    // Copies from an earlier backup are replaced; the pause leads to the main menu.
    put(h.drive_dir('A') / "CLASS02.DAT", "OLD COPY\r\n");
    r = h.run(kBackupToA + "x");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS02.DAT"), kClass2);
}

TEST(Backup, AnyKeyButEnterLeavesEveryDiskUntouched) {
    for (const char* key : {"<esc>", " ", "y", "<f1>"}) {
        SCOPED_TRACE(key);
        Harness h;
        three_classes(h);
        testing::FaultyDisk& drive = h.use_drive('A');
        auto r = h.run(std::string(" 81ca") + key);
        EXPECT_EQ(r.waiting_at, "main menu");
        EXPECT_EQ(h.beeps(), 0);
        EXPECT_TRUE(h.drive_file_names('A').empty());
        EXPECT_EQ(drive.count(DiskOp::kCreate), 0);
        EXPECT_EQ(h.faults().count(DiskOp::kReadFile), 0);
    }
}

TEST(Backup, RefusesTheSameDriveInEitherCase) {
    for (const char* drives : {"aA", "AA", "bb", "Cc"}) {
        SCOPED_TRACE(drives);
        Harness h;
        three_classes(h);
        h.use_drive('A');
        auto r = h.run(std::string(" 81") + drives);
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.text(14, 10, 66),
                  "SOURCE DRIVE AND DESTINATION DRIVE CANNOT BE THE SAME DRIVE . . . ");
        expect_retry_or_menu_bar(h);
        EXPECT_EQ(h.text(15, 15, 5), "     ");

        // R asks again from the start; any other key leads to the main menu.
        r = h.run(std::string(" 81") + drives + "r");
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(h.trimmed_row(14), "");
        EXPECT_EQ(h.text(8, 15, 32), "SOURCE DRIVE (A, B, OR C):      ");
        r = h.run(std::string(" 81") + drives + "<ret>");
        EXPECT_EQ(r.waiting_at, "main menu");
        EXPECT_TRUE(h.drive_file_names('A').empty());
        expect_originals(h);
    }
}

TEST(Backup, RefusesADestinationThatIsTheWorkingFolder) {
    Harness h;
    three_classes(h);
    testing::FaultyDisk& drive = h.use_drive('B', h.dir());
    auto r = h.run(" 81ab");
    EXPECT_EQ(r.waiting_at, "backup");
    EXPECT_EQ(h.text(14, 10, 66),
              "SOURCE DRIVE AND DESTINATION DRIVE CANNOT BE THE SAME DRIVE . . . ");
    r = h.run(" 81abm");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(drive.count(DiskOp::kCreate) + drive.count(DiskOp::kRemoveClassFiles), 0);
    expect_originals(h);

    // Named another way, through a link to it, it is still the working folder.
    Harness other;
    three_classes(other);
    const auto link = testing::make_temp_dir() / "classes";
    std::filesystem::create_directory_symlink(other.dir(), link);
    other.use_drive('A', link);
    r = other.run(" 81ba");
    EXPECT_EQ(r.waiting_at, "backup");
    EXPECT_EQ(other.text(14, 10, 12), "SOURCE DRIVE");
    expect_originals(other);
    std::filesystem::remove_all(link.parent_path());
}

TEST(Backup, ADriveWithNoDiskIsAProblemWithTheDrive) {
    struct Case {
        const char* what;
        std::function<void(Harness&)> set_up;
    };
    const std::vector<Case> cases{
        {"no setting", [](Harness&) {}},
        {"a folder that does not exist",
         [](Harness& h) { h.use_drive('A', h.dir() / "NO SUCH FOLDER"); }},
        {"a file, not a folder", [](Harness& h) { h.use_drive('A', h.dir() / "PRINTOPT.PRF"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        c.set_up(h);
        auto r = h.run(kBackupToA);
        EXPECT_EQ(r.waiting_at, "recovery");
        expect_failure(h, 22, kProblem);
        expect_originals(h);
        EXPECT_EQ(h.faults().count(DiskOp::kReadFile), 0);

        // R: the backup's first screen again.
        r = h.run(kBackupToA + "r");
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(h.framed_title(), "BACK UP ALL CLASS DATA FILES");
        r = h.run(kBackupToA + "m");
        EXPECT_EQ(r.waiting_at, "main menu");
    }
}

TEST(Backup, AWriteProtectedDiskFailsAtTheProbeBeforeAnyCopy) {
    Harness h;
    three_classes(h);
    testing::FaultyDisk& drive = h.use_drive('A');
    drive.refuse_writes();
    auto r = h.run(kBackupToA);
    EXPECT_EQ(r.waiting_at, "recovery");
    expect_failure(h, 22, kProblem);
    // The drive questions are still on the screen above the message: nothing was run.
    EXPECT_EQ(h.text(8, 15, 12), "SOURCE DRIVE");
    EXPECT_EQ(drive.count(DiskOp::kCreate), 1);
    EXPECT_EQ(h.faults().count(DiskOp::kReadFile), 0);
    EXPECT_TRUE(h.drive_file_names('A').empty());
    expect_originals(h);
}

// A destination that ends up without one of the copies: the verification finds it missing,
// every CLASS*.DAT on the destination is deleted, and nothing else is touched.
TEST(Backup, AMissingCopyDeletesEveryClassFileOnTheDestination) {
    struct Case {
        const char* what;
        std::function<void(Harness&, testing::FaultyDisk&)> set_up;
    };
    const std::vector<Case> cases{
        {"a copy that cannot be written",
         [](Harness&, testing::FaultyDisk& d) {
             d.fail(DiskOp::kCreate, 1, code::kDiskFull, "CLASS02.DAT");
         }},
        {"a disk that fills up during the second copy",
         [](Harness&, testing::FaultyDisk& d) {
             d.set_space_left(static_cast<long>(kClass1.size() + 5));
         }},
        {"a copy that reads back differently",
         [](Harness&, testing::FaultyDisk& d) { d.garble_writes("CLASS02.DAT"); }},
        {"an old copy where the new one cannot be written",
         [](Harness& h, testing::FaultyDisk& d) {
             put(h.drive_dir('A') / "CLASS02.DAT", "OLD COPY\r\n");
             d.fail(DiskOp::kWrite, 1, code::kDriveNotReady, "CLASS02.DAT");
         }},
        {"an original that cannot be read, over an old copy",
         [](Harness& h, testing::FaultyDisk&) {
             put(h.drive_dir('A') / "CLASS02.DAT", "OLD COPY\r\n");
             h.faults().fail(DiskOp::kReadFile, 1, code::kDriveNotReady, "CLASS02.DAT");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        testing::FaultyDisk& drive = h.use_drive('A');
        put(h.drive_dir('A') / "CLASSX.DAT", "LEFT FROM ELSEWHERE\r\n");
        put(h.drive_dir('A') / "NOTES.TXT", "NOT A CLASS\r\n");
        // A folder named like a class file is no copy: it stays, with what it holds.
        std::filesystem::create_directory(h.drive_dir('A') / "CLASSES.DAT");
        put(h.drive_dir('A') / "CLASSES.DAT" / "CLASS01.DAT", "INSIDE\r\n");
        c.set_up(h, drive);
        auto r = h.run(kBackupToA);
        EXPECT_EQ(r.waiting_at, "recovery");
        expect_failure(h, 23, kNoSpace);
        // The verification stopped at the second copy.
        EXPECT_EQ(drive.count(DiskOp::kOpenRead), 2);
        EXPECT_EQ(h.drive_file_names('A'), (Names{"CLASSES.DAT", "NOTES.TXT"}));
        EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASSES.DAT" / "CLASS01.DAT"), "INSIDE\r\n");
        expect_originals(h);
    }
}

TEST(Backup, ADiskExactlyFullAfterTheCopyFailsTheSpaceCheckAndKeepsTheCopies) {
    Harness h;
    three_classes(h);
    testing::FaultyDisk& drive = h.use_drive('A');
    drive.set_space_left(static_cast<long>(kClass1.size() + kClass2.size() + kClass3.size()));
    auto r = h.run(kBackupToA);
    EXPECT_EQ(r.waiting_at, "recovery");
    expect_failure(h, 23, kNoSpace);
    EXPECT_EQ(h.drive_file_names('A'), (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}));
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS03.DAT"), kClass3);
}

TEST(Backup, TheLoadedClassIsSavedToItsOwnFileAfterABackup) {
    // Class 2 is loaded; its file has LF line ends, so a save shows where it wrote.
    const std::string load_2 = " 122<ret>m";
    const std::string saved = testing::class_file("BIOLOGY", {"CURIE, MARIE"});
    for (bool drive_ready : {true, false}) {
        SCOPED_TRACE(drive_ready ? "after a backup" : "after a failed backup");
        Harness h;
        three_classes(h);
        h.use_drive('A');
        if (!drive_ready) h.use_drive('A').refuse_writes();
        auto r = h.run(load_2 + "81ca<ret>" + (drive_ready ? " " : "m") + "7");
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        EXPECT_EQ(h.file("CLASS02.DAT"), saved);
        EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS02.DAT"), drive_ready ? kClass2 : "(none)");
    }
}

// A failure under the general recovery outside the backup ends with the same bar, and R opens
// the backup's first screen; the loaded class and its slot stay as they were.
TEST(Backup, IsWhereRetryLeadsAfterAFailedSaveElsewhere) {
    const std::string revise = " 121<ret>m42e1<ret>c2<ret>y60<ret>";
    Harness h;
    three_classes(h);
    h.use_drive('A');
    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    auto r = h.run(revise);
    EXPECT_EQ(r.waiting_at, "recovery");
    expect_failure(h, 23, kNoSpace);
    EXPECT_EQ(h.file("CLASS01.DAT"), kClass1);

    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    r = h.run(revise + "r");
    EXPECT_EQ(r.waiting_at, "backup");
    EXPECT_EQ(h.framed_title(), "BACK UP ALL CLASS DATA FILES");
    EXPECT_EQ(h.text(8, 15, 32), "SOURCE DRIVE (A, B, OR C):      ");

    // A plain backup of the files as they are, then the revised class saves into its own file.
    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    r = h.run(revise + "rca<ret>");
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS01.DAT"), kClass1);
    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    r = h.run(revise + "rca<ret> 7");
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_NE(h.file("CLASS01.DAT").find("BAKER, MARY\r\n 2 \r\n 2 \r\nY"), std::string::npos);
    EXPECT_NE(h.file("CLASS01.DAT").find(" 85 \r\n 60 \r\n"), std::string::npos);
    EXPECT_EQ(h.file("CLASS02.DAT"), kClass2);
}

// After "BACKUP IS COMPLETE" no handler is armed until the main menu arms the general recovery
// again; as the first task of the next marking period the general recovery stays armed.
TEST(Backup, IsDisarmedOnlyWhenItEndsWithItsOwnMessage) {
    using ui::MaintenanceTask;
    for (MaintenanceTask task : {MaintenanceTask::kBackup, MaintenanceTask::kNextMarkingPeriod}) {
        SCOPED_TRACE(static_cast<int>(task));
        testing::Rig rig;
        ui::App& app = rig.app();
        rig.put_file("CLASS01.DAT", kClass1);
        app.directory.add("ALGEBRA I");
        const auto folder = testing::make_temp_dir();
        auto drive = platform::make_drive_disk(folder.string(), "", false);
        app.drives.disks[1] = drive.get();
        app.maintenance_task = task;
        rig.keys("cb<ret>");
        try {
            EXPECT_EQ(backup(app), ui::Dest::kMarkingPeriodSetup);
            EXPECT_EQ(task, MaintenanceTask::kNextMarkingPeriod);
            EXPECT_EQ(app.armed, ui::Handler::kGeneral);
        } catch (const testing::ScriptTerminal::ScriptEnded&) {
            // Waiting at the menu pause below the completion message.
            EXPECT_EQ(task, MaintenanceTask::kBackup);
            EXPECT_EQ(rig.text(12, 31, 18), "BACKUP IS COMPLETE");
            EXPECT_EQ(app.armed, ui::Handler::kNone);
        }
        EXPECT_EQ(fixtures::bytes_of(folder / "CLASS01.DAT"), kClass1);
        EXPECT_TRUE(app.backup_drive.empty());
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace scoreloom::maintenance
