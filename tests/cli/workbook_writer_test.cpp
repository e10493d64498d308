// scoreloom export --xlsx: the sheet names, and the workbook file written whole or not at all,
// whatever fails, interrupts or kills the export, and whatever stands where the file goes.
#include "cli/workbook_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/export.hpp"
#include "cli_fixtures.hpp"
#include "platform/file_calls.hpp"
#include "support/faulty_disk.hpp"
#include "support/modes.hpp"

namespace scoreloom::cli {
namespace {

namespace fs = std::filesystem;
using Call = testing::FaultyCalls::Call;
using testing::bytes_of;
using testing::Harness;
using testing::run_cli;
using testing::split_lines;

TEST(WorkbookSheetNames, WhatASpreadsheetTakesOneNameEach) {
    struct Case {
        const char* what;
        std::vector<std::string> subjects;  // as class files hold them
        std::vector<std::string> names;     // in UTF-8
    };
    const std::string long_subject = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    const Case cases[] = {
        {"plain subjects", {"ALGEBRA I", "BIOLOGY"}, {"ALGEBRA I", "BIOLOGY"}},
        {"cut to 31 characters, then told apart within them",
         {long_subject, long_subject, long_subject},
         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 (2)",
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 (3)"}},
        {"the characters a sheet name cannot hold", {"[A]:B*C?D/E\\F"}, {"_A__B_C_D_E_F"}},
        {"an apostrophe at either end, also after the cut, and inside",
         {"'QUOTED'", std::string(30, 'X') + "'TAIL", "O'BRIEN'S"},
         {"_QUOTED_", std::string(30, 'X') + "_", "O'BRIEN'S"}},
        {"the name a spreadsheet keeps for itself, in any case",
         {"HISTORY", "history", "HISTORY_", "HISTORY I"},
         {"HISTORY_", "history_ (2)", "HISTORY_ (3)", "HISTORY I"}},
        {"no subject, or only blanks, and a subject that is the same name",
         {"", "   ", "Class 2"},
         {"Class 1", "Class 2", "Class 2 (2)"}},
        {"repeats regardless of case, in ASCII and with accents",
         {"algebra", "ALGEBRA", "Algebra", "\x82t\x82", "\x90T\x90", "\x87", "\x80", "\x91", "\x92",
          "\x94", "\x99", "\x86", "\x8F", "\x84", "\x8E", "\x81", "\x9A", "\xA4", "\xA5"},
         {"algebra", "ALGEBRA (2)", "Algebra (3)", "\u00e9t\u00e9", "\u00c9T\u00c9 (2)", "\u00e7",
          "\u00c7 (2)", "\u00e6", "\u00c6 (2)", "\u00f6", "\u00d6 (2)", "\u00e5", "\u00c5 (2)",
          "\u00e4", "\u00c4 (2)", "\u00fc", "\u00dc (2)", "\u00f1", "\u00d1 (2)"}},
        {"Greek letters fold with their capitals",
         {"\xE4", "\xE5", "\xE8", "\xED"},
         {"\u03a3", "\u03c3 (2)", "\u03a6", "\u03c6 (2)"}},
        {"letters that only look alike, and letters whose capitals the screen has not, differ",
         {"u", "\x81", "\xA0", "a", "\x98", "y", "\xE1", "SS"},
         {"u", "\u00fc", "\u00e1", "a", "\u00ff", "y", "\u00df", "SS"}},
        {"the screen's glyphs for the other bytes",
         {"\x01 \xCD\xAB \x7F\xFF"},
         {"\u263a \u2550\u00bd \u2302\u00a0"}},
        {"a name made for a repeat is taken too",
         {"A (2)", "A", "A", "A"},
         {"A (2)", "A", "A (3)", "A (4)"}},
        {"repeats into two digits, cut to fit",
         std::vector<std::string>(11, std::string(31, 'R')),
         {std::string(31, 'R'), std::string(27, 'R') + " (2)", std::string(27, 'R') + " (3)",
          std::string(27, 'R') + " (4)", std::string(27, 'R') + " (5)",
          std::string(27, 'R') + " (6)", std::string(27, 'R') + " (7)",
          std::string(27, 'R') + " (8)", std::string(27, 'R') + " (9)",
          std::string(26, 'R') + " (10)", std::string(26, 'R') + " (11)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WorkbookClass> classes;
        for (std::size_t k = 0; k < c.subjects.size(); ++k)
            classes.push_back(WorkbookClass{static_cast<int>(k) + 1, c.subjects[k], nullptr});
        EXPECT_EQ(sheet_names(classes), c.names);
    }
}

// True for the bytes of a whole .xlsx file: a zip archive from its first entry to the end of its
// directory, which ends the file.
bool whole_workbook(const std::string& bytes) {
    constexpr std::size_t kEndRecord = 22;  // the end of the directory, with no comment
    if (bytes.size() < kEndRecord || bytes.rfind("PK\x03\x04", 0) != 0) return false;
    const std::size_t end = bytes.size() - kEndRecord;
    auto number = [&](std::size_t at) {
        unsigned long n = 0;
        for (std::size_t k = 4; k-- > 0;)
            n = n * 256 + static_cast<unsigned char>(bytes[end + at + k]);
        return n;
    };
    // The directory's size and where it starts, in the record that ends it.
    return bytes.compare(end, 4, "PK\x05\x06") == 0 && number(16) + number(12) == end;
}

// A folder of two classes, and a folder for the workbook holding an earlier one.
struct WorkbookFixture {
    WorkbookFixture() : out(testing::make_temp_dir()) {
        h.put_file("CLASS01.DAT", testing::example_class_file());
        h.put_file("CLASS02.DAT", testing::class_file("HISTORY", {"ONE", "TWO"}));
        // About the size of the workbook the export makes of them (its date is compressed with
        // it), made apart.
        const fs::path apart = testing::make_temp_dir();
        const testing::Ran ran = run_cli(h, {"export", "--all", "--xlsx", (apart / "a").string()});
        EXPECT_EQ(ran.status, 0) << ran.err;
        size = bytes_of(apart / "a").size();
        fs::remove_all(apart);
        std::ofstream(file(), std::ios::binary) << kEarlier;
    }
    ~WorkbookFixture() { fs::remove_all(out); }
    WorkbookFixture(const WorkbookFixture&) = delete;
    WorkbookFixture& operator=(const WorkbookFixture&) = delete;

    std::string file() const { return (out / "grades.xlsx").string(); }

    testing::Ran export_xlsx(platform::FileCalls& calls) {
        const std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(h.dir().string());
        std::ostringstream o;
        std::ostringstream e;
        const int status = export_command({"--all", "--xlsx", file()}, *disk, calls, o, e);
        return testing::Ran{status, o.str(), e.str()};
    }

    // The names in the folder of the workbook.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(out))
            found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    bool holds_earlier() const { return bytes_of(file()) == kEarlier; }
    bool holds_new() const { return whole_workbook(bytes_of(file())); }

    static constexpr const char* kEarlier = "an earlier workbook";
    static constexpr const char* kTemporary = "~grades.xlsx.NEW";
    Harness h;
    fs::path out;
    std::size_t size = 0;
};

// The workbook is written and flushed under a temporary name beside FILE, renamed over it, and
// the folder flushed once.
TEST(WorkbookFile, WrittenBesideItThenRenamedOverIt) {
    WorkbookFixture f;
    testing::FaultyCalls calls;
    const testing::Ran ran = f.export_xlsx(calls);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "");
    const std::string temp = WorkbookFixture::kTemporary;
    EXPECT_EQ(calls.journal(), (std::vector<std::string>{
                                   "create " + temp, "write " + temp, "fsync " + temp,
                                   "close " + temp, "rename " + temp + " grades.xlsx", "fsync ."}));
    EXPECT_TRUE(f.holds_new());
    EXPECT_EQ(f.names(), std::vector<std::string>{"grades.xlsx"});
}

// A failure at any step leaves the earlier workbook as it was and no temporary file, with one
// line of error and status 1; a folder that cannot be flushed after the rename is told too.
TEST(WorkbookFile, AFailureAtAnyStepLeavesTheEarlierFileAndNoTemporaryFile) {
    struct Case {
        std::string what;
        std::function<void(testing::FaultyCalls&)> fault;
        bool written;     // the new workbook took the name
        std::string err;  // the error line after the file's name
    };
    const std::string temp = WorkbookFixture::kTemporary;
    std::vector<Case> cases = {
        {"removing a leftover temporary file",
         [&](testing::FaultyCalls& c) { c.fail(Call::kUnlink, 1, EACCES, temp); }, false,
         ": access denied, or the disk is write-protected"},
        {"creating the temporary file",
         [&](testing::FaultyCalls& c) { c.fail(Call::kOpen, 1, EACCES, temp); }, false,
         ": access denied, or the disk is write-protected"},
        {"writing", [&](testing::FaultyCalls& c) { c.fail(Call::kWrite, 1, EIO, temp); }, false,
         ": input/output error"},
        {"flushing the file", [&](testing::FaultyCalls& c) { c.fail(Call::kFsync, 1, EIO, temp); },
         false, ": input/output error"},
        {"closing the file", [&](testing::FaultyCalls& c) { c.fail(Call::kClose, 1, EIO, temp); },
         false, ": input/output error"},
        {"renaming it", [&](testing::FaultyCalls& c) { c.fail(Call::kRename, 1, EIO, temp); },
         false, ": input/output error"},
        {"flushing the folder", [](testing::FaultyCalls& c) { c.fail(Call::kFsync, 1, EIO, "."); },
         true, " is written but its folder could not be flushed to the disk: input/output error"},
    };
    WorkbookFixture sizes;
    for (const long bytes : {0L, 1L, 512L, static_cast<long>(sizes.size / 2),
                             static_cast<long>(sizes.size * 9 / 10)}) {
        cases.push_back({"a full disk after " + std::to_string(bytes) + " bytes",
                         [bytes](testing::FaultyCalls& c) { c.set_space_left(bytes); }, false,
                         ": the disk is full"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookFixture f;
        testing::FaultyCalls calls;
        c.fault(calls);
        const testing::Ran ran = f.export_xlsx(calls);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.out, "");
        const std::string said = c.written
                                     ? "scoreloom: export: " + f.file() + c.err + "\n"
                                     : "scoreloom: export: cannot write " + f.file() + c.err + "\n";
        EXPECT_EQ(ran.err, said);
        EXPECT_EQ(c.written ? f.holds_new() : f.holds_earlier(), true);
        EXPECT_EQ(f.names(), std::vector<std::string>{"grades.xlsx"});
    }
}

// Runs the export in a process of its own that the action ends at the moment given (before the
// first call of that kind on the temporary file, or before a journal entry); the status of its
// end.
int status_of_export_ended(WorkbookFixture& f,
                           const std::function<void(testing::FaultyCalls&)>& at) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        testing::FaultyCalls calls;
        at(calls);
        f.export_xlsx(calls);
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
}

// Ctrl+C while the workbook is written ends the export once FILE is whole: the earlier one until
// the new one is flushed, the new one once its rename has begun; never a temporary file.
TEST(WorkbookFile, AnInterruptLeavesAWholeFileAndNoTemporaryFile) {
    struct Case {
        Call call;
        bool written;
    };
    for (const Case c :
         {Case{Call::kOpen, false}, Case{Call::kWrite, false}, Case{Call::kFsync, false},
          Case{Call::kClose, false}, Case{Call::kRename, true}}) {
        SCOPED_TRACE(static_cast<int>(c.call));
        WorkbookFixture f;
        const int status = status_of_export_ended(f, [&](testing::FaultyCalls& calls) {
            calls.before(c.call, WorkbookFixture::kTemporary, [] { ::raise(SIGINT); });
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_EQ(c.written ? f.holds_new() : f.holds_earlier(), true);
        EXPECT_EQ(f.names(), std::vector<std::string>{"grades.xlsx"});
    }
}

// A kill that cannot be caught, at any moment, leaves FILE whole (the earlier or the new one); a
// temporary file it leaves is removed by the next export, which writes FILE anew.
TEST(WorkbookFile, AKillAtAnyMomentLeavesAWholeFile) {
    const std::string temp = WorkbookFixture::kTemporary;
    const std::string entries[] = {"create " + temp,
                                   "write " + temp,
                                   "fsync " + temp,
                                   "close " + temp,
                                   "rename " + temp + " grades.xlsx",
                                   "fsync ."};
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        WorkbookFixture f;
        const int status = status_of_export_ended(f, [&](testing::FaultyCalls& calls) {
            calls.before_entry(entry, 1, [] { ::raise(SIGKILL); });
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const bool renamed = entry == "fsync .";
        EXPECT_EQ(renamed ? f.holds_new() : f.holds_earlier(), true);

        testing::FaultyCalls calls;
        const testing::Ran ran = f.export_xlsx(calls);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_TRUE(f.holds_new());
        EXPECT_EQ(f.names(), std::vector<std::string>{"grades.xlsx"});
    }
}

// What stands where the workbook goes: a named pipe or a link is replaced by the workbook (never
// opened or written through); a folder, or a link to one, is refused with nothing written.
TEST(WorkbookFile, WhatStandsAtItsName) {
    WorkbookFixture f;
    const fs::path file = f.file();
    const fs::path target = f.out / "target";

    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    testing::Ran ran = run_cli(f.h, {"export", "--all", "--xlsx", file.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_TRUE(f.holds_new());

    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a link to nothing" : "a link to a file");
        fs::remove(file);
        fs::remove(target);
        if (!dangling) {
            std::ofstream(target, std::ios::binary) << "kept";
            fs::permissions(target, static_cast<fs::perms>(0600));
        }
        fs::create_symlink(target, file);
        ran = run_cli(f.h, {"export", "--all", "--xlsx", file.string()});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_TRUE(f.holds_new());
        if (!dangling) {
            EXPECT_EQ(bytes_of(target), "kept");
            EXPECT_EQ(testing::mode_of(file), "600");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
    }

    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a link to a folder" : "a folder");
        fs::remove_all(file);
        fs::remove_all(target);
        fs::create_directory(linked ? target : file);
        std::ofstream(fs::path(linked ? target : file) / "inside") << "inside";
        if (linked) fs::create_directory_symlink(target, file);
        ran = run_cli(f.h, {"export", "1", "--xlsx", file.string()});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, "scoreloom: export: " + file.string() + " is a folder\n");
        EXPECT_EQ(bytes_of(fs::path(linked ? target : file) / "inside"), "inside");
        EXPECT_EQ(fs::is_symlink(file), linked);
    }
}

// A FILE that names one of the program's own files in the class folder (a class file, on file
// or not yet, the print options, a temporary file) or anything in the grade history is refused,
// and nothing is written: a workbook under such a name would be read as a class, or break the
// history.
TEST(WorkbookFile, NeverTakesTheNameOfOneOfTheClassFoldersOwnFiles) {
    WorkbookFixture f;
    const fs::path folder = f.h.dir();
    fs::create_directories(folder / "HISTORY");
    std::ofstream(folder / "HISTORY" / "000001.LOG", std::ios::binary) << "log";
    const std::string class2 = f.h.file("CLASS02.DAT");
    for (const char* name : {"CLASS02.DAT", "CLASS05.DAT", "PRINTOPT.PRF", "TEMPFILE.DAT",
                             "~grades.xlsx", "HISTORY/000001.LOG", "HISTORY/new.xlsx"}) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        const testing::Ran ran = run_cli(f.h, {"export", "1", "--xlsx", file.string()});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, "scoreloom: export: " + file.string() +
                               " is a file SCORELOOM keeps its classes in\n");
    }
    EXPECT_EQ(f.h.file("CLASS02.DAT"), class2);
    EXPECT_FALSE(fs::exists(folder / "CLASS05.DAT"));
    EXPECT_FALSE(fs::exists(folder / "PRINTOPT.PRF"));
    EXPECT_EQ(bytes_of(folder / "HISTORY" / "000001.LOG"), "log");
    EXPECT_FALSE(fs::exists(folder / "HISTORY" / "new.xlsx"));
    // Any other name in the class folder is the teacher's to choose.
    const testing::Ran ran =
        run_cli(f.h, {"export", "1", "--xlsx", (folder / "grades.xlsx").string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(whole_workbook(bytes_of(folder / "grades.xlsx")));
}

}  // namespace
}  // namespace scoreloom::cli
