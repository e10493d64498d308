// Loading and saving a class on a disk that fails part-way: a fault never changes or loses a
// grade, and never leaves the class file cut short.
#include "ui/class_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::classes {
namespace {

using testing::FaultyCalls;
using testing::Harness;
using testing::lines;

const std::string kExample = testing::example_class_file();

std::size_t after(const std::string& text, std::size_t extra) {
    const std::size_t at = kExample.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at + extra;
}

// A flaky drive: reading the class file fails once, at a byte inside a line (or between its CR
// and LF). R on the recovery bar reads on; the class in memory, and the file saved from it, are
// exactly what was on the disk.
TEST(LoadClass, AReadThatFailsPartWayThroughALineLosesNothing) {
    struct Case {
        const char* what;
        std::size_t offset;
    };
    const Case cases[] = {
        {"in a grade", after("\r\n 85 ", 4)},       // " 8" read, "5 " to come
        {"in a name", after("ADAMS", 3)},           // "ADA" read
        {"in the student count", after(" 2 ", 2)},  // " 2" read, its blank to come
        {"in the assignment count", after("\r\n 2 \r\n 2 ", 4)},
        {"in a weight", after(" 20 ", 2)},
        {"in a date", after("09/15", 2)},
        {"between a CR and its LF", after(" 20 \r", 5)},
        {"between the CR and LF of a name", after("ADAMS, JOHN\r", 12)},
        {"before the last LF", kExample.size() - 1},
        {"at a line's start", after(" 92 ", 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", kExample);
        // Loaded with the fault and R, then saved from memory with item 7.
        auto r = h.run(" 121<ret>rm7", [&](ui::App&) {
            h.calls().fail_read_at("CLASS01.DAT", static_cast<long>(c.offset), EIO);
        });
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_TRUE(h.visited().count("recovery"));
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        EXPECT_EQ(h.file("CLASS01.DAT"), kExample);
    }
}

// A file whose line ends were doubled in a transfer (CR CR LF, or LF CR) reads its counts from
// empty lines. It is refused: it never loads as an empty class that a save would write over it.
TEST(LoadClass, AFileWithDoubledLineEndsIsRefusedAndKept) {
    auto doubled = [](const std::string& end) {
        std::string out = kExample;
        for (std::size_t p = out.find("\r\n"); p != std::string::npos;
             p = out.find("\r\n", p + end.size())) {
            out.replace(p, 2, end);
        }
        return out;
    };
    for (const std::string& end : {std::string("\r\r\n"), std::string("\n\r")}) {
        Harness h;
        const std::string damaged = doubled(end);
        h.put_file("CLASS01.DAT", damaged);
        auto r = h.run(" 121<ret>");
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        // Given up, no class is loaded, so item 7 has nothing to write.
        r = h.run(" 121<ret>m7");
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
        EXPECT_EQ(h.file("CLASS01.DAT"), damaged);
    }
}

// Whatever holds the temporary name when a save begins (a crash can leave a second link to the
// class file there) is put aside, never written through: a disk that then runs out of space
// leaves the class file and every other file as they were.
TEST(SaveClass, ALeftoverTemporaryNameNeverTruncatesTheClass) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> leave;
    };
    const std::vector<Case> cases{
        {"a hard link to the class file",
         [](const std::filesystem::path& d) {
             std::filesystem::create_hard_link(d / "CLASS01.DAT", d / "~CLASS01.DAT.NEW");
         }},
        {"a symbolic link to another file",
         [](const std::filesystem::path& d) {
             std::filesystem::create_symlink(d / "OTHER", d / "~CLASS01.DAT.NEW");
         }},
        {"a FIFO",
         [](const std::filesystem::path& d) {
             ASSERT_EQ(::mkfifo((d / "~CLASS01.DAT.NEW").c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", kExample);
        h.put_file("OTHER", "the teacher's own\r\n");
        auto r = h.run(" 7", [&](ui::App& app) {
            app.record = testing::example_class();
            app.record.grade(1, 1) = 100;
            c.leave(h.dir());
            // The disk fills as the class file is written (its history entry is written first).
            h.calls().before(FaultyCalls::Call::kUnlink, "~CLASS01.DAT.NEW",
                             [&] { h.calls().set_space_left(20); });
        });
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(14, 35, 9), "DISK FULL");
        EXPECT_EQ(h.file("CLASS01.DAT"), kExample);
        EXPECT_EQ(h.file("OTHER"), "the teacher's own\r\n");
        EXPECT_EQ(h.file_names(),
                  (std::vector<std::string>{"CLASS01.DAT", "OTHER", "PRINTOPT.PRF"}));
    }
}

// Another program that puts a file under the temporary name after the save has deleted what was
// there, and before the save creates it, makes the save fail: the save never writes into a file
// it did not create, so the class file and the file linked there stay as they were. R saves
// again, and then the save goes through.
TEST(SaveClass, ATemporaryNameTakenJustBeforeItsCreationFailsTheSave) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> put_back;
    };
    const std::vector<Case> cases{
        {"a hard link to the class file",
         [](const std::filesystem::path& d) {
             std::filesystem::create_hard_link(d / "CLASS01.DAT", d / "~CLASS01.DAT.NEW");
         }},
        {"a hard link to another file",
         [](const std::filesystem::path& d) {
             std::filesystem::create_hard_link(d / "OTHER", d / "~CLASS01.DAT.NEW");
         }},
        {"a symbolic link to another file",
         [](const std::filesystem::path& d) {
             std::filesystem::create_symlink(d / "OTHER", d / "~CLASS01.DAT.NEW");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", kExample);
        h.put_file("OTHER", "the teacher's own\r\n");
        auto load = [&](ui::App& app) {
            app.record = testing::example_class();
            app.record.grade(1, 1) = 100;
            h.calls().before(FaultyCalls::Call::kOpen, "~CLASS01.DAT.NEW",
                             [&] { c.put_back(h.dir()); });
        };
        auto r = h.run(" 7", load);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        EXPECT_EQ(h.file("CLASS01.DAT"), kExample);
        EXPECT_EQ(h.file("OTHER"), "the teacher's own\r\n");

        r = h.run(" 7r", load);
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        std::string saved = kExample;
        saved.replace(saved.find("\r\n 85 \r\n"), 8, "\r\n 100 \r\n");
        EXPECT_EQ(h.file("CLASS01.DAT"), saved);
        EXPECT_EQ(h.file("OTHER"), "the teacher's own\r\n");
        EXPECT_EQ(h.file_names(),
                  (std::vector<std::string>{"CLASS01.DAT", "OTHER", "PRINTOPT.PRF"}));
    }
}

// A save writes the new file, flushes it, gives it the class's name and flushes the folder, in
// that order: only then is the class on the disk to stay.
TEST(SaveClass, FlushesTheFileBeforeItsRenameAndTheFolderAfter) {
    Harness h;
    h.put_file("CLASS01.DAT", "OLD\r\n 0 \r\n");
    h.run(" 7", [&](ui::App& app) {
        app.record = testing::example_class();
        h.calls().clear_journal();
    });
    // The grade history's entry comes first, flushed with its folder, and its mark after.
    EXPECT_EQ(h.calls().journal(),
              (std::vector<std::string>{
                  "mkdir HISTORY", "fsync .", "create 000001.LOG", "write 000001.LOG",
                  "fsync 000001.LOG", "close 000001.LOG", "fsync .", "create ~CLASS01.DAT.NEW",
                  "write ~CLASS01.DAT.NEW", "fsync ~CLASS01.DAT.NEW", "close ~CLASS01.DAT.NEW",
                  "rename ~CLASS01.DAT.NEW CLASS01.DAT", "fsync .", "write 000001.LOG",
                  "fsync 000001.LOG"}));
    EXPECT_EQ(h.file("CLASS01.DAT"), kExample);
}

// A flush that fails is a failed save: the teacher is told and can save again.
TEST(SaveClass, AFailedFlushIsAFailedSave) {
    struct Case {
        const char* what;
        const char* name;
        const char* kept;  // the class file after the failure
    };
    const std::string old = "OLD\r\n 0 \r\n";
    for (const Case& c :
         {Case{"of the file", "~CLASS01.DAT.NEW", "old"}, Case{"of the folder", ".", "new"}}) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", old);
        auto load = [&](ui::App& app) {
            app.record = testing::example_class();
            // Once the grade history's entry is written: the flushes of the save itself.
            h.calls().before(FaultyCalls::Call::kUnlink, "~CLASS01.DAT.NEW",
                             [&] { h.calls().fail(FaultyCalls::Call::kFsync, 1, EIO, c.name); });
        };
        auto r = h.run(" 7", load);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        EXPECT_EQ(h.file("CLASS01.DAT"), std::string(c.kept) == "old" ? old : kExample);
        EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "PRINTOPT.PRF"}));
        // R saves again from the start, and this time the flushes go through.
        r = h.run(" 7r", load);
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        EXPECT_EQ(h.file("CLASS01.DAT"), kExample);
    }
}

}  // namespace
}  // namespace scoreloom::classes
