// The real scoreloom executable run in tmux: its first screens, its exit status, and the terminal
// it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/e2e_tmux.hpp"

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

using namespace scoreloom::testing::e2e;

// The program in tmux, named by the build.
class ScoreloomInTmux : public ProgramInTmux {
  public:
    ScoreloomInTmux() : ProgramInTmux(SCORELOOM_EXE) {}
};

bool title_shown(const Pane& pane) {
    return shows_text(pane, 25, 30, U"PRESS ANY KEY FOR MENU");
}
bool menu_shown(const Pane& pane) {
    return shows_text(pane, 25, 24, U"ENTER THE NUMBER OF YOUR SELECTION:") &&
           shows_text(pane, 22, 31, U"9.  QUIT");
}

void expect_title_screen(const Pane& pane) {
    EXPECT_TRUE(shows(pane, 7, 31, U"BRINDLECOTE"));
    EXPECT_TRUE(shows(pane, 12, 37, U"SCORELOOM"));
    EXPECT_TRUE(shows(pane, 19, 38, U"Ver. 2.1"));
    EXPECT_TRUE(shows(pane, 25, 30, U"PRESS ANY KEY FOR MENU"));
    // The outer double frame.
    EXPECT_TRUE(shows(pane, 1, 1, U"╔══"));
    EXPECT_TRUE(shows(pane, 1, 80, U"╗"));
    EXPECT_TRUE(shows(pane, 2, 1, U"║"));
    EXPECT_TRUE(shows(pane, 21, 80, U"║"));
    // The block: solid but for the title on row 12, columns 37-45.
    for (int row = 8; row <= 16; ++row) {
        for (int col = 21; col <= 61; ++col) {
            if (row == 12 && col >= 37 && col <= 45) continue;
            EXPECT_TRUE(shows(pane, row, col, U"█"));
        }
    }
    EXPECT_TRUE(shows(pane, 12, 36, U"█"));
    EXPECT_TRUE(shows(pane, 12, 46, U"█"));
}

void expect_main_menu(const Pane& pane) {
    EXPECT_TRUE(shows(pane, 1, 34, U"╔"));
    EXPECT_TRUE(shows(pane, 2, 34, U"║  SCORELOOM  ║"));
    EXPECT_TRUE(shows(pane, 6, 31, U"1.  SELECT CLASS"));
    EXPECT_TRUE(shows(pane, 8, 31, U"2.  ENTER ASSIGNMENTS"));
    EXPECT_TRUE(shows(pane, 20, 31, U"8.  FILE MAINTENANCE"));
    EXPECT_TRUE(shows(pane, 22, 31, U"9.  QUIT"));
    EXPECT_TRUE(shows(pane, 25, 24, U"ENTER THE NUMBER OF YOUR SELECTION:"));
}

// What the pane shows once scoreloom has given the terminal back: the normal screen again,
// blank, with the cursor shown, the keypad and cursor keys in their normal mode, and the
// terminal settings as they were before it started.
void expect_terminal_restored(const ScoreloomInTmux& tmux) {
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
    EXPECT_EQ(tmux.format("#{keypad_flag},#{keypad_cursor_flag}"), "0,0");
    EXPECT_FALSE(tmux.settings("before").empty());
    EXPECT_EQ(tmux.settings("after"), tmux.settings("before"));
    const Pane pane = tmux.capture();
    EXPECT_FALSE(contains(pane, U"SCORELOOM"));
    EXPECT_FALSE(contains(pane, U"║"));
}

class TerminalEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
        ASSERT_TRUE(tmux_.start());
        const Pane title = tmux_.wait_for(title_shown);
        ASSERT_TRUE(title_shown(title)) << "the title screen did not appear";
        expect_title_screen(title);
        // The cursor waits just after the prompt (tmux counts from 0).
        EXPECT_EQ(tmux_.format("#{cursor_x},#{cursor_y}"), "52,24");

        tmux_.send_keys("Space");
        const Pane menu = tmux_.wait_for(menu_shown);
        ASSERT_TRUE(menu_shown(menu)) << "the main menu did not appear";
        expect_main_menu(menu);
        EXPECT_EQ(tmux_.format("#{cursor_x},#{cursor_y}"), "59,24");
    }

    ScoreloomInTmux tmux_;
};

