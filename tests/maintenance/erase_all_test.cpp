// Erase all classes: its confirmation, the class files that go and those that stay, and the
// loaded class that outlives them.
#include <gtest/gtest.h>

#include "maintenance/marking_period.hpp"
#include "maintenance_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/palette.hpp"

namespace scoreloom::maintenance {
namespace {

using fixtures::three_classes;
using platform::DiskOp;
using testing::Harness;
using ui::Role;
using Names = std::vector<std::string>;
namespace code = platform::code;

// Files beside the classes: some are class files by their names, the others are not.
void other_files(Harness& h) {
    h.put_file("CLASSX.DAT", "X\r\n");
    h.put_file("CLASS.DAT", "NO NUMBER\r\n");
    h.put_file("CLASS18.DAT", "EIGHTEEN\r\n");
    h.put_file("CLASS01.BAK", "KEPT\r\n");
    h.put_file("XCLASS01.DAT", "KEPT\r\n");
    h.put_file("class02.dat", "KEPT\r\n");
}

TEST(EraseAllClasses, WarnsAndAsksForConfirmation) {
    Harness h;
    three_classes(h);
    auto r = h.run(" 83");
    EXPECT_EQ(r.waiting_at, "erase all classes");
    EXPECT_EQ(h.framed_title(), "ERASING ALL CLASS FILES");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(8, 38, 7), "CAUTION");
    EXPECT_EQ(h.attr(8, 38), h.role(Role::kAlert));
    EXPECT_EQ(h.text(13, 18, 49), "THIS MODULE ERASES ALL CLASS FILES FROM YOUR DISK");
    EXPECT_EQ(h.text(21, 15, 54), "ABORT          PROCEED WITH SETUP          SELECTION: ");
    EXPECT_EQ(h.screen().cursor_col(), 69);

    for (const char* key : {"a", "<esc>", "<ret>", "1"}) {
        SCOPED_TRACE(key);
        r = h.run(std::string(" 83") + key);
        EXPECT_EQ(r.waiting_at, "file maintenance");
        EXPECT_EQ(h.file_names(),
                  (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "PRINTOPT.PRF"}));
    }
}

TEST(EraseAllClasses, DeletesEveryClassFileByItsPattern) {
    Harness h;
    three_classes(h);
    other_files(h);
    auto r = h.run(" 83p");
    EXPECT_EQ(r.waiting_at, "erase all classes");
    EXPECT_EQ(h.text(12, 28, 28), "ALL CLASSES HAVE BEEN ERASED");
    EXPECT_EQ(h.attr(12, 28), h.role(Role::kEmphasis));
    EXPECT_EQ(h.text(8, 38, 8), std::string(8, ' '));
    EXPECT_EQ(h.trimmed_row(13), "");
    EXPECT_EQ(h.trimmed_row(21), "");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    EXPECT_EQ(h.file_names(),
              (Names{"CLASS01.BAK", "PRINTOPT.PRF", "XCLASS01.DAT", "class02.dat"}));

    // The directory is empty from then on.
    for (const char* keys : {" 83p 12", " 83p 8"}) {
        SCOPED_TRACE(keys);
        r = h.run(keys);
        EXPECT_EQ(h.text(12, 32, 18), "NO CLASSES ON FILE");
    }
}

// A link under a class file name is the class's name in this folder: erasing removes the link
// and never the file it points to, which lies outside. A folder is no class file and stays,
// with what it holds; every class file beside it still goes.
TEST(EraseAllClasses, RemovesLinksButNeverWhatTheyPointToNorAFolder) {
    Harness h;
    three_classes(h);
    const auto outside = testing::make_temp_dir();
    const std::string linked = testing::class_file("GEOLOGY", {"LYELL, CHARLES"});
    fixtures::put(outside / "GEOLOGY.DAT", linked);
    std::filesystem::create_symlink(outside / "GEOLOGY.DAT", h.dir() / "CLASS05.DAT");
    std::filesystem::create_symlink(outside / "GONE.DAT", h.dir() / "CLASSX.DAT");
    std::filesystem::create_directory(h.dir() / "CLASSDIR.DAT");
    h.put_file("CLASSDIR.DAT/CLASS01.DAT", "INSIDE\r\n");

    // Start-up takes the linked class as class 4 (the link moves into the free slot).
    auto r = h.run(" 83p");
    EXPECT_EQ(r.waiting_at, "erase all classes");
    EXPECT_EQ(h.text(12, 28, 28), "ALL CLASSES HAVE BEEN ERASED");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.file_names(), (Names{"CLASSDIR.DAT", "PRINTOPT.PRF"}));
    EXPECT_EQ(h.file("CLASSDIR.DAT/CLASS01.DAT"), "INSIDE\r\n");
    EXPECT_EQ(fixtures::bytes_of(outside / "GEOLOGY.DAT"), linked);
    std::filesystem::remove_all(outside);
}

TEST(EraseAllClasses, ALoadedClassStaysLoadedAndCanBeSavedAgain) {
    Harness h;
    three_classes(h);
    // Class 2 is loaded, then every class is erased.
    auto r = h.run(" 122<ret>m83P 7");
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.framed_title(), "BIOLOGY");
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_EQ(h.file_names(), (Names{"CLASS02.DAT", "PRINTOPT.PRF"}));
    EXPECT_EQ(h.file("CLASS02.DAT"), testing::class_file("BIOLOGY", {"CURIE, MARIE"}));

    // The next start-up moves it into slot 1.
    r = h.run(" 12");
    EXPECT_EQ(h.text(5, 30, 12), " 1 . BIOLOGY");
    EXPECT_EQ(h.file_names(), (Names{"CLASS01.DAT", "PRINTOPT.PRF"}));
}

TEST(EraseAllClasses, AFailureGoesToTheGeneralRecoveryAndKeepsTheDirectory) {
    Harness h;
    three_classes(h);
    h.faults().fail(DiskOp::kRemoveClassFiles, 1, code::kPermissionDenied);
    auto r = h.run(" 83p");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_EQ(h.file_names(), (Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "PRINTOPT.PRF"}));
    h.faults().fail(DiskOp::kRemoveClassFiles, 1, code::kPermissionDenied);
    r = h.run(" 83pm12");
    EXPECT_EQ(r.waiting_at, "class list");
    EXPECT_EQ(h.text(7, 30, 14), " 3 . CHEMISTRY");
}

}  // namespace
}  // namespace scoreloom::maintenance
