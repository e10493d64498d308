// Start-up, the title screen, the main menu and the ways the program ends, as a teacher sees them.
#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace scoreloom::shell {
namespace {

using testing::Harness;
using Kind = Outcome::Kind;

// Drives the program from start-up to its end with strings of keys and checks what a Harness
// recorded: the screen by row and column, colours, beeps, files and the outcome. Rows and columns
// count from 1 on a screen of 25 by 80. A run whose keys run out reports in waiting_at where it
// stopped; one that finishes sets ended and an outcome, which tells quitting from the break key.
// The first key of a run is spent on the title screen, so the strings that go further begin with a
// blank or another key for it. Settings, palette and files have to be set before the run that uses
// them.
TEST(TitleScreen, IsDrawnAsDesigned) {
    Harness h;
    h.settings().owner_notice = "LINCOLN HIGH SCHOOL";
    auto r = h.run("");
    EXPECT_EQ(r.waiting_at, "start-up");
    EXPECT_EQ(h.text(7, 31, 11), "BRINDLECOTE");
    EXPECT_EQ(h.text(17, 25, 19), "LINCOLN HIGH SCHOOL");
    EXPECT_EQ(h.text(12, 37, 9), "SCORELOOM");
    EXPECT_EQ(h.text(19, 38, 8), "Ver. 2.1");
    // The solid rectangle, with the product name inside it.
    EXPECT_EQ(h.text(8, 21, 41), std::string(41, '\xDB'));
    EXPECT_EQ(h.text(16, 21, 41), std::string(41, '\xDB'));
    // Row 12 adds up to the full width of the rectangle: 16 solid columns, the 9 of the name from
    // column 37, and 16 more from column 46, which makes 41.
    EXPECT_EQ(h.text(12, 21, 16), std::string(16, '\xDB'));
    EXPECT_EQ(h.text(12, 46, 16), std::string(16, '\xDB'));
    // Column 20 is the gap between the side of the double box at 19 and the rectangle that starts
    // at 21.
    EXPECT_EQ(h.text(8, 20, 1), " ");
    // The double box, the single box and the border of the screen.
    EXPECT_EQ(h.text(6, 19, 45), "\xC9" + std::string(43, '\xCD') + "\xBB");
    EXPECT_EQ(h.text(18, 19, 45), "\xC8" + std::string(43, '\xCD') + "\xBC");
    EXPECT_EQ(h.text(4, 10, 63), "\xDA" + std::string(61, '\xC4') + "\xBF");
    EXPECT_EQ(h.text(20, 10, 63), "\xC0" + std::string(61, '\xC4') + "\xD9");
    EXPECT_EQ(h.text(1, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(h.text(22, 1, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
    // The sides are checked only between the corner rows, here 1 and 22, since those rows were
    // compared whole above. The two loops below do the same for the inner boxes.
    for (int row = 2; row <= 21; ++row) {
        EXPECT_EQ(h.text(row, 1, 1), "\xBA");
        EXPECT_EQ(h.text(row, 80, 1), "\xBA");
    }
    for (int row = 5; row <= 19; ++row) {
        EXPECT_EQ(h.text(row, 10, 1), "\xB3");
        EXPECT_EQ(h.text(row, 72, 1), "\xB3");
    }
    for (int row = 7; row <= 17; ++row) {
        EXPECT_EQ(h.text(row, 19, 1), "\xBA");
        EXPECT_EQ(h.text(row, 63, 1), "\xBA");
    }
    EXPECT_EQ(h.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    EXPECT_EQ(h.trimmed_row(23), "");
    EXPECT_EQ(h.trimmed_row(24), "");
    EXPECT_TRUE(h.screen().cursor_shown());
    EXPECT_EQ(h.beeps(), 0);
}

TEST(TitleScreen, ColoursInBothPalettes) {
    for (bool mono : {false, true}) {
        Harness h;
        h.set_monochrome(mono);
        h.run("");
        SCOPED_TRACE(mono ? "monochrome" : "colour");
        // The title colour covers exactly the name, columns 37 to 45; column 36 beside it is
        // already normal.
        EXPECT_EQ(h.attr(12, 37), h.role(Role::kTitle));
        EXPECT_EQ(h.attr(12, 45), h.role(Role::kTitle));
        EXPECT_EQ(h.attr(12, 36), h.role(Role::kNormal));
        EXPECT_EQ(h.attr(7, 31), h.role(Role::kNormal));
        EXPECT_EQ(h.attr(1, 1), h.role(Role::kNormal));
        EXPECT_EQ(h.attr(25, 30), h.role(Role::kHighlight));
        EXPECT_EQ(h.attr(25, 1), h.role(Role::kNormal));
    }
    // The loop compares the screen with whatever the roles yield, so these lines pin the
    // attributes themselves. The second argument picks the monochrome palette.
    EXPECT_EQ(role_attr(Role::kNormal, false), (platform::Attr{15, 1, false}));
    EXPECT_EQ(role_attr(Role::kNormal, true), (platform::Attr{7, 0, false}));
    EXPECT_EQ(role_attr(Role::kTitle, false), (platform::Attr{4, 7, true}));
    EXPECT_EQ(role_attr(Role::kEmphasis, true), (platform::Attr{1, 0, false}));
    EXPECT_EQ(role_attr(Role::kAlarm, false), (platform::Attr{15, 4, true}));
    EXPECT_EQ(role_attr(Role::kAlarm, true), (platform::Attr{4, 0, true}));
}

// The notice starts at column 25 and the side of the box is at 63, which leaves 38 columns. Of the
// 50 letters 38 are shown, and the escape sequence behind them lies past the cut.
TEST(TitleScreen, OwnerNoticeStaysInsideItsBox) {
    Harness h;
    h.settings().owner_notice = std::string(50, 'O') + "\x1b[2J";
    h.run("");
    EXPECT_EQ(h.text(17, 25, 38), std::string(38, 'O'));
    EXPECT_EQ(h.text(17, 63, 1), "\xBA");
}

TEST(MainMenu, FollowsAnyKeyOnTheTitleScreen) {
    Harness h;
    auto r = h.run("<f3>");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(h.text(1, 34, 15), "\xC9" + std::string(13, '\xCD') + "\xBB");
    EXPECT_EQ(h.text(2, 34, 15), "\xBA  SCORELOOM  \xBA");
    const char* items[] = {"1.  SELECT CLASS",      "2.  ENTER ASSIGNMENTS", "3.  ENTER GRADES",
                           "4.  EXAMINE DATA",      "5.  ADD NEW STUDENTS",  "6.  PRINT REPORTS",
                           "7.  SAVE DATA TO DISK", "8.  FILE MAINTENANCE",  "9.  QUIT"};
    // Items stand on the even rows 6 to 22 with a blank row after each of the first eight; the
    // last one is followed by the double line on row 23.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(h.trimmed_row(6 + 2 * i), std::string(30, ' ') + items[i]);
        EXPECT_EQ(h.trimmed_row(7 + 2 * i), i < 8 ? "" : std::string(80, '\xCD'));
    }
    // The trimmed row loses the blank after the colon, but the cursor still counts it: 24 + 36 =
    // 60.
    EXPECT_EQ(h.trimmed_row(25), std::string(23, ' ') + "ENTER THE NUMBER OF YOUR SELECTION:");
    EXPECT_EQ(h.attr(25, 24), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(6, 31), h.role(Role::kNormal));
    EXPECT_EQ(h.screen().cursor_row(), 25);
    EXPECT_EQ(h.screen().cursor_col(), 60);
    EXPECT_TRUE(h.screen().cursor_shown());
}

TEST(MainMenu, InvalidKeysBeepOnceEachAndChangeNothing) {
    Harness h;
    h.run(" ");
    // A copy, taken before the next run draws over the harness's screen, to compare row by row
    // afterwards.
    const platform::Screen menu = h.screen();
    auto r = h.run(" 0a<ret><esc><f1><left>Z");
    EXPECT_EQ(r.waiting_at, "main menu");
    // The leading blank leaves the title screen; the seven keys after it are 0, a, Enter, Esc, F1,
    // Left and Z.
    EXPECT_EQ(h.beeps(), 7);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(h.row(row), menu.row_text(row));
}

TEST(MainMenu, QuitEndsAtOnceWithAClearedScreen) {
    Harness h;
    // The three zeros are refused without ending anything, and 9 then quits without asking for a
    // further key.
    auto r = h.run(" 0009");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.outcome.kind, Kind::kQuit);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(h.trimmed_row(row), "");
}

TEST(MainMenu, ItemsStillToBeBuiltComeBackToTheMenu) {
    Harness h;
    // Item 8 with no classes on file shows "NO CLASSES ON FILE" and its pause takes a key.
    auto r = h.run(" 123456899");
    // The first 9 answers that pause and the second one is item 9, so the run ends instead of
    // waiting.
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.outcome.kind, Kind::kQuit);
    EXPECT_EQ(h.beeps(), 0);
}

TEST(BreakKey, EndsTheProgramAtOnceWithoutSaving) {
    Harness h;
    // Break is tried on the title screen, at the main menu and after item 7. In the second string
    // the 9 must not be reached, or the outcome would be kQuit.
    for (const char* keys : {"<break>", " <break>9", " 7<break>"}) {
        auto r = h.run(keys);
        ASSERT_TRUE(r.ended) << keys;
        EXPECT_EQ(r.outcome.kind, Kind::kBreak) << keys;
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(h.trimmed_row(row), "");
    }
}

// Getting past the title screen is enough to create the file: a 0 between blanks, then CR LF, five
// bytes in all.
TEST(PrintOptions, AMissingFileIsCreatedHoldingZero) {
    Harness h;
    auto r = h.run(" ");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(h.file("PRINTOPT.PRF"), std::string("\x20\x30\x20\x0D\x0A", 5));
    EXPECT_EQ(h.beeps(), 0);
}

TEST(PrintOptions, AnExistingFileIsLeftAsItIs) {
    // Besides the two forms the program writes itself, these are a number other than 0 or 1, a
    // file without a line end, and blank lines before the value. Start-up must neither rewrite
    // them nor stop on them.
    for (const char* content : {" 1 \r\n", "   7\r\n", "1", " 0 \r\n", "\r\n  \r\n 1 \r\n"}) {
        Harness h;
        h.put_file("PRINTOPT.PRF", content);
        auto r = h.run(" ");
        EXPECT_EQ(r.waiting_at, "main menu") << content;
        EXPECT_EQ(h.file("PRINTOPT.PRF"), content);
        EXPECT_EQ(h.file_names(), std::vector<std::string>{"PRINTOPT.PRF"});
    }
}

}  // namespace
}  // namespace scoreloom::shell