TEST_F(TerminalEndToEnd, QuitFromTheMainMenuEndsWithStatusZero) {
    tmux_.send_keys("9");
    const std::optional<int> status = tmux_.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 0);
    expect_terminal_restored(tmux_);
}

// What only a workbook's import or export needs is not loaded with the program: libzip,
// libxlsxwriter and the libraries behind them (libcrypto ...) took longer to load than all the
// rest of a start.
TEST_F(TerminalEndToEnd, TheProgramLoadsNoLibraryOnlyAnImportNeeds) {
    const std::optional<pid_t> pid = tmux_.pid();
    ASSERT_TRUE(pid.has_value()) << "no process id";
    std::ifstream maps("/proc/" + std::to_string(*pid) + "/maps");
    std::string line;
    int mapped = 0;
    while (std::getline(maps, line)) {
        ++mapped;
        for (const char* library : {"libzip", "libxlsxwriter", "libminizip", "libcrypto"}) {
            EXPECT_EQ(line.find(library), std::string::npos) << line;
        }
    }
    EXPECT_GT(mapped, 0);
}

TEST_F(TerminalEndToEnd, CtrlCAtTheMainMenuIsTheBreakWithStatus130) {
    tmux_.send_keys("C-c");
    const std::optional<int> status = tmux_.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
    expect_terminal_restored(tmux_);
}

bool class_menu_shown(const Pane& pane) {
    return contains(pane, U"CLASS SELECTION MENU") &&
           shows_text(pane, 9, 31, U"1. CREATE NEW CLASS");
}

// Stopped by a job control stop, the program gives the terminal back as it was; continued, it
// takes it again, draws the whole screen anew and reads keys as before.
TEST(JobControl, AStopGivesTheTerminalBackAndAContinueDrawsTheScreenAgain) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
    ScoreloomInTmux tmux;
    ASSERT_TRUE(tmux.start(80, 25, "xterm-256color", true));
    ASSERT_TRUE(title_shown(tmux.wait_for(title_shown))) << "the title screen did not appear";
    tmux.send_keys("Space");
    ASSERT_TRUE(menu_shown(tmux.wait_for(menu_shown))) << "the main menu did not appear";
    const std::optional<pid_t> pid = tmux.pid();
    ASSERT_TRUE(pid.has_value()) << "no process id";
    char tty[256] = {};
    const std::string fd0 = "/proc/" + std::to_string(*pid) + "/fd/0";
    ASSERT_GT(::readlink(fd0.c_str(), tty, sizeof tty - 1), 0);
    const auto settings_now = [&] {
        std::string out = shell("stty -g < " + quote(tty)).output;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    const std::string in_use = settings_now();

    ASSERT_EQ(::kill(*pid, SIGTSTP), 0);
    ASSERT_TRUE(stopped(*pid)) << "scoreloom did not stop";
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
    EXPECT_EQ(tmux.format("#{keypad_flag},#{keypad_cursor_flag}"), "0,0");
    EXPECT_EQ(settings_now(), tmux.settings("before"));

    ASSERT_EQ(::kill(*pid, SIGCONT), 0);
    const Pane menu = tmux.wait_for(menu_shown);
    ASSERT_TRUE(menu_shown(menu)) << "the main menu was not drawn again";
    expect_main_menu(menu);
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
    EXPECT_EQ(tmux.format("#{keypad_flag},#{keypad_cursor_flag}"), "1,1");
    EXPECT_EQ(settings_now(), in_use);
    tmux.send_keys("Up");  // refused with a beep, as before the stop
    tmux.send_keys("1");
    ASSERT_TRUE(class_menu_shown(tmux.wait_for(class_menu_shown)));
    tmux.send_keys("3");
    ASSERT_TRUE(menu_shown(tmux.wait_for(menu_shown)));
    tmux.send_keys("9");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(tmux.settings("after"), tmux.settings("before"));
}

