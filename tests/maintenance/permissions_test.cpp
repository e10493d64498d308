// What the files of file maintenance let other users of the machine do: a backup's copies are
// as private as the class files they copy, and the class files set up for the next marking
// period keep their permission bits.
#include <gtest/gtest.h>

#include <filesystem>

#include "maintenance_fixtures.hpp"
#include "support/harness.hpp"
#include "support/modes.hpp"

namespace scoreloom::maintenance {
namespace {

namespace fs = std::filesystem;
using fixtures::bytes_of;
using fixtures::kBackupToA;
using fixtures::kClass1;
using fixtures::kClass2;
using fixtures::kClass3;
using fixtures::three_classes;
using testing::Harness;
using testing::lines;
using testing::mode_of;
using testing::ScopedUmask;

// The bits of the three class files: private, shared with a group to read, and to write. The
// umask of the tests takes the group's write bit off a new file.
const char* const kModes[] = {"600", "640", "660"};

void make_private(Harness& h) {
    for (int k = 1; k <= 3; ++k) {
        const std::string mode = kModes[k - 1];
        fs::permissions(h.dir() / ("CLASS0" + std::to_string(k) + ".DAT"),
                        static_cast<fs::perms>(std::stoi(mode, nullptr, 8)));
    }
}

void expect_modes(const fs::path& folder) {
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "CLASS0" + std::to_string(k) + ".DAT";
        EXPECT_EQ(mode_of(folder / name), kModes[k - 1]) << folder / name;
    }
}

// Each copy takes the bits of its class file, also where it replaces an older copy whose bits
// were others.
TEST(BackupPermissions, EachCopyIsAsPrivateAsItsClassFile) {
    const ScopedUmask umask(022);
    Harness h;
    three_classes(h);
    make_private(h);
    h.use_drive('A');
    fixtures::put(h.drive_dir('A') / "CLASS02.DAT", "OLD COPY\r\n");
    fs::permissions(h.drive_dir('A') / "CLASS02.DAT", static_cast<fs::perms>(0644));

    h.run(kBackupToA);
    EXPECT_EQ(h.text(12, 31, 18), "BACKUP IS COMPLETE");
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS01.DAT"), kClass1);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS02.DAT"), kClass2);
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS03.DAT"), kClass3);
    expect_modes(h.drive_dir('A'));
    expect_modes(h.dir());
}

// The set-up writes each class's new file beside it and puts it in its place: the class file
// keeps its bits, and the backup made first holds the old files with theirs.
TEST(MarkingPeriodPermissions, EachClassFileKeepsItsBits) {
    const ScopedUmask umask(022);
    Harness h;
    three_classes(h);
    make_private(h);
    h.use_drive('A');

    h.run(" 82Pca<ret>");
    EXPECT_EQ(h.text(12, 20, 44), "CLASSES ARE NOW READY FOR NEW MARKING PERIOD");
    EXPECT_EQ(h.file("CLASS01.DAT"),
              lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 0 "}));
    EXPECT_EQ(h.file("CLASS02.DAT"), lines({"BIOLOGY", " 1 ", "CURIE, MARIE", " 0 "}));
    EXPECT_EQ(h.file("CLASS03.DAT"), lines({"CHEMISTRY", " 0 "}));
    expect_modes(h.dir());
    EXPECT_EQ(bytes_of(h.drive_dir('A') / "CLASS01.DAT"), kClass1);
    expect_modes(h.drive_dir('A'));
}

}  // namespace
}  // namespace scoreloom::maintenance
