// The disk: line reading, safe replacement of files, exclusive creation, the class pattern and
// faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/disk.hpp"
#include "platform/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::platform {
namespace {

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

}  // namespace
}  // namespace scoreloom::platform
