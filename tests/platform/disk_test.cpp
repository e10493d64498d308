// The disk: line reading, safe replacement of files, exclusive creation, the class pattern and
// faults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/disk.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::platform {
namespace {

using testing::FaultyCalls;
using testing::FaultyDisk;

class DiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing::make_temp_dir();
        disk_ = make_posix_disk(dir_.string(), true);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir_)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    int failure_code(const std::function<void()>& op) {
        try {
            op();
        } catch (const DiskFailure& f) {
            return f.code;
        }
        return 0;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Disk> disk_;
};

TEST_F(DiskTest, ReadsLinesEndedByCrLfCrOrLf) {
    put("F", std::string("one\r\n two \rthree\nlast", 21));
    disk_->open_read("F");
    EXPECT_EQ(disk_->read_line(), "one");
    EXPECT_EQ(disk_->read_line(), " two ");
    EXPECT_EQ(disk_->read_line(), "three");
    EXPECT_EQ(disk_->read_line(), "last");
    EXPECT_EQ(failure_code([&] { disk_->read_line(); }), code::kInputPastEnd);
}

TEST_F(DiskTest, AnEmptyLineAtTheEndIsALine) {
    put("F", "a\r\n\r\n");
    disk_->open_read("F");
    EXPECT_EQ(disk_->read_line(), "a");
    EXPECT_EQ(disk_->read_line(), "");
    EXPECT_EQ(failure_code([&] { disk_->read_line(); }), code::kInputPastEnd);
}

TEST_F(DiskTest, MissingFilesAreCode53) {
    EXPECT_EQ(failure_code([&] { disk_->probe("CLASS01.DAT"); }), code::kFileNotFound);
    EXPECT_EQ(failure_code([&] { disk_->open_read("CLASS01.DAT"); }), code::kFileNotFound);
    EXPECT_EQ(failure_code([&] { disk_->remove("CLASS01.DAT"); }), code::kFileNotFound);
    EXPECT_EQ(failure_code([&] { disk_->rename("CLASS01.DAT", "CLASS02.DAT"); }),
              code::kFileNotFound);
}

TEST_F(DiskTest, AVeryLongLineIsCutNotLoadedWhole) {
    put("F", std::string(100000, 'x') + "\r\nnext\r\n");
    disk_->open_read("F");
    EXPECT_EQ(disk_->read_line().size(), 4096u);
    EXPECT_EQ(disk_->read_line(), "next");
}

