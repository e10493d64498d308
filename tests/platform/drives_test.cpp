// The drives: folders named by settings, the disk that is never ready, the working folder kept
// apart, whole-file reads and the verified copy.
#include "platform/drives.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/settings.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::platform {
namespace {

using testing::FaultyDisk;

namespace fs = std::filesystem;

int failure_code(const std::function<void()>& op) {
    try {
        op();
    } catch (const DiskFailure& f) {
        return f.code;
    }
    return 0;
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DrivesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = testing::make_temp_dir();
        drive_ = testing::make_temp_dir();
    }
    void TearDown() override {
        fs::remove_all(work_);
        fs::remove_all(drive_);
    }
    fs::path work_;
    fs::path drive_;
};

TEST(DriveSettings, NameTheFoldersOfDrivesAToC) {
    ::setenv("SCORELOOM_DRIVE_A", "/media/stick", 1);
    ::unsetenv("SCORELOOM_DRIVE_B");
    ::setenv("SCORELOOM_DRIVE_C", "backup", 1);
    const Settings s = read_settings();
    ::unsetenv("SCORELOOM_DRIVE_A");
    ::unsetenv("SCORELOOM_DRIVE_C");
    EXPECT_EQ(s.drive_folders[0], "/media/stick");
    EXPECT_EQ(s.drive_folders[1], "");
    EXPECT_EQ(s.drive_folders[2], "backup");
    EXPECT_EQ(drive_index('a'), 0);
    EXPECT_EQ(drive_index('B'), 1);
    EXPECT_EQ(drive_index('c'), 2);
    EXPECT_EQ(drive_index('D'), -1);
    EXPECT_EQ(drive_index(':'), -1);
}

TEST_F(DrivesTest, ADriveWithoutItsFolderIsNeverReady) {
    put(work_ / "FILE", "x");
    for (const std::string& folder :
         {std::string(), (work_ / "MISSING").string(), (work_ / "FILE").string()}) {
        SCOPED_TRACE(folder);
        auto disk = make_drive_disk(folder, work_.string(), false);
        EXPECT_EQ(failure_code([&] { disk->create("TESTFILE"); }), code::kDriveNotReady);
        EXPECT_EQ(failure_code([&] { disk->open_read("CLASS01.DAT"); }), code::kDriveNotReady);
        EXPECT_EQ(failure_code([&] { disk->remove_class_files(); }), code::kDriveNotReady);
        EXPECT_EQ(failure_code([&] { disk->read_file("CLASS01.DAT"); }), code::kDriveNotReady);
    }
    Drives none;
    EXPECT_EQ(failure_code([&] { none.disk('A').create("TESTFILE"); }), code::kDriveNotReady);
    EXPECT_FALSE(none.is_working_folder('A'));
}

TEST_F(DrivesTest, WorksInItsFolderUnderTheFixedNames) {
    auto disk = make_drive_disk(drive_.string(), work_.string(), false);
    disk->create("TESTFILE");
    disk->write("1\r\n");
    disk->close();
    EXPECT_EQ(get(drive_ / "TESTFILE"), "1\r\n");
    EXPECT_FALSE(fs::exists(work_ / "TESTFILE"));
    // A missing file on a drive that is there is code 53.
    EXPECT_EQ(failure_code([&] { disk->open_read("CLASS01.DAT"); }), code::kFileNotFound);
    put(drive_ / "CLASS07.DAT", "x");
    disk->remove_class_files();
    EXPECT_FALSE(fs::exists(drive_ / "CLASS07.DAT"));
    EXPECT_TRUE(fs::exists(drive_ / "TESTFILE"));
}

TEST_F(DrivesTest, TheWorkingFolderIsNeverADrive) {
    put(work_ / "CLASS01.DAT", "ALGEBRA\r\n");
    fs::create_directory_symlink(work_, drive_ / "link");
    for (const fs::path& folder : {work_, drive_ / "link", work_ / "."}) {
        SCOPED_TRACE(folder.string());
        auto disk = make_drive_disk(folder.string(), work_.string(), false);
        EXPECT_EQ(failure_code([&] { disk->remove_class_files(); }), code::kAccessError);
        EXPECT_EQ(failure_code([&] { disk->create("TESTFILE"); }), code::kAccessError);
        EXPECT_TRUE(fs::exists(work_ / "CLASS01.DAT"));
        Drives drives;
        drives.folders[1] = folder.string();
        drives.working_folder = work_.string();
        EXPECT_TRUE(drives.is_working_folder('b'));
        EXPECT_FALSE(drives.is_working_folder('A'));
    }
}

