// Erase all classes: its confirmation, the class files that go and those that stay, and the
// loaded class that outlives them.
#include <gtest/gtest.h>

#include <cerrno>

#include "maintenance/marking_period.hpp"
#include "maintenance_fixtures.hpp"
#include "record/class_file.hpp"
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

// After a completed erase the class list has no class to show, in this run and after a start:
// only "NO CLASSES ON FILE" and the pause, which leads to the main menu.
TEST(EraseAllClasses, LeavesTheClassListWithNoClass) {
    Harness h;
    three_classes(h);
    for (const char* keys : {" 83p 12", " 12"}) {
        SCOPED_TRACE(keys);
        auto r = h.run(keys);
        EXPECT_EQ(r.waiting_at, "class list");
        EXPECT_EQ(r.class_count, 0);
        EXPECT_EQ(h.framed_title(), "");
        for (int row = 1; row <= 25; ++row) {
            const std::string text = h.trimmed_row(row);
            if (row == 12) {
                EXPECT_EQ(text, std::string(31, ' ') + "NO CLASSES ON FILE") << row;
            } else if (row == 24) {
                EXPECT_EQ(text, std::string(80, '\xCD')) << row;
            } else if (row != 25) {
                EXPECT_EQ(text, "") << row;
            }
            for (const char* subject : {"ALGEBRA I", "BIOLOGY", "CHEMISTRY"})
                EXPECT_EQ(text.find(subject), std::string::npos) << row;
        }
        EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
        r = h.run(std::string(keys) + " ");
        EXPECT_EQ(r.waiting_at, "main menu");
    }
}

// Deleting that fails part-way (the names go in order, so CLASS01.DAT first) leaves the classes
// that the folder still holds: the directory is made anew from them, renumbered as start-up
// does, before the failure is shown. The class list shows them, and R backs up exactly them
// without finding a class missing (which would delete the drive's older backup).
TEST(EraseAllClasses, AFailurePartWayLeavesTheDirectoryAsTheFolderHoldsIt) {
    using Call = testing::FaultyCalls::Call;
    struct Case {
        const char* what;
        std::function<void(Harness&)> fault;
        Names listed;
    };
    const std::vector<Case> cases{
        {"nothing deleted",
         [](Harness& h) { h.faults().fail(DiskOp::kRemoveClassFiles, 1, code::kDriveNotReady); },
         {" 1 . ALGEBRA I", " 2 . BIOLOGY", " 3 . CHEMISTRY"}},
        {"the second class file not deleted",
         [](Harness& h) { h.calls().fail(Call::kUnlink, 1, EIO, "CLASS02.DAT"); },
         {" 1 . BIOLOGY", " 2 . CHEMISTRY"}},
        {"the third class file not deleted",
         [](Harness& h) { h.calls().fail(Call::kUnlink, 1, EACCES, "CLASS03.DAT"); },
         {" 1 . CHEMISTRY"}},
        {"the folder's flush after every deletion",
         [](Harness& h) {
             // Once the grade history has recorded the classes: the flush after the deletions.
             h.calls().before(Call::kUnlink, "CLASS01.DAT",
                              [&h] { h.calls().fail(Call::kFsync, 1, EIO, "."); });
         },
         {}},
    };
    const std::vector<std::string> files{fixtures::kClass1, fixtures::kClass2, fixtures::kClass3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        h.use_drive('A');
        c.fault(h);
        auto r = h.run(" 83p");
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(r.class_count, static_cast<int>(c.listed.size()));
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        // The class files left, renumbered from 1 in their order, byte for byte.
        Names class_files;
        for (const std::string& name : h.file_names()) {
            if (platform::matches_class_pattern(name)) class_files.push_back(name);
        }
        ASSERT_EQ(class_files.size(), c.listed.size());
        const std::size_t gone = files.size() - c.listed.size();
        for (std::size_t i = 0; i < class_files.size(); ++i) {
            EXPECT_EQ(class_files[i], record::class_file_name(static_cast<int>(i) + 1));
            EXPECT_EQ(h.file(class_files[i]), files[gone + i]);
        }

        // M, then the class list of class selection.
        Harness menu;
        three_classes(menu);
        c.fault(menu);
        r = menu.run(" 83pm12");
        if (c.listed.empty()) {
            EXPECT_EQ(r.waiting_at, "class list");
            EXPECT_EQ(menu.text(12, 32, 18), "NO CLASSES ON FILE");
        } else {
            EXPECT_EQ(r.waiting_at, "class list");
            EXPECT_EQ(menu.framed_title(), "CLASSES ON FILE");
            for (std::size_t i = 0; i < c.listed.size(); ++i) {
                EXPECT_EQ(menu.trimmed_row(5 + static_cast<int>(i)),
                          std::string(29, ' ') + c.listed[i]);
            }
            EXPECT_EQ(menu.trimmed_row(5 + static_cast<int>(c.listed.size())), "");
        }

        // R: the backup's first screen, and a backup of exactly the classes left.
        Harness retry;
        three_classes(retry);
        retry.use_drive('A');
        c.fault(retry);
        r = retry.run(" 83pr" + fixtures::kBackupToA.substr(3));
        EXPECT_EQ(r.waiting_at, "backup");
        EXPECT_EQ(retry.text(12, 31, 18), "BACKUP IS COMPLETE");
        Names copies;
        for (std::size_t i = 0; i < c.listed.size(); ++i)
            copies.push_back(record::class_file_name(static_cast<int>(i) + 1));
        EXPECT_EQ(retry.drive_file_names('A'), copies);
    }
}

// A class loaded before an erase that fails part-way stays loaded (as after a complete erase)
// and is saved into its own file: the one it was renumbered to, or, when its file is gone, a
// slot that no other class's file holds; never over another class.
TEST(EraseAllClasses, AClassLoadedBeforeAFailedEraseIsSavedIntoItsOwnFile) {
    using Call = testing::FaultyCalls::Call;
    struct Case {
        const char* what;
        const char* load;
        Names files;  // after the save
        std::vector<std::string> bytes;
    };
    const std::string biology = testing::class_file("BIOLOGY", {"CURIE, MARIE"});
    for (const Case& c : {
             Case{"its file renumbered",
                  "2",
                  Names{"CLASS01.DAT", "CLASS02.DAT", "PRINTOPT.PRF"},
                  {biology, fixtures::kClass3}},
             Case{"its file gone",
                  "1",
                  Names{"CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "PRINTOPT.PRF"},
                  {fixtures::kClass2, fixtures::kClass3, fixtures::kClass1}},
         }) {
        SCOPED_TRACE(c.what);
        Harness h;
        three_classes(h);
        // CLASS01.DAT goes, CLASS02.DAT will not.
        h.calls().fail(Call::kUnlink, 1, EIO, "CLASS02.DAT");
        auto r = h.run(std::string(" 12") + c.load + "<ret>m83pm7");
        EXPECT_EQ(r.waiting_at, "save data");
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        EXPECT_EQ(h.file_names(), c.files);
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            const std::string name = record::class_file_name(static_cast<int>(i) + 1);
            EXPECT_EQ(h.file(name), c.bytes[i]) << name;
        }
    }
}

}  // namespace
}  // namespace scoreloom::maintenance