// The signals whose default action ends the program at once: the terminal is given back
// first, and the signal then ends scoreloom as it would have without it.
class FatalSignal : public TerminalEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(FatalSignal, LeavesTheTerminalAsItWasAndEndsByTheSignal) {
    const std::optional<pid_t> pid = tmux_.pid();
    ASSERT_TRUE(pid.has_value()) << "no process id";
    ASSERT_EQ(::kill(*pid, GetParam()), 0);
    const std::optional<int> status = tmux_.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 128 + GetParam());
    expect_terminal_restored(tmux_);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         ::testing::Values(SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                                           SIGPIPE, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

bool any_key_pause_shown(const Pane& pane) {
    return shows_text(pane, 12, 23, U"NO CLASSES HAVE BEEN LOADED INTO MEMORY") &&
           shows_text(pane, 25, 30, U"PRESS ANY KEY FOR MENU");
}
bool subject_field_shown(const Pane& pane) {
    return shows_text(pane, 12, 10, U"NAME OF SUBJECT:");
}

// Keys as the terminal sends them, through the real executable: modified keys are keys, the
// keypad in application mode gives its digits and Enter, bytes that are not UTF-8 are refused
// keys, and sequences that name no key leave nothing in a field.
class TerminalKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeys, AsTheTerminalSendsThem) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
    ScoreloomInTmux tmux;
    ASSERT_TRUE(tmux.start(80, 25, GetParam()));
    ASSERT_TRUE(title_shown(tmux.wait_for(title_shown))) << "the title screen did not appear";

    // Shift+F1 is any key.
    tmux.send_bytes("\x1b[1;2P");
    ASSERT_TRUE(menu_shown(tmux.wait_for(menu_shown))) << "Shift+F1 did not dismiss the title";

    // So are a byte that is not UTF-8 and a character the program cannot store: item 7 with no
    // class loaded waits for any key, and either leads back to the menu.
    for (const std::string no_use : {"\xff", "\xe6\x9d\x8e"}) {
        tmux.send_keys("7");
        ASSERT_TRUE(any_key_pause_shown(tmux.wait_for(any_key_pause_shown)));
        tmux.send_bytes(no_use);
        ASSERT_TRUE(menu_shown(tmux.wait_for(menu_shown))) << "a key of no use was not any key";
    }

    // Eight bytes that are not UTF-8 are eight refused keys, not the end of the terminal; then
    // keypad 1 chooses item 1.
    tmux.send_bytes(std::string(8, '\xff'));
    tmux.send_bytes("\x1bOq");
    const Pane classes = tmux.wait_for(class_menu_shown);
    ASSERT_TRUE(class_menu_shown(classes)) << "keypad 1 did not choose item 1";
    EXPECT_TRUE(tmux.running());

    tmux.send_keys("1");
    ASSERT_TRUE(subject_field_shown(tmux.wait_for(subject_field_shown)));
    // Typed into the subject: A, 0xFF, B, C; then a mouse report of each kind, a window title, a
    // device control string, a character set choice, a screen test, a control sequence of 40
    // bytes, Ctrl+Del (which deletes nothing), D, and keypad Enter.
    tmux.send_bytes(
        "A\xff"
        "BC");
    tmux.send_bytes("\x1b[<0;10;5M\x1b[M !!\x1b]0;title\x07\x1bP1$r0m\x1b\\\x1b(B\x1b#8");
    tmux.send_bytes("\x1b[" + std::string(38, '1') + "~");
    tmux.send_bytes("\x1b[3;5~D");
    const Pane typed = tmux.wait_for([](const Pane& p) { return shows_text(p, 12, 27, U"ABCD"); });
    EXPECT_TRUE(shows(typed, 12, 27, U"ABCD" + std::u32string(36, U' ')));
    tmux.send_bytes("\x1bOM");
    const Pane source = tmux.wait_for(
        [](const Pane& p) { return shows_text(p, 17, 25, U"1. ENTER STUDENTS FROM KEYBOARD"); });
    EXPECT_TRUE(shows(source, 17, 25, U"1. ENTER STUDENTS FROM KEYBOARD"))
        << "keypad Enter did not end the field";
    EXPECT_TRUE(shows(source, 12, 27, U"ABCD "));
    EXPECT_TRUE(tmux.running());

    tmux.send_keys("C-c");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
    expect_terminal_restored(tmux);
}