TEST_F(DiskTest, AFileTakesItsNameOnlyWhenClosed) {
    put("CLASS01.DAT", "old\r\n");
    disk_->create("CLASS01.DAT");
    disk_->write("new\r\n");
    EXPECT_EQ(get("CLASS01.DAT"), "old\r\n");
    disk_->close();
    EXPECT_EQ(get("CLASS01.DAT"), "new\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"CLASS01.DAT"});
}

TEST_F(DiskTest, AWriteThatIsNotFinishedReplacesNothingAndLeavesNothing) {
    put("CLASS01.DAT", "old\r\n");
    disk_->create("CLASS01.DAT");
    disk_->write("half");
    disk_->open_read("CLASS01.DAT");  // opening another file drops the unfinished one
    EXPECT_EQ(disk_->read_line(), "old");
    disk_->create("CLASS01.DAT");
    disk_->write("half");
    disk_->discard();
    EXPECT_EQ(get("CLASS01.DAT"), "old\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"CLASS01.DAT"});
}

TEST_F(DiskTest, ExclusiveCreationNeverReplacesAFile) {
    put("CLASS02.DAT", "another class\r\n");
    EXPECT_EQ(failure_code([&] { disk_->create("CLASS02.DAT", true); }), code::kFileExists);
    // A file that appears while the new one is written is not replaced either.
    disk_->create("CLASS03.DAT", true);
    disk_->write("new class\r\n");
    put("CLASS03.DAT", "arrived meanwhile\r\n");
    EXPECT_EQ(failure_code([&] { disk_->close(); }), code::kFileExists);
    EXPECT_EQ(get("CLASS02.DAT"), "another class\r\n");
    EXPECT_EQ(get("CLASS03.DAT"), "arrived meanwhile\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"CLASS02.DAT", "CLASS03.DAT"}));
    disk_->create("CLASS04.DAT", true);
    disk_->write("x\r\n");
    disk_->close();
    EXPECT_EQ(get("CLASS04.DAT"), "x\r\n");
}

TEST_F(DiskTest, RemovesEveryFileOfTheClassPatternAndNoOther) {
    for (const char* n : {"CLASS01.DAT", "CLASS17.DAT", "CLASSX.DAT", "CLASS.DAT", "class02.dat",
                          "CLASS03.DAT.NEW", "XCLASS04.DAT", "PRINTOPT.PRF"}) {
        put(n, "x\r\n");
    }
    disk_->remove_class_files();
    EXPECT_EQ(names(), (std::vector<std::string>{"CLASS03.DAT.NEW", "PRINTOPT.PRF", "XCLASS04.DAT",
                                                 "class02.dat"}));
}

// The disk's own temporary names always go; another "~" name only with an end it is given; a
// folder of such a name stays.
TEST_F(DiskTest, RemovesItsOwnLeftoversAndThoseOfTheEndsGiven) {
    const std::vector<std::string> others{"CLASS01.DAT", "~CLASS02.DAT.TMP", "CLASS03.DAT.SET",
                                          "~.SET", "X~CLASS04.DAT.NEW"};
    struct Case {
        const char* what;
        std::vector<std::string_view> ends;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases{
        {"no other ends", {}, {"~CLASS06.DAT.SET"}},
        {"the marking period's end", {".SET"}, {}},
    };
    for (const Case& c : cases) {
        for (const auto& n : others)
            put(n, "x\r\n");
        put("~CLASS05.DAT.NEW", "x\r\n");
        put("~CLASS06.DAT.SET", "x\r\n");
        std::filesystem::create_directory(dir_ / "~CLASS07.DAT.NEW");
        disk_->remove_leftovers(c.ends);
        std::vector<std::string> expected = others;
        expected.insert(expected.end(), c.left.begin(), c.left.end());
        expected.push_back("~CLASS07.DAT.NEW");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(), expected) << c.what;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }
}

TEST_F(DiskTest, FaultyDiskFailsTheNthOperationAndRunsOutOfSpace) {
    FaultyDisk faulty(*disk_);
    put("A", "1\r\n");
    faulty.fail(DiskOp::kOpenRead, 2, code::kDriveNotReady);
    faulty.open_read("A");
    EXPECT_EQ(failure_code([&] { faulty.open_read("A"); }), code::kDriveNotReady);
    faulty.open_read("A");
    EXPECT_EQ(faulty.count(DiskOp::kOpenRead), 3);

    put("B", "old\r\n");
    faulty.set_space_left(3);
    faulty.create("B", false);
    EXPECT_EQ(failure_code([&] { faulty.write("new content\r\n"); }), code::kDiskFull);
    EXPECT_EQ(get("B"), "old\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));

    faulty.heal();
    faulty.refuse_writes();
    EXPECT_EQ(failure_code([&] { faulty.create("C", false); }), code::kPermissionDenied);
    EXPECT_EQ(failure_code([&] { faulty.remove("A"); }), code::kPermissionDenied);
}

// What the recovery tells apart comes from this table: a full disk must be 61, a missing file 53,
// a write-protected disk its own code, and nothing may pass for either of the first two.
TEST(FailureCodes, MapTheSystemErrors) {
    struct Case {
        int system_error;
        int failure_code;
    };
    const Case cases[] = {
        {ENOENT, code::kFileNotFound},    {ENOSPC, code::kDiskFull},
        {EDQUOT, code::kDiskFull},        {EFBIG, code::kDiskFull},
        {EROFS, code::kPermissionDenied}, {EACCES, code::kPermissionDenied},
        {EPERM, code::kPermissionDenied}, {EEXIST, code::kFileExists},
        {ENOTDIR, code::kPathNotFound},   {ENAMETOOLONG, code::kPathNotFound},
        {EIO, code::kDriveNotReady},      {ENXIO, code::kDriveNotReady},
        {ENODEV, code::kDriveNotReady},   {ENOMEDIUM, code::kDriveNotReady},
        {EISDIR, code::kAccessError},     {ELOOP, code::kAccessError},
        {EMFILE, code::kAccessError},     {EAGAIN, code::kAccessError},
        {EINVAL, code::kAccessError},     {0, code::kAccessError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_code_of(c.system_error), c.failure_code) << c.system_error;
}

// Through the disk: the error a call gives is the code of the operation that made it.
TEST_F(DiskTest, AFailedCallIsTheFailureOfItsOperation) {
    FaultyCalls calls;
    auto disk = make_posix_disk(dir_.string(), true, calls);
    put("CLASS01.DAT", "A\r\n");
    calls.fail(FaultyCalls::Call::kWrite, 1, ENOSPC);
    disk->create("CLASS01.DAT", false);
    EXPECT_EQ(failure_code([&] { disk->write("new\r\n"); }), code::kDiskFull);
    calls.fail(FaultyCalls::Call::kOpen, 1, EROFS);
    EXPECT_EQ(failure_code([&] { disk->create("CLASS01.DAT", false); }), code::kPermissionDenied);
    calls.fail(FaultyCalls::Call::kRename, 1, EIO);
    disk->create("CLASS01.DAT", false);
    disk->write("new\r\n");
    EXPECT_EQ(failure_code([&] { disk->close(); }), code::kDriveNotReady);
    EXPECT_EQ(get("CLASS01.DAT"), "A\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"CLASS01.DAT"});
    // An interrupted read or write is made again.
    calls.fail(FaultyCalls::Call::kWrite, 1, EINTR);
    disk->create("CLASS01.DAT", false);
    disk->write("B\r\n");
    disk->close();
    calls.fail(FaultyCalls::Call::kRead, 1, EINTR);
    disk->open_read("CLASS01.DAT");
    EXPECT_EQ(disk->read_line(), "B");
}

// A read that fails keeps what it took of the line; the next read goes on with the same line.
TEST_F(DiskTest, AFailedReadGoesOnWithTheSameLine) {
    FaultyCalls calls;
    auto disk = make_posix_disk(dir_.string(), false, calls);
    put("F", "first\r\n 35 \r\nthird\r\r\n");
    calls.fail_read_at("F", 9, EIO);   // " 3" of " 35 " read
    calls.fail_read_at("F", 12, EIO);  // "5 \r" read, its LF to come
    calls.fail_read_at("F", 19, EIO);  // "third\r" read, a second CR to come
    disk->open_read("F");
    EXPECT_EQ(disk->read_line(), "first");
    EXPECT_EQ(failure_code([&] { disk->read_line(); }), code::kDriveNotReady);
    EXPECT_EQ(failure_code([&] { disk->read_line(); }), code::kDriveNotReady);
    EXPECT_EQ(disk->read_line(), " 35 ");
    EXPECT_EQ(failure_code([&] { disk->read_line(); }), code::kDriveNotReady);
    EXPECT_EQ(disk->read_line(), "third");
    EXPECT_EQ(disk->read_line(), "");
    EXPECT_EQ(failure_code([&] { disk->read_line(); }), code::kInputPastEnd);
}

// A FIFO, a folder or a device under a file's name is refused at once: nothing waits for a
// writer that never comes, and writing never goes into it.
TEST_F(DiskTest, ANameThatHoldsNoRegularFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir_ / "CLASS01.DAT").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "CLASS02.DAT");
    std::filesystem::create_symlink("/dev/null", dir_ / "CLASS03.DAT");
    for (const char* name : {"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure_code([&] { disk_->probe(name); }), code::kAccessError);
        EXPECT_EQ(failure_code([&] { disk_->open_read(name); }), code::kAccessError);
    }
    // A save puts a regular file in place of the FIFO; a folder is no place for one.
    disk_->create("CLASS01.DAT", false);
    disk_->write("A\r\n");
    disk_->close();
    EXPECT_EQ(get("CLASS01.DAT"), "A\r\n");
    disk_->create("CLASS02.DAT", false);
    disk_->write("B\r\n");
    EXPECT_EQ(failure_code([&] { disk_->close(); }), code::kAccessError);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "CLASS02.DAT"));
    EXPECT_EQ(names(), (std::vector<std::string>{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT"}));
}

// A symbolic link is read as the file it points to, by the probe and the open alike; a link to
// nothing is not taken for a missing file. A save replaces the link and leaves its target.
TEST_F(DiskTest, ALinkIsReadThroughAndReplacedBySaving) {
    const auto elsewhere = testing::make_temp_dir();
    std::ofstream(elsewhere / "KEPT.DAT", std::ios::binary) << "LINKED\r\n";
    std::filesystem::create_symlink(elsewhere / "KEPT.DAT", dir_ / "CLASS01.DAT");
    std::filesystem::create_symlink(elsewhere / "GONE.DAT", dir_ / "CLASS02.DAT");
    disk_->probe("CLASS01.DAT");
    disk_->open_read("CLASS01.DAT");
    EXPECT_EQ(disk_->read_line(), "LINKED");
    EXPECT_EQ(failure_code([&] { disk_->probe("CLASS02.DAT"); }), code::kAccessError);
    EXPECT_EQ(failure_code([&] { disk_->open_read("CLASS02.DAT"); }), code::kAccessError);
    disk_->create("CLASS01.DAT", false);
    disk_->write("SAVED\r\n");
    disk_->close();
    EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "CLASS01.DAT"));
    EXPECT_EQ(get("CLASS01.DAT"), "SAVED\r\n");
    std::ifstream kept(elsewhere / "KEPT.DAT", std::ios::binary);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "LINKED\r");
    std::filesystem::remove_all(elsewhere);
}

// ---- Files that grow at their end ----------------------------------------------------------

TEST_F(DiskTest, WriteAtCutsTheFileAtTheOffsetWritesThereAndMakesANewFileOnlyAtZero) {
    disk_->make_folder("LOGS");
    disk_->make_folder("LOGS");  // there already: no failure
    disk_->write_at("LOGS/A", 0, "first", 0640);
    EXPECT_EQ(get("LOGS/A"), "first");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "LOGS/A").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    disk_->write_at("LOGS/A", 5, " second");
    EXPECT_EQ(get("LOGS/A"), "first second");
    disk_->write_at("LOGS/A", 3, "ST");  // the rest after the offset goes
    EXPECT_EQ(get("LOGS/A"), "firST");
    EXPECT_EQ(disk_->file_size("LOGS/A"), 5u);
    EXPECT_EQ(disk_->read_part("LOGS/A", 1, 3), "irS");
    EXPECT_EQ(disk_->read_part("LOGS/A", 3, 100), "ST");
    // Past the end of the file, and a file that is not there at an offset past 0: refused, and
    // nothing is made.
    EXPECT_EQ(failure_code([&] { disk_->write_at("LOGS/A", 9, "x"); }), code::kUnreadableData);
    EXPECT_EQ(failure_code([&] { disk_->write_at("LOGS/B", 4, "x"); }), code::kFileNotFound);
    EXPECT_EQ(get("LOGS/A"), "firST");
    disk_->write_at("LOGS/C", 0, "c");
    EXPECT_EQ(disk_->list_folder("LOGS"), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(failure_code([&] { disk_->list_folder("NONE"); }), code::kFileNotFound);
    put("PLAIN", "x");
    EXPECT_EQ(failure_code([&] { disk_->make_folder("PLAIN"); }), code::kFileExists);
}

TEST_F(DiskTest, AWriteAtThatFailsLeavesNothingOfItsBytes) {
    FaultyCalls calls;
    auto disk = make_posix_disk(dir_.string(), true, calls);
    disk->make_folder("LOGS");
    disk->write_at("LOGS/A", 0, "kept");
    // The disk fills part-way: what fitted is cut away again.
    calls.set_space_left(3);
    EXPECT_EQ(failure_code([&] { disk->write_at("LOGS/A", 4, "lost bytes"); }), code::kDiskFull);
    EXPECT_EQ(get("LOGS/A"), "kept");
    calls.heal();
    // A flush that fails is a failure of the write, and cuts it away as well.
    calls.fail(FaultyCalls::Call::kFsync, 1, EIO);
    EXPECT_EQ(failure_code([&] { disk->write_at("LOGS/A", 4, "unsure"); }), code::kDriveNotReady);
    EXPECT_EQ(get("LOGS/A"), "kept");
    calls.heal();
    // A new file whose first write fails is not left behind.
    calls.fail(FaultyCalls::Call::kWrite, 1, ENOSPC);
    EXPECT_EQ(failure_code([&] { disk->write_at("LOGS/B", 0, "x"); }), code::kDiskFull);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "LOGS/B"));
    calls.heal();
    // Written and flushed before it returns; a new file's folder is flushed after it.
    calls.clear_journal();
    disk->write_at("LOGS/A", 4, "+");
    disk->write_at("LOGS/D", 0, "d");
    EXPECT_EQ(calls.journal(),
              (std::vector<std::string>{"write A", "fsync A", "create D", "write D", "fsync D",
                                        "close D", "fsync ."}));
    EXPECT_EQ(get("LOGS/A"), "kept+");
}

TEST_F(DiskTest, WriteAtNeverWritesThroughALinkNorIntoAFolderNorWaitsForAFifo) {
    disk_->make_folder("LOGS");
    put("ELSEWHERE", "untouched");
    std::filesystem::create_symlink(dir_ / "ELSEWHERE", dir_ / "LOGS/A");
    EXPECT_EQ(failure_code([&] { disk_->write_at("LOGS/A", 0, "x"); }), code::kAccessError);
    EXPECT_EQ(get("ELSEWHERE"), "untouched");
    std::filesystem::create_directory(dir_ / "LOGS/B");
    EXPECT_EQ(failure_code([&] { disk_->write_at("LOGS/B", 0, "x"); }), code::kAccessError);
    EXPECT_EQ(failure_code([&] { disk_->file_size("LOGS/B"); }), code::kAccessError);
    EXPECT_EQ(failure_code([&] { disk_->read_part("LOGS/B", 0, 1); }), code::kAccessError);
    // A FIFO that no program reads: refused at once, never waited on.
    ASSERT_EQ(::mkfifo((dir_ / "LOGS/C").c_str(), 0600), 0);
    EXPECT_EQ(failure_code([&] { disk_->write_at("LOGS/C", 0, "x"); }), code::kAccessError);
}

TEST_F(DiskTest, FaultyDiskCountsAndFailsTheOperationsOfGrowingFiles) {
    FaultyDisk faulty(*disk_);
    faulty.make_folder("LOGS");
    faulty.set_space_left(4);
    EXPECT_EQ(failure_code([&] { faulty.write_at("LOGS/A", 0, "12345"); }), code::kDiskFull);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "LOGS/A"));
    faulty.heal();
    faulty.refuse_writes();
    EXPECT_EQ(failure_code([&] { faulty.write_at("LOGS/A", 0, "1"); }), code::kPermissionDenied);
    faulty.heal();
    faulty.fail(DiskOp::kReadLine, 1, code::kDriveNotReady, "LOGS/A");
    faulty.write_at("LOGS/A", 0, "1");
    EXPECT_EQ(failure_code([&] { faulty.read_part("LOGS/A", 0, 1); }), code::kDriveNotReady);
    EXPECT_EQ(faulty.read_part("LOGS/A", 0, 1), "1");
}

