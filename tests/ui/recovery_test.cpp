// The recovery handlers: the failure screens, their keys, and the fatal error report.
#include "ui/recovery.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "support/harness.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {
namespace {

using platform::DiskOp;
using testing::Harness;
using testing::Rig;
namespace code = platform::code;

void expect_retry_or_menu_bar(const Harness& h) {
    EXPECT_EQ(h.text(22, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(h.text(23, 15, 5), "RETRY");
    EXPECT_EQ(h.text(23, 35, 4), "MENU");
    EXPECT_EQ(h.text(23, 59, 11), "SELECTION: ");
}

TEST(GeneralRecovery, APrintOptionsFileWithoutANumberStopsStartUp) {
    struct Case {
        const char* content;
        const char* keys;
    };
    for (const Case& c : {Case{"", "R"}, Case{"abc\r\n", "m"}, Case{" - \r\n", "x"}}) {
        Harness h;
        h.put_file("PRINTOPT.PRF", c.content);
        auto r = h.run("");
        SCOPED_TRACE(c.content);
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.beeps(), 1);
        EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        EXPECT_EQ(h.attr(14, 22), h.role(Role::kAlert));
        expect_retry_or_menu_bar(h);
        // The title screen is not shown.
        EXPECT_EQ(h.text(7, 31, 11), std::string(11, ' '));
        // R leads to the backup's first screen, any other key to the main menu.
        r = h.run(c.keys);
        EXPECT_EQ(r.waiting_at, *c.keys == 'R' ? "backup" : "main menu");
        EXPECT_EQ(h.file("PRINTOPT.PRF"), c.content);
    }
}

TEST(GeneralRecovery, CodeFor61And53IsInsufficientSpace) {
    for (int failure : {code::kDiskFull, code::kFileNotFound}) {
        SCOPED_TRACE(failure);
        Harness h;
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        h.faults().fail(DiskOp::kReadLine, 1, failure);
        auto r = h.run("");
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(h.text(14, 23, 38), "INSUFFICIENT SPACE ON DESTINATION DISK");
        EXPECT_EQ(h.attr(14, 23), h.role(Role::kAlert));
        expect_retry_or_menu_bar(h);
    }
}

TEST(GeneralRecovery, ACode53WhileARevisionIsSavedKeepsTheRevisedGrade) {
    const std::string example = testing::example_class_file();
    Harness h;
    h.put_file("CLASS01.DAT", example);
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    // Loads class 1, revises ADAMS, JOHN's grade on assignment 1 from 85 to 50.
    const std::string revise = " 121<ret>m42e1<ret>c1<ret>y50<ret>";
    h.faults().fail(DiskOp::kCreate, 1, code::kFileNotFound, "CLASS01.DAT");
    auto r = h.run(revise);
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.beeps(), 1);
    // The revision screen stays above the message.
    EXPECT_EQ(h.text(6, 23, 20), "STUDENT: ADAMS, JOHN");
    EXPECT_EQ(h.trimmed_row(14), std::string(22, ' ') + "INSUFFICIENT SPACE ON DESTINATION DISK");
    EXPECT_EQ(h.attr(14, 23), h.role(Role::kAlert));
    for (int row = 15; row <= 21; ++row)
        EXPECT_EQ(h.trimmed_row(row), "") << row;
    expect_retry_or_menu_bar(h);
    EXPECT_EQ(h.file("CLASS01.DAT"), example);

    // M leads to the main menu with the class loaded and the revised grade in it: item 7 saves it.
    h.faults().fail(DiskOp::kCreate, 1, code::kFileNotFound, "CLASS01.DAT");
    r = h.run(revise + "M7");
    EXPECT_EQ(r.waiting_at, "save data");
    std::string revised = example;
    revised.replace(revised.find("\r\n 85 \r\n"), 8, "\r\n 50 \r\n");
    EXPECT_EQ(h.file("CLASS01.DAT"), revised);
}

TEST(GeneralRecovery, AnUnreadyDriveAtStartUpIsAProblemWithTheDrive) {
    Harness h;
    h.faults().fail(DiskOp::kOpenRead, 1, code::kDriveNotReady);
    auto r = h.run("");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    EXPECT_FALSE(h.exists("PRINTOPT.PRF"));
}

// A missing print options file that cannot be made (a write-protected or full disk, a folder
// in the way of its temporary name) does not keep the teacher from the classes: the run starts
// with page option 0, and nothing is left behind.
TEST(GeneralRecovery, APrintOptionsFileThatCannotBeMadeStartsWithPageOption0) {
    struct Case {
        const char* what;
        std::function<void(Harness&)> fault;
    };
    const std::vector<Case> cases{
        {"write-protected", [](Harness& h) { h.faults().refuse_writes(); }},
        {"full at its third byte", [](Harness& h) { h.calls().set_space_left(2); }},
        {"a folder in the way",
         [](Harness& h) { std::filesystem::create_directory(h.dir() / "~PRINTOPT.PRF.NEW"); }},
        {"its flush fails", [](Harness& h) {
             h.calls().fail(testing::FaultyCalls::Call::kFsync, 1, EIO, "~PRINTOPT.PRF.NEW");
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        c.fault(h);
        int page_option = -1;
        auto r = h.run(" ", [&](App& app) { page_option = app.page_option; });
        EXPECT_EQ(r.waiting_at, "main menu");
        EXPECT_EQ(page_option, 0);
        EXPECT_EQ(h.beeps(), 0);
        EXPECT_FALSE(h.exists("PRINTOPT.PRF"));
        EXPECT_EQ(h.file_names().front(), "CLASS01.DAT");
        EXPECT_EQ(h.file("CLASS01.DAT"), testing::example_class_file());
    }
}

// Loads slot 1 under the load-and-save recovery; returns where the recovery sent the program,
// or Dest::kStartup when the load went through.
Dest load_slot_1(Rig& rig) {
    App& app = rig.app();
    arm(app, Handler::kLoadAndSave);
    record::clear_class(app.record);
    app.record.loaded_slot = 1;
    try {
        ui::load_class(app);
    } catch (const Transfer& t) {
        return t.to;
    }
    return Dest::kStartup;
}

const std::string kClass = testing::example_class_file();

TEST(LoadAndSaveRecovery, AMissingClassFileIsRetriedUntilItIsThere) {
    Rig rig;
    rig.keys("r");
    try {
        load_slot_1(rig);
        FAIL();
    } catch (const testing::ScriptTerminal::ScriptEnded&) {
    }
    // Tried twice, failed twice: the message is on the screen again.
    EXPECT_EQ(rig.terminal().beeps(), 2);
    EXPECT_EQ(rig.text(12, 30, 23), "PROBLEM WITH DISK DRIVE");
    EXPECT_EQ(rig.attr(12, 30), rig.role(Role::kAlarm));
    EXPECT_EQ(rig.text(23, 59, 11), "SELECTION: ");

    Rig again;
    again.keys("R");
    again.faults().fail(DiskOp::kOpenRead, 1, code::kFileNotFound);
    again.put_file("CLASS01.DAT", kClass);
    EXPECT_EQ(load_slot_1(again), Dest::kStartup);
    EXPECT_EQ(again.app().record.subject, "ALGEBRA I");
    EXPECT_EQ(again.app().record.grade(1, 2), -1);
}

TEST(LoadAndSaveRecovery, ALoadGivenUpLeavesNoClassLoaded) {
    // The file ends in the middle of its grades.
    const std::string partial = kClass.substr(0, kClass.size() - 10);
    for (const char* key : {"m", "<esc>"}) {
        Rig rig;
        rig.put_file("CLASS01.DAT", partial);
        rig.keys(key);
        EXPECT_EQ(load_slot_1(rig), Dest::kMainMenu);
        EXPECT_EQ(rig.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
        EXPECT_EQ(rig.attr(14, 22), rig.role(Role::kAlarm));
        EXPECT_FALSE(rig.app().record.loaded());
        EXPECT_EQ(rig.app().record.loaded_slot, 0);
        EXPECT_EQ(rig.app().record.student_count, 0);
        EXPECT_EQ(rig.file("CLASS01.DAT"), partial);
    }
}

TEST(LoadAndSaveRecovery, RRepeatsTheFailedRead) {
    Rig rig;
    rig.put_file("CLASS01.DAT", kClass);
    rig.faults().fail(DiskOp::kReadLine, 5, code::kDriveNotReady);
    rig.keys("r");
    EXPECT_EQ(load_slot_1(rig), Dest::kStartup);
    EXPECT_EQ(rig.terminal().beeps(), 1);
    const auto& rec = rig.app().record;
    EXPECT_EQ(rec.assignment_count, 2);
    EXPECT_EQ(rec.pending_count, 2);
    EXPECT_EQ(rec.grade(2, 2), 78);
}

TEST(LoadAndSaveRecovery, ARefusedLineIsRefusedAgainOnRetry) {
    Rig rig;
    std::string too_many = kClass;
    too_many.replace(too_many.find(" 2 \r\nADAMS"), 3, " 51 ");
    rig.put_file("CLASS01.DAT", too_many);
    rig.keys("rrm");
    EXPECT_EQ(load_slot_1(rig), Dest::kMainMenu);
    EXPECT_EQ(rig.terminal().beeps(), 3);
    EXPECT_FALSE(rig.app().record.loaded());
}

}  // namespace
}  // namespace scoreloom::ui