INSTANTIATE_TEST_SUITE_P(BothTerminalTypes, TerminalKeys,
                         ::testing::Values("xterm-256color", "tmux-256color"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

// A class made in CREATE NEW CLASS with accented letters typed as the terminal sends them, in
// UTF-8: the letters as they come, and a letter with a combining accent after it. Each is
// echoed as itself, one column a letter, stored as its code page byte and shown on the roster;
// the euro sign, which the code page lacks, leaves nothing.
TEST_F(TerminalEndToEnd, AccentedNamesTypedAreStoredAsCodePageBytesAndShownOnTheRoster) {
    const auto showing = [&](int row, int col, std::u32string_view text) {
        const Pane pane =
            tmux_.wait_for([&](const Pane& p) { return shows_text(p, row, col, text); });
        return shows(pane, row, col, text);
    };
    tmux_.send_keys("1");
    ASSERT_TRUE(class_menu_shown(tmux_.wait_for(class_menu_shown)));
    tmux_.send_keys("1");
    ASSERT_TRUE(subject_field_shown(tmux_.wait_for(subject_field_shown)));
    tmux_.send_bytes("Espa\xc3\xb1ol");
    ASSERT_TRUE(showing(12, 27, U"Español "));
    EXPECT_EQ(tmux_.format("#{cursor_x},#{cursor_y}"), "33,11");
    tmux_.send_bytes("\r");
    ASSERT_TRUE(showing(17, 25, U"1. ENTER STUDENTS FROM KEYBOARD"));
    tmux_.send_keys("1");
    ASSERT_TRUE(showing(7, 10, U"STUDENT NO. 1:"));

    tmux_.send_bytes(
        "N\xc3\xba\xc3\xb1"
        "ez, Jos\xe2\x82\xac\xc3\xa9");
    ASSERT_TRUE(showing(7, 27, U"Núñez, José "));
    EXPECT_EQ(tmux_.format("#{cursor_x},#{cursor_y}"), "37,6");
    EXPECT_TRUE(shows(tmux_.capture(), 7, 53, U"║"));
    tmux_.send_bytes("\r");
    ASSERT_TRUE(showing(8, 10, U"STUDENT NO. 2:"));
    tmux_.send_bytes("Zoe\xcc\x88 Adams\r");
    ASSERT_TRUE(showing(9, 10, U"STUDENT NO. 3:"));
    EXPECT_TRUE(shows(tmux_.capture(), 8, 27, U"Zoë Adams "));
    tmux_.send_bytes("\r");
    ASSERT_TRUE(showing(12, 25, U"CONFIRM ESTABLISHMENT OF NEW CLASS"));
    tmux_.send_keys("p");
    ASSERT_TRUE(showing(10, 29, U"NEW CLASS NOW ESTABLISHED"));
    EXPECT_TRUE(shows(tmux_.capture(), 14, 29, U"SUBJECT:  Español"));
    EXPECT_EQ(tmux_.file("CLASS01.DAT"),
              "Espa\xA4ol\r\n 2 \r\nN\xA3\xA4"
              "ez, Jos\x82\r\nZo\x89 Adams\r\n 0 \r\n");

    // The roster, through the examine menu.
    tmux_.send_keys("Space");
    ASSERT_TRUE(menu_shown(tmux_.wait_for(menu_shown)));
    tmux_.send_keys("4");
    ASSERT_TRUE(showing(2, 32, U"║  EXAMINE DATA  ║"));
    tmux_.send_keys("2");
    ASSERT_TRUE(showing(5, 5, U" 1. Núñez, José "));
    EXPECT_TRUE(shows(tmux_.capture(), 6, 5, U" 2. Zoë Adams "));
    EXPECT_TRUE(shows(tmux_.capture(), 2, 40, U"SUBJECT: Español  ║"));
    tmux_.send_keys("m");
    ASSERT_TRUE(menu_shown(tmux_.wait_for(menu_shown)));
    tmux_.send_keys("9");
    const std::optional<int> status = tmux_.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 0);
}

// The palette reaches the terminal in its colours (the PC's numbers turned into the terminal's):
// the title screen's normal colours (bright white on blue), its name (blinking red on white) and
// its prompt (blue on white), and the emphasis colours (black on white) of a screen drawn later,
// the backup's echo of a drive letter.
TEST(Colours, EachRoleIsShownInItsColours) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
    ScoreloomInTmux tmux;
    tmux.put_file("CLASS01.DAT", "CHEMISTRY\r\n 0 \r\n 0 \r\n");
    ASSERT_TRUE(tmux.start());
    ASSERT_TRUE(title_shown(tmux.wait_for(title_shown))) << "the title screen did not appear";
    const CellColours normal{15, 4, false}, title{1, 7, true}, highlight{4, 7, false},
        emphasis{0, 7, false};
    const auto colour_at = [](const std::vector<std::vector<CellColours>>& cells, int row,
                              int col) {
        return cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(col - 1));
    };
    const std::vector<std::vector<CellColours>> cells = tmux.capture_colours();
    ASSERT_EQ(cells.size(), 25u);
    EXPECT_EQ(colour_at(cells, 1, 1), normal);    // the outer frame
    EXPECT_EQ(colour_at(cells, 10, 26), normal);  // the block
    EXPECT_EQ(colour_at(cells, 7, 31), normal);   // BRINDLECOTE
    EXPECT_EQ(colour_at(cells, 12, 37), title);   // SCORELOOM
    EXPECT_EQ(colour_at(cells, 12, 45), title);
    EXPECT_EQ(colour_at(cells, 12, 46), normal);
    EXPECT_EQ(colour_at(cells, 25, 30), highlight);  // PRESS ANY KEY FOR MENU
    EXPECT_EQ(colour_at(cells, 25, 51), highlight);

    tmux.send_keys("Space");
    ASSERT_TRUE(menu_shown(tmux.wait_for(menu_shown)));
    tmux.send_keys("8");
    ASSERT_TRUE(shows_text(tmux.wait_for([](const Pane& p) {
        return shows_text(p, 8, 29, U"1.  BACK UP ALL CLASSES");
    }),
                           8, 29, U"1.  BACK UP ALL CLASSES"));
    tmux.send_keys("1");
    const auto source_asked = [](const Pane& p) {
        return shows_text(p, 8, 15, U"SOURCE DRIVE (A, B, OR C):");
    };
    ASSERT_TRUE(source_asked(tmux.wait_for(source_asked)));
    tmux.send_keys("b");
    const auto echoed = [](const Pane& p) { return shows_text(p, 8, 47, U"b"); };
    ASSERT_TRUE(echoed(tmux.wait_for(echoed)));
    const std::vector<std::vector<CellColours>> later = tmux.capture_colours();
    ASSERT_EQ(later.size(), 25u);
    EXPECT_EQ(colour_at(later, 8, 47), emphasis);
    EXPECT_EQ(colour_at(later, 8, 15), normal);
    tmux.send_keys("C-c");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
}