// present answers what probe finds, without an exception for a name that holds nothing: false
// where probe fails with 53, true where it succeeds, and probe's own failure for every other name
// (a folder, a FIFO, a device, a link to nothing), on this machine's disk and on a disk whose
// failures are made. open_read_if_present answers and fails alike (a failure of the look is the
// probe's), and leaves the file it finds open for reading, and nothing open where it finds none.
TEST_F(DiskTest, PresentFindsWhatProbeFindsAndPassesOverAMissingName) {
    put("CLASS01.DAT", "A\r\n");
    ASSERT_EQ(::mkfifo((dir_ / "CLASS02.DAT").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "CLASS03.DAT");
    std::filesystem::create_symlink("/dev/null", dir_ / "CLASS04.DAT");
    std::filesystem::create_symlink(dir_ / "GONE.DAT", dir_ / "CLASS05.DAT");
    std::filesystem::create_symlink(dir_ / "CLASS01.DAT", dir_ / "CLASS06.DAT");
    struct Case {
        const char* name;
        int code;  // of probe, and of present unless 0 or 53
    };
    const Case cases[] = {{"CLASS01.DAT", 0},
                          {"CLASS02.DAT", code::kAccessError},
                          {"CLASS03.DAT", code::kAccessError},
                          {"CLASS04.DAT", code::kAccessError},
                          {"CLASS05.DAT", code::kAccessError},
                          {"CLASS06.DAT", 0},
                          {"CLASS07.DAT", code::kFileNotFound}};
    FaultyDisk faulty(*disk_);
    for (Disk* disk : {disk_.get(), static_cast<Disk*>(&faulty)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(failure_code([&] { disk->probe(c.name); }), c.code);
            bool found = false;
            const int code = failure_code([&] { found = disk->present(c.name); });
            EXPECT_EQ(code, c.code == code::kFileNotFound ? 0 : c.code);
            EXPECT_EQ(found, c.code == 0);

            found = false;
            DiskOp op = DiskOp::kWrite;
            try {
                found = disk->open_read_if_present(c.name);
            } catch (const DiskFailure& f) {
                EXPECT_EQ(f.code, c.code);
                op = f.op;
            }
            EXPECT_EQ(found, c.code == 0);
            if (c.code != 0 && c.code != code::kFileNotFound) {
                EXPECT_EQ(op, DiskOp::kProbe);
            }
            if (found) {
                EXPECT_EQ(disk->read_line(), "A");
                disk->close();
            } else {
                EXPECT_EQ(failure_code([&] { disk->read_line(); }), code::kAccessError);
            }
        }
    }
    // A failure made for the probe is present's: 53 passes the name over, another is thrown.
    faulty.fail(DiskOp::kProbe, 1, code::kFileNotFound, "CLASS01.DAT");
    EXPECT_FALSE(faulty.present("CLASS01.DAT"));
    faulty.heal();
    faulty.fail(DiskOp::kProbe, 1, code::kDriveNotReady, "CLASS01.DAT");
    EXPECT_EQ(failure_code([&] { faulty.present("CLASS01.DAT"); }), code::kDriveNotReady);
    EXPECT_TRUE(faulty.present("CLASS01.DAT"));
}

}  // namespace
}  // namespace scoreloom::platform
