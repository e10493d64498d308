// SAVE DATA TO DISK as the teacher uses it, with a full disk and an unready drive.
#include <gtest/gtest.h>

#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::classes {
namespace {

using platform::DiskOp;
using testing::Harness;
using testing::lines;
using ui::Role;
namespace code = platform::code;

const std::string kExampleFile = testing::example_class_file();

// Puts the example class into the record as class slot 1, as if it had been loaded.
void load_example(ui::App& app) {
    // Replaces the whole record. A run starts with no class loaded, so each run that is to save
    // one is given this function.
    app.record = testing::example_class();
}

TEST(SaveData, WithNoClassLoadedWritesNothing) {
    Harness h;
    auto r = h.run(" 7");
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    // Start-up makes the print options file, so it is the only one expected; a class file, even an
    // empty one, would show up here.
    EXPECT_EQ(h.file_names(), std::vector<std::string>{"PRINTOPT.PRF"});
    r = h.run(" 7 ");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(SaveData, WritesTheLoadedClassIntoItsSlotsFile) {
    Harness h;
    auto r = h.run(" 7", load_example);
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.text(2, 34, 15), "\xBA  ALGEBRA I  \xBA");
    EXPECT_EQ(h.text(10, 15, 24), "NUMBER OF STUDENTS:  2  ");
    EXPECT_EQ(h.text(13, 15, 27), "NUMBER OF ASSIGNMENTS:  2  ");
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_EQ(h.file("CLASS01.DAT"), kExampleFile);
    // The whole folder is compared, so a working file left behind by the save would fail the test
    // as well.
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "PRINTOPT.PRF"}));
    r = h.run(" 7 ", load_example);
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(SaveData, TheMainMenuEndsAnEmptyBatch) {
    Harness h;
    // The record goes in with N and nothing pending, yet the file must say Y: the change happens
    // on the way through the main menu, before item 7 writes.
    h.run(" 7", [](ui::App& app) {
        load_example(app);
        app.record.pending_count = 0;
        app.record.grades_recorded = 'N';
    });
    // These are the lines after the names: 2 assignments, 0 pending, then Y. The student count is
    // also 2, but a name follows it, so it cannot match.
    EXPECT_NE(h.file("CLASS01.DAT").find(" 2 \r\n 0 \r\nY\r\n"), std::string::npos);
}

TEST(SaveData, ADiskFullNeverDestroysTheFileItReplaces) {
    Harness h;
    h.put_file("CLASS01.DAT", "OLD CONTENT\r\n 0 \r\n");
    // Start-up would make this file if it were missing. With it in place, the disk trouble set up
    // next is met by the save and not by start-up.
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    // The example class needs more than 40 bytes, so the space runs out with only part of it
    // written.
    h.faults().set_space_left(40);
    auto r = h.run(" 7", load_example);
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(14, 35, 9), "DISK FULL");
    EXPECT_EQ(h.attr(14, 35), h.role(Role::kAlarm));
    EXPECT_EQ(h.trimmed_row(2), "");  // a cleared screen
    EXPECT_EQ(h.text(23, 15, 5), "RETRY");
    EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
    // The old file is whole although writing had begun, so the new bytes cannot have gone straight
    // into it. The list of names below shows that the unfinished copy is gone too.
    EXPECT_EQ(h.file("CLASS01.DAT"), "OLD CONTENT\r\n 0 \r\n");
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "PRINTOPT.PRF"}));
}

TEST(SaveData, RAfterADiskFullSavesAgainFromTheStart) {
    Harness h;
    h.put_file("CLASS01.DAT", "OLD CONTENT\r\n 0 \r\n");
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    // The failure happens once, so the save that R starts finds a working disk.
    h.faults().fail(DiskOp::kWrite, 1, code::kDiskFull);
    auto r = h.run(" 7R", load_example);
    EXPECT_EQ(r.waiting_at, "save data");
    // One beep for the failure; the second save adds none.
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.text(10, 15, 24), "NUMBER OF STUDENTS:  2  ");
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_EQ(h.file("CLASS01.DAT"), kExampleFile);
}

TEST(SaveData, MenuAfterAFailureKeepsTheClassLoadedAndUnsaved) {
    Harness h;
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.faults().fail(DiskOp::kCreate, 1, code::kDriveNotReady);
    // M and the second 7 belong to the same run, so what is saved is the record still in memory
    // after the failure.
    auto r = h.run(" 7M7", load_example);
    EXPECT_EQ(r.waiting_at, "save data");
    // The second save, from the main menu, went through.
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_EQ(h.file("CLASS01.DAT"), kExampleFile);
}

TEST(SaveData, AnUnreadyDriveIsAProblemWithTheDestination) {
    Harness h;
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    // The same operation fails as in the disk full test with R; the code alone selects the other
    // message.
    h.faults().fail(DiskOp::kWrite, 1, code::kDriveNotReady);
    auto r = h.run(" 7", load_example);
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_EQ(h.attr(14, 22), h.role(Role::kAlarm));
    EXPECT_FALSE(h.exists("CLASS01.DAT"));

    // The first harness has used up its failure, so the retry gets a new folder and a new fault.
    Harness again;
    again.put_file("PRINTOPT.PRF", " 0 \r\n");
    again.faults().fail(DiskOp::kWrite, 1, code::kDriveNotReady);
    r = again.run(" 7r", load_example);
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(again.file("CLASS01.DAT"), kExampleFile);
}

}  // namespace
}  // namespace scoreloom::classes