TEST(TerminalSize, ATerminalTooSmallSaysHowToEndTheProgramUntilEnlarged) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
    ScoreloomInTmux tmux;
    ASSERT_TRUE(tmux.start(60, 20));
    const std::u32string notice =
        U"SCORELOOM needs a terminal of 80 columns by 25 rows; this one is 60x20. Please "
        U"enlarge it. Ctrl+C ends the program without saving.";
    const Pane pane = tmux.wait_for(
        [&](const Pane& p) { return pane_text(p).find(U"saving") != std::u32string::npos; });
    EXPECT_EQ(pane_text(pane), notice);
    // Keys other than the break are thrown away; enlarged, the terminal shows the title screen.
    // The terminal grows only once the program has read the key, so that the key is one typed on
    // the small terminal, however busy the machine.
    const std::optional<pid_t> pid = tmux.pid();
    ASSERT_TRUE(pid.has_value()) << "no process id";
    const long before = bytes_read(*pid);
    tmux.send_keys("Space");
    ASSERT_TRUE(has_read(*pid, before, 1)) << "the key was never read";
    tmux.resize(80, 25);
    const Pane title = tmux.wait_for(title_shown);
    ASSERT_TRUE(title_shown(title)) << "the title screen did not appear after the resize";
    expect_title_screen(title);
    ASSERT_TRUE(poll_until([&] { return waiting_for_input(*pid); }));
    EXPECT_TRUE(title_shown(tmux.capture())) << "the key typed while small was taken";
    tmux.send_keys("C-c");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
}

