// What the files the commands write let other users of the machine do: export --all, export
// --xlsx and import give a new file what the umask leaves of 0666, and a file rewritten keeps its
// bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli_fixtures.hpp"
#include "support/modes.hpp"

namespace scoreloom::cli {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;
using testing::class_file;
using testing::Harness;
using testing::mode_of;
using testing::octal;
using testing::run_cli;
using testing::ScopedUmask;

struct Case {
    mode_t umask;
    const char* mode;
};
const Case kUmasks[] = {{077, "600"}, {022, "644"}, {002, "664"}, {0, "666"}};

// The files of export --all: new ones as the umask says, one that replaces an earlier export
// with the bits the teacher gave that.
TEST(ExportPermissions, NewFilesFollowTheUmaskAndAnOldOneKeepsItsBits) {
    for (const Case& c : kUmasks) {
        SCOPED_TRACE("umask " + octal(c.umask));
        const ScopedUmask umask(c.umask);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        h.put_file("CLASS02.DAT", class_file("BIOLOGY", {"CURIE, MARIE"}));
        const fs::path out = testing::make_temp_dir();
        std::ofstream(out / "01 ALGEBRA I.csv", std::ios::binary) << "old";
        fs::permissions(out / "01 ALGEBRA I.csv", static_cast<fs::perms>(0640));

        const testing::Ran ran = run_cli(h, {"export", "--all", out.string()});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.out, "01 ALGEBRA I.csv\n02 BIOLOGY.csv\n");
        EXPECT_EQ(bytes_of(out / "01 ALGEBRA I.csv"), run_cli(h, {"export", "1"}).out);
        EXPECT_EQ(mode_of(out / "01 ALGEBRA I.csv"), "640");
        EXPECT_EQ(mode_of(out / "02 BIOLOGY.csv"), c.mode);
        fs::remove_all(out);
    }
}

// The workbook of export --xlsx: a new one as the umask says, one that replaces an earlier
// workbook with the bits the teacher gave that.
TEST(ExportPermissions, ANewWorkbookFollowsTheUmaskAndAnOldOneKeepsItsBits) {
    for (const Case& c : kUmasks) {
        SCOPED_TRACE("umask " + octal(c.umask));
        const ScopedUmask umask(c.umask);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        const fs::path out = testing::make_temp_dir();
        std::ofstream(out / "old.xlsx", std::ios::binary) << "old";
        fs::permissions(out / "old.xlsx", static_cast<fs::perms>(0640));

        for (const char* name : {"old.xlsx", "new.xlsx"}) {
            const testing::Ran ran = run_cli(h, {"export", "1", "--xlsx", (out / name).string()});
            EXPECT_EQ(ran.status, 0) << ran.err;
        }
        EXPECT_EQ(bytes_of(out / "old.xlsx").rfind("PK\x03\x04", 0), 0u);
        EXPECT_EQ(mode_of(out / "old.xlsx"), "640");
        EXPECT_EQ(mode_of(out / "new.xlsx"), c.mode);
        fs::remove_all(out);
    }
}

// The class file import makes is a new file.
TEST(ImportPermissions, TheNewClassFileFollowsTheUmask) {
    for (const Case& c : kUmasks) {
        SCOPED_TRACE("umask " + octal(c.umask));
        const ScopedUmask umask(c.umask);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        const fs::path lists = testing::make_temp_dir();
        std::ofstream(lists / "names.txt", std::ios::binary) << "EUCLID\nHYPATIA\n";

        const testing::Ran ran = run_cli(h, {"import", "GEOMETRY", (lists / "names.txt").string()});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(h.file("CLASS02.DAT"), class_file("GEOMETRY", {"EUCLID", "HYPATIA"}));
        EXPECT_EQ(mode_of(h.dir() / "CLASS02.DAT"), c.mode);
        fs::remove_all(lists);
    }
}

}  // namespace
}  // namespace scoreloom::cli
