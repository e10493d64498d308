// The report menu and the options screen with the print options file.
#include <gtest/gtest.h>

#include "report_fixtures.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::reports {
namespace {

using fixtures::load_and_open_reports;
using testing::Harness;

// Plays keys into the program through a Harness and checks the screen, the beeps and the files
// that result. A run stops where its keys run out, and waiting_at names the place that would take
// the next one. Runs on one Harness start again at the title screen but share its files, so a
// later run sees what an earlier one wrote. The class file therefore has to be in place before
// load_and_open_reports can load it. The print option passes between runs in PRINTOPT.PRF, where 0
// stands for selection 2 and 1 for selection 1.
TEST(ReportMenu, ShowsTheSixItems) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    auto r = h.run(load_and_open_reports());
    EXPECT_EQ(r.waiting_at, "report menu");
    EXPECT_EQ(h.text(2, 30, 21), "\xBA  PRINTED REPORTS  \xBA");
    EXPECT_EQ(h.text(8, 31, 24), "1.  GRADES, ENTIRE CLASS");
    EXPECT_EQ(h.text(10, 31, 23), "2.  GRADES, ONE STUDENT");
    EXPECT_EQ(h.text(12, 31, 20), "3.  SUMMARY AVERAGES");
    EXPECT_EQ(h.text(14, 31, 10), "4.  ROSTER");
    EXPECT_EQ(h.text(16, 31, 11), "5.  OPTIONS");
    EXPECT_EQ(h.text(18, 31, 8), "6.  MENU");
    EXPECT_EQ(h.text(25, 24, 36), "ENTER THE NUMBER OF YOUR SELECTION: ");
    EXPECT_EQ(h.screen().cursor_col(), 60);
}

// Eight refused keys give eight beeps: 0, 7, 8, 9, q, Z, F1 and Enter. In the second run x is no
// choice either, and the 6 after it still leaves.
TEST(ReportMenu, OtherKeysBeepAndSixLeaves) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    auto r = h.run(load_and_open_reports() + "0789qZ<f1><ret>");
    EXPECT_EQ(r.waiting_at, "report menu");
    EXPECT_EQ(h.beeps(), 8);
    // Refused keys are not echoed: columns 60 to 78 stay blank, and the cursor stays right behind
    // the prompt, at 24 + 36 = 60.
    EXPECT_EQ(h.text(25, 60, 19), std::string(19, ' '));
    EXPECT_EQ(h.screen().cursor_row(), 25);
    EXPECT_EQ(h.screen().cursor_col(), 60);
    r = h.run(load_and_open_reports() + "x6");
    EXPECT_EQ(r.waiting_at, "main menu");
}

TEST(ReportMenu, RefusesWithoutAClassOrWithoutStudents) {
    Harness h;
    auto r = h.run(" 6");
    EXPECT_EQ(h.framed_title(), "PRINTED REPORTS");
    EXPECT_EQ(h.text(12, 23, 39), "NO CLASSES HAVE BEEN LOADED INTO MEMORY");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    r = h.run(" 6x");
    EXPECT_EQ(r.waiting_at, "main menu");

    // The smallest class file: a name, no students and no assignments, so it ends after the second
    // count. The class loads, but the report menu is still refused.
    h.put_file("CLASS01.DAT", testing::lines({"DRAMA", " 0 ", " 0 "}));
    r = h.run(load_and_open_reports());
    EXPECT_EQ(h.text(12, 26, 32), "NO STUDENTS SHOWN FOR THIS CLASS");
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
}

TEST(OptionsScreen, ShowsTheCurrentSelection) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    // No print options file: start-up creates it holding 0, shown as selection 2.
    auto r = h.run(load_and_open_reports() + "5");
    EXPECT_EQ(r.waiting_at, "print options");
    EXPECT_EQ(h.text(2, 34, 13), "\xBA  OPTIONS  \xBA");
    EXPECT_EQ(h.text(6, 20, 43), "OPTION APPLIES TO REPORT OF FULL CLASS ONLY");
    EXPECT_EQ(h.text(11, 18, 37), "1.  BEGIN EACH STUDENT AT TOP OF PAGE");
    EXPECT_EQ(h.text(14, 18, 50), "2.  PRINT EACH STUDENT CONSECUTIVELY (SAVES PAPER)");
    EXPECT_EQ(h.text(18, 29, 23), "CURRENT SELECTION:   2 ");
    EXPECT_EQ(h.text(25, 24, 36), "ENTER THE NUMBER OF YOUR SELECTION: ");
    // Only 1 and 2 are taken.
    r = h.run(load_and_open_reports() + "53a<f2>");
    // The 5 opens the options screen, so the three beeps belong to 3, a and F2.
    EXPECT_EQ(h.beeps(), 3);
    EXPECT_EQ(h.screen().cursor_col(), 60);
}