// The superuser writes into any folder: as the superuser the check runs in a child process that
// has given up its rights, as a teacher's program would run.
TEST_F(DrivesTest, AFolderThatCannotBeWrittenIsWriteProtected) {
    fs::permissions(drive_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const auto created = [&] {
        auto disk = make_drive_disk(drive_.string(), work_.string(), false);
        return failure_code([&] { disk->create("TESTFILE"); });
    };
    int got = -1;
    if (::geteuid() != 0) {
        got = created();
    } else {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const uid_t nobody = 65534;
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(255);
            ::_exit(created());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        got = WEXITSTATUS(status);
    }
    fs::permissions(drive_, fs::perms::owner_all);
    EXPECT_EQ(got, code::kPermissionDenied);
    EXPECT_TRUE(fs::is_empty(drive_));
}

TEST_F(DrivesTest, ReadsWholeFilesExactlyAndOnlyRegularOnes) {
    auto disk = make_posix_disk(work_.string(), false);
    const std::string bytes("A\nB\r\r\n\0\xFF no line end", 20);
    put(work_ / "F", bytes);
    EXPECT_EQ(disk->read_file("F"), bytes);
    EXPECT_EQ(failure_code([&] { disk->read_file("NONE"); }), code::kFileNotFound);
    fs::create_directory(work_ / "DIR");
    EXPECT_NE(failure_code([&] { disk->read_file("DIR"); }), 0);
    // A FIFO is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((work_ / "FIFO").c_str(), 0600), 0);
    EXPECT_NE(failure_code([&] { disk->read_file("FIFO"); }), 0);
    // A link is read through, as a class file that is a link is loaded; one to nothing is
    // refused, never taken for a missing file.
    fs::create_symlink(work_ / "F", work_ / "LINK");
    EXPECT_EQ(disk->read_file("LINK"), bytes);
    fs::create_symlink(work_ / "GONE", work_ / "DANGLING");
    EXPECT_EQ(failure_code([&] { disk->read_file("DANGLING"); }), code::kAccessError);
    // A file far larger than any class file is not taken into memory.
    fs::resize_file(work_ / "F", kLargestWholeFile + 1);
    EXPECT_EQ(failure_code([&] { disk->read_file("F"); }), code::kUnreadableData);
}

TEST_F(DrivesTest, ACopyIsExactOrNotThere) {
    auto source = make_posix_disk(work_.string(), false);
    auto inner = make_drive_disk(drive_.string(), work_.string(), false);
    FaultyDisk drive(*inner);
    const std::string bytes = "ALGEBRA\n 1 \nX\r\n 0 ";
    put(work_ / "CLASS01.DAT", bytes);
    EXPECT_TRUE(copy_file(*source, drive, "CLASS01.DAT"));
    EXPECT_EQ(get(drive_ / "CLASS01.DAT"), bytes);

    // A full disk, a copy that reads back changed, a source that cannot be read: no file under
    // the name, not even the copy made before, and no temporary file either.
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    for (const Case& c : {
             Case{"a full disk", [&] { drive.set_space_left(4); }},
             Case{"a changed copy", [&] { drive.garble_writes("CLASS01.DAT"); }},
             Case{"an unreadable source", [&] { fs::remove(work_ / "CLASS01.DAT"); }},
         }) {
        SCOPED_TRACE(c.what);
        put(work_ / "CLASS01.DAT", bytes);
        put(drive_ / "CLASS01.DAT", "OLD\r\n");
        drive.heal();
        c.fault();
        EXPECT_FALSE(copy_file(*source, drive, "CLASS01.DAT"));
        EXPECT_TRUE(fs::is_empty(drive_));
    }
}

}  // namespace
}  // namespace scoreloom::platform