// A key sent to the notice but still unread when the terminal grows (the program was busy, here
// stopped, meanwhile) was typed on the small terminal all the same: it is thrown away, and the
// title screen comes back.
TEST(TerminalSize, AKeySentToTheNoticeAndReadOnlyAfterTheTerminalGrewIsThrownAway) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
    ScoreloomInTmux tmux;
    ASSERT_TRUE(tmux.start(60, 20));
    const auto notice_shown = [](const Pane& p) {
        const std::u32string text = pane_text(p);
        return text.find(U"this one is 60x20") != std::u32string::npos &&
               text.find(U"without saving.") != std::u32string::npos;
    };
    ASSERT_TRUE(notice_shown(tmux.wait_for(notice_shown))) << "the notice did not appear";
    const std::optional<pid_t> pid = tmux.pid();
    ASSERT_TRUE(pid.has_value()) << "no process id";
    const std::string tty = tmux.tty();
    ASSERT_TRUE(poll_until([&] { return waiting_for_input(*pid); }));

    ASSERT_EQ(::kill(*pid, SIGSTOP), 0);
    ASSERT_TRUE(stopped(*pid)) << "scoreloom did not stop";
    tmux.send_keys("Space");
    ASSERT_TRUE(poll_until([&] { return unread_bytes(tty) >= 1; })) << "the key never came";
    tmux.resize(80, 25);
    ASSERT_TRUE(poll_until([&] { return signal_pending(*pid, SIGWINCH); }))
        << "the resize was never signalled";
    ASSERT_EQ(::kill(*pid, SIGCONT), 0);

    const Pane drawn = tmux.wait_for([](const Pane& p) { return title_shown(p) || menu_shown(p); });
    ASSERT_TRUE(title_shown(drawn) || menu_shown(drawn)) << "nothing was drawn after the resize";
    ASSERT_TRUE(poll_until([&] { return unread_bytes(tty) == 0 && waiting_for_input(*pid); }));
    const Pane after = tmux.capture();
    EXPECT_TRUE(title_shown(after)) << "the key sent to the notice was taken";
    EXPECT_FALSE(menu_shown(after));
    tmux.send_keys("C-c");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
}