// The first file has its blanks in other places than the " 0 \r\n" the program writes, so a
// needless rewrite would show in the bytes.
TEST(OptionsScreen, WritesTheFileOnlyWhenTheChoiceChanges) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    // A file the program did not write: the same choice leaves it untouched.
    h.put_file("PRINTOPT.PRF", "   0\r\n");
    auto r = h.run(load_and_open_reports() + "52");
    EXPECT_EQ(h.file("PRINTOPT.PRF"), "   0\r\n");
    EXPECT_EQ(h.text(18, 48, 4), "  2 ");
    EXPECT_EQ(h.text(25, 20, 7), "SUBMENU");

    // The other choice is written at once, before the bar is answered, and survives a restart.
    r = h.run(load_and_open_reports() + "51");
    EXPECT_EQ(r.waiting_at, "print options");
    EXPECT_EQ(h.file("PRINTOPT.PRF"), std::string("\x20\x31\x20\x0D\x0A", 5));
    EXPECT_EQ(h.text(18, 48, 4), "  1 ");
    // Passes when the cursor is hidden or stands on another row; it must not be visible on the row
    // of the selection.
    EXPECT_FALSE(h.screen().cursor_shown() && h.screen().cursor_row() == 18);
    r = h.run(load_and_open_reports() + "5");
    EXPECT_EQ(h.text(18, 29, 23), "CURRENT SELECTION:   1 ");
    r = h.run(load_and_open_reports() + "52");
    EXPECT_EQ(h.file("PRINTOPT.PRF"), std::string("\x20\x30\x20\x0D\x0A", 5));
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "PRINTOPT.PRF"}));
}

// The 2 repeats the 0 that start-up stored, so the bar must come up even when there is no change
// to write.
TEST(OptionsScreen, TheBarLeadsToTheReportMenuOrTheMainMenu) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    auto r = h.run(load_and_open_reports() + "52s");
    EXPECT_EQ(r.waiting_at, "report menu");
    r = h.run(load_and_open_reports() + "52x");
    EXPECT_EQ(r.waiting_at, "main menu");
}

// The old file stays whole when the rewrite fails, on a full disk at any byte or a refused
// close; the general recovery reports it.
TEST(OptionsScreen, AFailedWriteKeepsTheOldFile) {
    struct Case {
        // A negative value leaves the disk without a limit.
        long space_left;
        bool refuse_close;
        const char* message;
    };
    // The new content is the five bytes " 1 \r\n": with no space left it fails at once, with 3 it
    // fails partway through.
    for (const Case& c : {Case{0, false, "INSUFFICIENT SPACE ON DESTINATION DISK"},
                          Case{3, false, "INSUFFICIENT SPACE ON DESTINATION DISK"},
                          Case{-1, true, "PROBLEM WITH DESTINATION DRIVE OR DISK"}}) {
        SCOPED_TRACE(c.message);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        // Put there first so that start-up does not have to create it under the faults set below;
        // it holds 0, so choosing 1 is a change that has to be written.
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        if (c.space_left >= 0) h.faults().set_space_left(c.space_left);
        if (c.refuse_close) {
            h.faults().fail(platform::DiskOp::kClose, 0, platform::code::kPermissionDenied,
                            "PRINTOPT.PRF");
        }
        h.run(load_and_open_reports() + "51");
        EXPECT_NE(h.row(14).find(c.message), std::string::npos) << h.row(14);
        EXPECT_EQ(h.file("PRINTOPT.PRF"), " 0 \r\n");
        // No part-written file may stay behind beside the old one.
        EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "PRINTOPT.PRF"}));
    }
}

}  // namespace
}  // namespace scoreloom::reports
