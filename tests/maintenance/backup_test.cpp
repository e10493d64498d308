// The file maintenance menu and the backup: drive questions, refusals, the copy and its checks,
// and every failure as the teacher sees it.
#include "maintenance/backup.hpp"

#include <gtest/gtest.h>

#include "maintenance_fixtures.hpp"
#include "platform/drives.hpp"
#include "record/class_file.hpp"
#include "support/harness.hpp"
#include "ui/app.hpp"
#include "ui/palette.hpp"

namespace scoreloom::maintenance {
namespace {

using fixtures::bytes_of;
using fixtures::index_of;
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

// A copy is written on the drive under this name, and takes its own once every copy is there.
std::string staged(const std::string& name) {
    return platform::staged_copy_name(name);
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
        {"a copy that cannot be written, staged nor in place of its older copy",
         [](Harness&, testing::FaultyDisk& d) {
             d.fail(DiskOp::kCreate, 1, code::kDiskFull, staged("CLASS02.DAT"));
             d.fail(DiskOp::kCreate, 1, code::kDiskFull, "CLASS02.DAT");
         }},
        {"a disk that fills up during the second copy",
         [](Harness&, testing::FaultyDisk& d) {
             d.set_space_left(static_cast<long>(kClass1.size() + 5));
         }},
        {"a copy that reads back differently",
         [](Harness&, testing::FaultyDisk& d) { d.garble_writes(staged("CLASS02.DAT")); }},
        {"an old copy where the new one cannot be written",
         [](Harness& h, testing::FaultyDisk& d) {
             put(h.drive_dir('A') / "CLASS02.DAT", "OLD COPY\r\n");
             d.fail(DiskOp::kWrite, 1, code::kDriveNotReady, staged("CLASS02.DAT"));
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
        // An older backup's first class: none of the copies of a backup that fails takes its
        // name, so that the verification still finds CLASS01.DAT and stops at CLASS02.DAT.
        put(h.drive_dir('A') / "CLASS01.DAT", "OLD COPY\r\n");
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

// A drive that holds the older backup and has room for the new one only file by file, as a
// teacher's disk often does: each copy then takes the place of its older copy in turn, and the
// backup is complete.
TEST(Backup, ADriveWithoutRoomForTwoBackupsTakesTheNewOneFileByFile) {
    Harness h;
    std::vector<std::string> students;
    for (int j = 1; j <= 30; ++j)
        students.push_back("STUDENT NUMBER " + std::to_string(j));
    const std::string classes[] = {testing::class_file("ALGEBRA", students),
                                   testing::class_file("BIOLOGY", students),
                                   testing::class_file("CHEMISTRY", students)};
    testing::FaultyDisk& drive = h.use_drive('A');
    for (int i = 0; i < 3; ++i) {
        const std::string name = "CLASS0" + std::to_string(i + 1) + ".DAT";
        h.put_file(name, classes[i]);
        put(h.drive_dir('A') / name, std::string(classes[i].size(), 'X'));  // the older backup
    }
    // Room for one more copy and the test file, not for three.
    drive.set_space_left(static_cast<long>(classes[2].size() + 60));
    auto r = h.run(kBackupToA);
    EXPECT_EQ(r.waiting_at, "backup");
    EXPECT_EQ(h.beeps(), 0);
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    EXPECT_EQ(h.drive_file_names('A'), (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}));
    for (int i = 0; i < 3; ++i) {
        const std::string name = "CLASS0" + std::to_string(i + 1) + ".DAT";
        EXPECT_EQ(bytes_of(h.drive_dir('A') / name), classes[i]) << name;
        EXPECT_EQ(h.file(name), classes[i]) << name;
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

// An older backup of the same three classes, as they were before their last changes.
const std::string kOld1 = testing::class_file("ALGEBRA I", {"ADAMS, JOHN"});
const std::string kOld2 = testing::class_file("BIOLOGY", {});
const std::string kOld3 = testing::class_file("CHEMISTRY", {"CURIE, MARIE", "DALTON, JOHN"});

void older_backup_on(const Harness& h, char letter) {
    put(h.drive_dir(letter) / "CLASS01.DAT", kOld1);
    put(h.drive_dir(letter) / "CLASS02.DAT", kOld2);
    put(h.drive_dir(letter) / "CLASS03.DAT", kOld3);
}

void expect_new_backup(const Harness& h) {
    EXPECT_EQ(h.drive_file_names('A'), (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}));
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS01.DAT"), kClass1);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS02.DAT"), kClass2);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS03.DAT"), kClass3);
}

// A backup killed at any moment (the machine switched off, the program killed) leaves on the
// drive one backup under the class files' names: the older one until the copies take their
// names, the new one after, and while they take them (renames one right after the other,
// nothing written in between) each name holds one copy or the other, never part of one. The
// next backup removes what the killed one left and is exactly the classes on file.
TEST(Backup, AKillLeavesOneWholeBackupOnTheDriveAndTheNextBackupTidiesUp) {
    std::vector<std::string> journal;  // what a complete backup does on the drive
    {
        Harness twin;
        three_classes(twin);
        twin.use_drive('A');
        older_backup_on(twin, 'A');
        twin.run(kBackupToA);
        ASSERT_EQ(twin.text(12, 31, 18), "BACKUP IS COMPLETE");
        journal = twin.drive_calls('A').journal();
    }
    const std::size_t first = index_of(journal, "rename " + staged("CLASS01.DAT") + " CLASS01.DAT");
    const std::size_t last = index_of(journal, "rename " + staged("CLASS03.DAT") + " CLASS03.DAT");
    ASSERT_LT(last, journal.size());
    ASSERT_EQ(last - first, 2u);
    EXPECT_EQ(journal[first + 1], "rename " + staged("CLASS02.DAT") + " CLASS02.DAT");

    const std::vector<std::string> olds{kOld1, kOld2, kOld3};
    const std::vector<std::string> news{kClass1, kClass2, kClass3};
    for (const fixtures::Moment& m : fixtures::moments_of(journal)) {
        SCOPED_TRACE("killed before " + m.entry + " #" + std::to_string(m.occurrence));
        Harness h;
        three_classes(h);
        h.use_drive('A');
        older_backup_on(h, 'A');
        ASSERT_TRUE(fixtures::killed_at(h, h.drive_calls('A'), m, kBackupToA));
        for (std::size_t i = 0; i < olds.size(); ++i) {
            const std::string got =
                bytes_of(h.drive_dir('A') / ("CLASS0" + std::to_string(i + 1) + ".DAT"));
            if (m.index <= first) {
                EXPECT_EQ(got, olds[i]) << i + 1;
            } else if (m.index > last) {
                EXPECT_EQ(got, news[i]) << i + 1;
            } else {
                EXPECT_TRUE(got == olds[i] || got == news[i]) << i + 1 << ": " << got;
            }
        }
        expect_originals(h);

        auto r = h.run(kBackupToA);
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
        expect_new_backup(h);
    }
}

// A backup is exactly the classes on file: an older backup's class that is gone, and any other
// file of the CLASS*.DAT pattern, leave the drive (a link goes, not what it points to; a folder
// stays, with what it holds), and so do the temporary files a killed backup left there.
TEST(Backup, IsExactlyTheClassesOnFile) {
    Harness h;
    three_classes(h);
    testing::FaultyDisk& drive = h.use_drive('A');
    const auto a = h.drive_dir('A');
    older_backup_on(h, 'A');
    put(a / "CLASS04.DAT", testing::class_file("DRAMA", {"BOOTH, EDWIN"}));
    put(a / "CLASS05.DAT", testing::class_file("ETHICS", {}));
    put(a / "CLASSX.DAT", "LEFT FROM ELSEWHERE\r\n");
    put(a / "NOTES.TXT", "NOT A CLASS\r\n");
    std::filesystem::create_directory(a / "CLASS07.DAT");
    put(a / "CLASS07.DAT" / "CLASS01.DAT", "INSIDE\r\n");
    const auto outside = testing::make_temp_dir();
    put(outside / "KEEP.DAT", "OUTSIDE\r\n");
    std::filesystem::create_symlink(outside / "KEEP.DAT", a / "CLASS06.DAT");
    // What a backup killed while copying leaves.
    put(a / staged("CLASS02.DAT"), "HALF A C");
    put(a / ("~" + staged("CLASS03.DAT") + ".NEW"), "HALF");
    put(a / "~TESTFILE.NEW", "");

    auto r = h.run(kBackupToA);
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    EXPECT_EQ(h.drive_file_names('A'),
              (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "CLASS07.DAT", "NOTES.TXT"}));
    EXPECT_EQ(bytes_of(a / "CLASS01.DAT"), kClass1);
    EXPECT_EQ(bytes_of(a / "CLASS02.DAT"), kClass2);
    EXPECT_EQ(bytes_of(a / "CLASS03.DAT"), kClass3);
    EXPECT_EQ(bytes_of(a / "CLASS07.DAT" / "CLASS01.DAT"), "INSIDE\r\n");
    EXPECT_EQ(bytes_of(a / "NOTES.TXT"), "NOT A CLASS\r\n");
    EXPECT_EQ(bytes_of(outside / "KEEP.DAT"), "OUTSIDE\r\n");
    expect_originals(h);
    std::filesystem::remove_all(outside);

    // A space check that fails after a complete copy keeps the copies: exactly the new backup.
    put(a / "CLASS05.DAT", testing::class_file("ETHICS", {}));
    drive.fail(DiskOp::kWrite, 1, code::kDiskFull, "TESTFILE");
    r = h.run(kBackupToA);
    EXPECT_EQ(r.waiting_at, "recovery");
    expect_failure(h, 23, kNoSpace);
    EXPECT_EQ(h.drive_file_names('A'),
              (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "CLASS07.DAT", "NOTES.TXT"}));
}

// The drive's folder is looked at once for each step of the backup (the probe, the copy, the
// verification, the space check), not for every file operation; each copy is flushed once,
// and the folder once, after the copies have their names and before they are verified.
TEST(Backup, LooksAtTheDriveOncePerStepAndFlushesEachCopyOnce) {
    Harness h;
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    for (int s = 1; s <= 17; ++s) {
        h.put_file(record::class_file_name(s),
                   testing::class_file("SUBJECT " + std::to_string(s), {"STUDENT"}));
    }
    h.use_drive('A');
    testing::FaultyCalls& calls = h.drive_calls('A');
    auto r = h.run(kBackupToA);
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    EXPECT_EQ(h.drive_file_names('A').size(), 17u);

    using Call = testing::FaultyCalls::Call;
    const std::string drive_folder = h.drive_dir('A').filename().string();
    const std::string work_folder = h.dir().filename().string();
    EXPECT_GE(calls.count(Call::kStat, drive_folder), 1);
    EXPECT_LE(calls.count(Call::kStat, drive_folder), 4);
    EXPECT_LE(calls.count(Call::kStat, work_folder), 4);
    // No copy is looked at by its name: what is opened is checked on its descriptor.
    for (int s = 1; s <= 17; ++s) {
        const std::string name = record::class_file_name(s);
        for (const std::string& n : {name, staged(name)})
            EXPECT_EQ(calls.count(Call::kStat, n) + calls.count(Call::kLstat, n), 0) << n;
    }

    const std::vector<std::string>& journal = calls.journal();
    const auto flushes = std::count_if(journal.begin(), journal.end(), [](const std::string& e) {
        return e.rfind("fsync ", 0) == 0;
    });
    // 17 copies, and the test file of the probe and of the space check.
    EXPECT_EQ(flushes, 17 + 2 + 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "fsync ."), 1);
    const std::size_t folder = index_of(journal, "fsync .");
    EXPECT_GT(folder, index_of(journal, "rename " + staged("CLASS17.DAT") + " CLASS17.DAT"));
}

// A drive whose folder goes away in the middle of a step is a drive that is not ready, however
// the operation failed: the problem with the drive is told, nothing is deleted, and R backs up
// once the disk is back.
TEST(Backup, ADriveTakenOutInTheMiddleOfAStepIsAProblemWithTheDrive) {
    using Call = testing::FaultyCalls::Call;
    struct Case {
        const char* what;
        Call call;
        std::string name;
    };
    for (const Case& c : {
             Case{"while the copies take their names", Call::kRename, staged("CLASS02.DAT")},
             Case{"between the verification's opens", Call::kOpen, "CLASS02.DAT"},
         }) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        h.use_drive('A');
        const auto a = h.drive_dir('A');
        const auto away = a.string() + "-away";
        h.drive_calls('A').before(c.call, c.name, [&] { std::filesystem::rename(a, away); });
        auto r = h.run(kBackupToA);
        EXPECT_EQ(r.waiting_at, "recovery");
        expect_failure(h, 22, kProblem);
        std::filesystem::rename(away, a);
        expect_originals(h);

        r = h.run(kBackupToA);
        EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
        expect_new_backup(h);
    }
}

}  // namespace
}  // namespace scoreloom::maintenance