// The parts of a key's sequence that reach the program apart, as over a slow remote link, are
// one key: the program waits the escape delay (ESCDELAY, in milliseconds) for the rest. Here the
// tail of Ctrl+Up comes long after the program began to wait for it, and Ctrl+Up, refused by the
// subject field, types nothing.
TEST(EscapeDelay, TheTailOfASequenceThatComesLateIsStillOneKey) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (scripts/setup test installs it)";
    ScoreloomInTmux tmux;
    ASSERT_TRUE(tmux.start(80, 25, "xterm-256color", false, "ESCDELAY=10000"));
    ASSERT_TRUE(title_shown(tmux.wait_for(title_shown))) << "the title screen did not appear";
    tmux.send_keys("Space");
    ASSERT_TRUE(menu_shown(tmux.wait_for(menu_shown)));
    tmux.send_keys("1");
    ASSERT_TRUE(class_menu_shown(tmux.wait_for(class_menu_shown)));
    tmux.send_keys("1");
    ASSERT_TRUE(subject_field_shown(tmux.wait_for(subject_field_shown)));
    tmux.send_keys("AB");
    ASSERT_TRUE(shows_text(
        tmux.wait_for([](const Pane& p) { return shows_text(p, 12, 27, U"AB"); }), 12, 27, U"AB"));

    const std::optional<pid_t> pid = tmux.pid();
    ASSERT_TRUE(pid.has_value()) << "no process id";
    ASSERT_TRUE(poll_until([&] { return waiting_for_input(*pid); }));
    const long before = bytes_read(*pid);
    tmux.send_bytes("\x1b[1;5");
    ASSERT_TRUE(has_read(*pid, before, 5)) << "the start of the sequence was never read";
    // What is tested is a late tail: it comes a good while after the program has read the start
    // and begun to wait, longer than the delay would be without ESCDELAY (100 ms), far shorter
    // than the delay it sets. A busy machine only makes it later.
    usleep(400'000);
    tmux.send_bytes("A");
    tmux.send_keys("C");
    const Pane typed = tmux.wait_for(
        [](const Pane& p) { return at(p, 12, 27, 40).find(U'C') != std::u32string::npos; });
    EXPECT_TRUE(shows(typed, 12, 27, U"ABC" + std::u32string(37, U' ')));
    tmux.send_keys("C-c");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
}

// The command line: --version and --help print and touch nothing; they need no terminal.
TEST(CommandLine, VersionIsOneLine) {
    const Ran ran = shell(quote(SCORELOOM_EXE) + " --version </dev/null");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, "scoreloom 0.1.0\n");
}

// A text that cannot be written is a failure, never a success.
TEST(CommandLine, TextThatCannotBeWrittenEndsWithStatus1) {
    for (const char* option : {"--version", "--help"}) {
        const Ran ran =
            shell("{ " + quote(SCORELOOM_EXE) + " " + option + " </dev/null >/dev/full; }");
        EXPECT_EQ(ran.status, 1) << option;
        EXPECT_EQ(ran.output, "scoreloom: the text could not be written to the standard output\n")
            << option;
    }
}

// Every command and every setting the program reads from the environment is in the help.
TEST(CommandLine, HelpListsTheCommandsTheFirstKeysAndTheSettings) {
    const Ran ran = shell(quote(SCORELOOM_EXE) + " --help </dev/null");
    EXPECT_EQ(ran.status, 0);
    for (const char* line : {
             "Usage: scoreloom [--help | --version]",
             "       scoreloom list | export N | export --all DIR",
             "       scoreloom import [OPTIONS] SUBJECT FILE",
             "  list               the classes, numbered as the class selection numbers them,",
             "  export N           class N as CSV (for a spreadsheet) on the standard output",
             "  export --all DIR   every class as a CSV file in the folder DIR, named like",
             "  scoreloom import [OPTIONS] SUBJECT FILE",
             "      --columns COLUMNS  the columns of the names (--csv COLUMNS does the same)",
             "      --sheet NAME       the sheet of a workbook to read, not the first",
             "  1-9, letters  choose a menu item or an option on a bar",
             "  Enter         ends a typed field",
             "  Backspace     deletes the last character typed",
             "  Ctrl+C        ends the program at once, without saving",
             "  9             (main menu) quits without saving",
             "  7             (main menu) saves the loaded class",
             "  SCORELOOM_OWNER    the owner notice shown on the title screen",
             "  SCORELOOM_DISPLAY  mono or colour: the kind of display to use",
             "  NO_COLOR           when set and not empty, a monochrome display",
             "  SCORELOOM_PRINTER  where reports print: a file, appended to (PRINTER.TXT",
             "  SCORELOOM_DRIVE_A, SCORELOOM_DRIVE_B, SCORELOOM_DRIVE_C",
             "  TERM               the kind of terminal; it must be set and known to the",
             "  ESCDELAY           milliseconds to wait for the rest of a key's sequence",
             "  LC_ALL, LC_CTYPE, LANG",
         }) {
        EXPECT_NE(ran.output.find(std::string(line) + "\n"), std::string::npos)
            << "no line \"" << line << "\" in:\n"
            << ran.output;
    }
}

}  // namespace
