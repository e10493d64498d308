// Start-up, the title screen, the main menu and the ways the program ends, as a teacher sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::app {
namespace {

using testing::Harness;
using ui::App;
using ui::Role;
using ui::role_attr;
using Kind = Outcome::Kind;

// Runs the program in a Harness on a script of keys and checks what it leaves behind: text and
// colours on the screen, beeps, files in the folder and the outcome. Each run begins again at
// start-up, so a script opens with a key for the title screen, but the folder of one Harness lasts
// from run to run. Faults and settings must therefore be in place before the run that is to meet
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
    // The name fills a gap left exactly for it: 16 blocks from column 21, 9 letters from column 37
    // and 16 blocks from column 46 make up the 41 columns of the rectangle.
    EXPECT_EQ(h.text(12, 21, 16), std::string(16, '\xDB'));
    EXPECT_EQ(h.text(12, 46, 16), std::string(16, '\xDB'));
    // Column 20 is the blank gap between the double box at column 19 and the rectangle, which
    // starts at column 21.
    EXPECT_EQ(h.text(8, 20, 1), " ");
    // The double box, the single box and the border of the screen.
    EXPECT_EQ(h.text(6, 19, 45), "\xC9" + std::string(43, '\xCD') + "\xBB");
    EXPECT_EQ(h.text(18, 19, 45), "\xC8" + std::string(43, '\xCD') + "\xBC");
    EXPECT_EQ(h.text(4, 10, 63), "\xDA" + std::string(61, '\xC4') + "\xBF");
    EXPECT_EQ(h.text(20, 10, 63), "\xC0" + std::string(61, '\xC4') + "\xD9");
    EXPECT_EQ(h.text(1, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(h.text(22, 1, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
    // The corners sit on rows 1 and 22, so the sides are checked on the rows between them. The two
    // loops below do the same for the boxes with corners on rows 4 and 20 and on rows 6 and 18.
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
        // Columns 37 and 45 are the first and last letters of the product name. Column 36 is the
        // last block before it and must keep the normal colour, so the title colour may not spill
        // over.
        EXPECT_EQ(h.attr(12, 37), h.role(Role::kTitle));
        EXPECT_EQ(h.attr(12, 45), h.role(Role::kTitle));
        EXPECT_EQ(h.attr(12, 36), h.role(Role::kNormal));
        EXPECT_EQ(h.attr(7, 31), h.role(Role::kNormal));
        EXPECT_EQ(h.attr(1, 1), h.role(Role::kNormal));
        EXPECT_EQ(h.attr(25, 30), h.role(Role::kHighlight));
        EXPECT_EQ(h.attr(25, 1), h.role(Role::kNormal));
    }
    // These are literal colours rather than a comparison with h.role, so a deliberate change to a
    // palette has to be made here as well.
    EXPECT_EQ(role_attr(Role::kNormal, false), (platform::Attr{15, 1, false}));
    EXPECT_EQ(role_attr(Role::kNormal, true), (platform::Attr{7, 0, false}));
    EXPECT_EQ(role_attr(Role::kTitle, false), (platform::Attr{4, 7, true}));
    EXPECT_EQ(role_attr(Role::kEmphasis, true), (platform::Attr{1, 0, false}));
    EXPECT_EQ(role_attr(Role::kAlarm, false), (platform::Attr{15, 4, true}));
    EXPECT_EQ(role_attr(Role::kAlarm, true), (platform::Attr{4, 0, true}));
}

TEST(TitleScreen, OwnerNoticeStaysInsideItsBox) {
    Harness h;
    h.settings().owner_notice = std::string(50, 'O') + "\x1b[2J";
    h.run("");
    // The notice has columns 25 to 62, so 38 of the 50 letters show and the border at column 63
    // survives. The escape sequence comes after the cut.
    EXPECT_EQ(h.text(17, 25, 38), std::string(38, 'O'));
    EXPECT_EQ(h.text(17, 63, 1), "\xBA");
}

// The setting comes from a UTF-8 environment: each character takes one column, an accented
// letter shows as itself, and a character the screen cannot show, or a stray byte, as one "?".
TEST(TitleScreen, OwnerNoticeShowsItsAccentedLetters) {
    struct Case {
        std::string setting;
        std::string shown;
    };
    const Case cases[] = {
        {"Escuela Jos\u00e9 Mart\u00ed", "Escuela Jos\x82 Mart\xA1"},
        {"M\u00fcller \u2014 \u674e \xFF end", "M\x81ller ? ? ? end"},
        {std::string(40, 'x') + "\u00e9", std::string(38, 'x')},
        {std::string(37, 'x') + "\u00c5\u00c7", std::string(37, 'x') + "\x8F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Harness h;
        h.settings().owner_notice = c.setting;
        h.run("");
        // Padding to 38 columns also proves that nothing follows a short notice. An expected text
        // longer than 38 would make the unsigned subtraction wrap round.
        EXPECT_EQ(h.text(17, 25, 38), c.shown + std::string(38 - c.shown.size(), ' '));
        EXPECT_EQ(h.text(17, 63, 1), "\xBA");
    }
}

TEST(MainMenu, FollowsAnyKeyOnTheTitleScreen) {
    Harness h;
    // A function key sends no printable character, which makes it a stricter trial of "any key"
    // than a letter.
    auto r = h.run("<f3>");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(h.text(1, 34, 15), "\xC9" + std::string(13, '\xCD') + "\xBB");
    EXPECT_EQ(h.text(2, 34, 15), "\xBA  SCORELOOM  \xBA");
    const char* items[] = {"1.  SELECT CLASS",      "2.  ENTER ASSIGNMENTS", "3.  ENTER GRADES",
                           "4.  EXAMINE DATA",      "5.  ADD NEW STUDENTS",  "6.  PRINT REPORTS",
                           "7.  SAVE DATA TO DISK", "8.  FILE MAINTENANCE",  "9.  QUIT"};
    // Items stand on every second row from 6 to 22 with blank rows between. After the ninth, row 7
    // + 2 * 8 = 23 holds the double rule instead of a blank.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(h.trimmed_row(6 + 2 * i), std::string(30, ' ') + items[i]);
        EXPECT_EQ(h.trimmed_row(7 + 2 * i), i < 8 ? "" : std::string(80, '\xCD'));
    }
    EXPECT_EQ(h.trimmed_row(25), std::string(23, ' ') + "ENTER THE NUMBER OF YOUR SELECTION:");
    EXPECT_EQ(h.attr(25, 24), h.role(Role::kHighlight));
    EXPECT_EQ(h.attr(6, 31), h.role(Role::kNormal));
    EXPECT_EQ(h.screen().cursor_row(), 25);
    // The prompt is 35 characters from column 24, so it ends at column 58. One blank follows, and
    // the cursor waits at column 60.
    EXPECT_EQ(h.screen().cursor_col(), 60);
    EXPECT_TRUE(h.screen().cursor_shown());
}

TEST(MainMenu, InvalidKeysBeepOnceEachAndChangeNothing) {
    Harness h;
    h.run(" ");
    // A copy of the untouched menu, since the next run draws the screen afresh. Every row is
    // compared with it afterwards.
    const platform::Screen menu = h.screen();
    // The first space only leaves the title screen. The seven keys after it are the invalid ones,
    // hence seven beeps.
    auto r = h.run(" 0a<ret><esc><f1><left>Z");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(h.beeps(), 7);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(h.row(row), menu.row_text(row));
}

TEST(MainMenu, QuitEndsAtOnceWithAClearedScreen) {
    Harness h;
    // Three refused keys come before the 9, so quitting must still work after invalid input.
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
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.outcome.kind, Kind::kQuit);
    // An invalid key at the menu beeps, so a count of zero also shows that none of these keys was
    // refused there.
    EXPECT_EQ(h.beeps(), 0);
}

TEST(BreakKey, EndsTheProgramAtOnceWithoutSaving) {
    Harness h;
    // Break is tried on the title screen, at the main menu and after item 7. In the second script
    // a 9 follows it, and the outcome must still be kBreak, not kQuit.
    for (const char* keys : {"<break>", " <break>9", " 7<break>"}) {
        auto r = h.run(keys);
        ASSERT_TRUE(r.ended) << keys;
        EXPECT_EQ(r.outcome.kind, Kind::kBreak) << keys;
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(h.trimmed_row(row), "");
    }
}

TEST(PrintOptions, AMissingFileIsCreatedHoldingZero) {
    Harness h;
    auto r = h.run(" ");
    EXPECT_EQ(r.waiting_at, "main menu");
    // Spelled out byte by byte: a space, the digit 0, a space, then carriage return and line feed.
    EXPECT_EQ(h.file("PRINTOPT.PRF"), std::string("\x20\x30\x20\x0D\x0A", 5));
    EXPECT_EQ(h.beeps(), 0);
}

TEST(PrintOptions, AnExistingFileIsLeftAsItIs) {
    // The contents differ in padding, line ends and leading blank lines. Each must be accepted
    // without being rewritten in the form the program itself uses.
    for (const char* content : {" 1 \r\n", "   7\r\n", "1", " 0 \r\n", "\r\n  \r\n 1 \r\n"}) {
        Harness h;
        h.put_file("PRINTOPT.PRF", content);
        auto r = h.run(" ");
        EXPECT_EQ(r.waiting_at, "main menu") << content;
        EXPECT_EQ(h.file("PRINTOPT.PRF"), content);
        EXPECT_EQ(h.file_names(), std::vector<std::string>{"PRINTOPT.PRF"});
    }
}

// Where start-up cannot go on, the report names the file, says what is wrong and what the
// teacher can do, and keeps the code; nothing in the folder is changed.
TEST(StartUp, AFatalErrorTellsTheTeacherWhatToDo) {
    struct Case {
        const char* what;
        std::function<void(Harness&)> set_up;
        std::vector<std::string> said;  // pieces of the report
    };
    // Each set_up runs with a good CLASS01.DAT already on file, so the report has to single out
    // the offending file.
    const std::vector<Case> cases{
        {"an empty class file",
         [](Harness& h) { h.put_file("CLASS02.DAT", ""); },
         {"fatal error 62 reading CLASS02.DAT", "CLASS02.DAT is empty, cut short or damaged",
          "Move CLASS02.DAT out of this folder, or restore it from a backup"}},
        {"a folder",
         [](Harness& h) { std::filesystem::create_directory(h.dir() / "CLASS02.DAT"); },
         {"fatal error 75 looking for CLASS02.DAT while the class files were listed",
          "CLASS02.DAT is not a file the program can read: a folder",
          "Move CLASS02.DAT out of this folder"}},
        {"a FIFO",
         [](Harness& h) { ASSERT_EQ(::mkfifo((h.dir() / "CLASS02.DAT").c_str(), 0600), 0); },
         {"fatal error 75 looking for CLASS02.DAT", "Move CLASS02.DAT out of this folder"}},
        {"a read-only folder that needs renumbering",
         [](Harness& h) {
             // Moving the only class to number 3 leaves a gap that start-up must close with a
             // rename. That rename is made to fail with EROFS, which the report gives as code 70.
             std::filesystem::rename(h.dir() / "CLASS01.DAT", h.dir() / "CLASS03.DAT");
             h.calls().fail(testing::FaultyCalls::Call::kRename, 0, EROFS);
         },
         {"fatal error 70 renaming CLASS03.DAT", "The folder cannot be changed (it is read-only",
          "Make the folder writable, or move CLASS03.DAT out of it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        c.set_up(h);
        // Taken after set_up, so the comparison at the end shows what the program changed and not
        // what the test prepared. It covers names, not contents.
        const auto before = h.file_names();
        auto r = h.run(" ");
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.outcome.kind, Kind::kFatal);
        for (const std::string& piece : c.said)
            EXPECT_NE(r.outcome.report.find(piece), std::string::npos) << r.outcome.report;
        EXPECT_NE(r.outcome.report.find("start SCORELOOM again."), std::string::npos);
        EXPECT_EQ(h.file_names(), before);
    }
}

// A FIFO where the print options file should be never holds the program: it is refused like
// any unreadable file, under the general recovery.
TEST(StartUp, AFifoAsThePrintOptionsFileIsRefusedAtOnce) {
    Harness h;
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does so here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((h.dir() / "PRINTOPT.PRF").c_str(), 0600), 0);
    auto r = h.run("");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(h.text(14, 22, 38), "PROBLEM WITH DESTINATION DRIVE OR DISK");
    // The FIFO is still in the folder, so this run meets the recovery again: m leaves it for the
    // main menu, where 9 quits.
    r = h.run("m9");
    EXPECT_EQ(r.outcome.kind, Kind::kQuit);
}

// A class file that is a symbolic link is listed and loaded like any other; saving it puts a
// regular file in the link's place and leaves the file it pointed to as it was.
TEST(StartUp, AClassFileThatIsALinkIsReadAndSavedInItsPlace) {
    Harness h;
    // The target lives outside the program's folder, so it can be reached through the link alone.
    const auto elsewhere = testing::make_temp_dir();
    const std::string original = testing::example_class_file();
    std::ofstream(elsewhere / "ALGEBRA.DAT", std::ios::binary) << original;
    std::filesystem::create_symlink(elsewhere / "ALGEBRA.DAT", h.dir() / "CLASS02.DAT");
    auto r = h.run(" 121<ret>");
    EXPECT_EQ(h.text(10, 29, 28), "CLASS NOW LOADED INTO MEMORY");
    EXPECT_EQ(h.text(18, 29, 26), "NUMBER OF ASSIGNMENTS:  2 ");
    // Renaming a symbolic link moves the link itself, so closing the gap leaves the target under
    // its own name.
    EXPECT_TRUE(std::filesystem::is_symlink(h.dir() / "CLASS01.DAT"));  // renumbered
    // Saved with a grade changed.
    r = h.run(" 7", [](App& app) {
        // The record is filled directly instead of by loading, with one grade changed, so the
        // saved file must differ from the link's target.
        app.record = testing::example_class();
        app.record.grade(1, 1) = 100;
    });
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_FALSE(std::filesystem::is_symlink(h.dir() / "CLASS01.DAT"));
    // The changed grade is looked for together with the 92 after it, which ties the match to its
    // place among the grades.
    EXPECT_NE(h.file("CLASS01.DAT").find(" 100 \r\n 92 "), std::string::npos);
    std::ifstream target(elsewhere / "ALGEBRA.DAT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), original);
    // The test made this folder itself and removes it itself. The checks above are all EXPECT, so
    // a failed one does not skip this line.
    std::filesystem::remove_all(elsewhere);
}

}  // namespace
}  // namespace scoreloom::app
