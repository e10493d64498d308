// The real scoreloom executable run in tmux: its first screens, its exit status, and the terminal
// it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

namespace fs = std::filesystem;

// Tries of a poll, and the pause between two. Nothing is measured: a screen that never appears
// fails after the last try.
constexpr int kTries = 400;
constexpr useconds_t kPauseMicros = 25'000;

std::string quote(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

struct Ran {
    int status = -1;
    std::string output;
};

Ran run(const std::string& command) {
    Ran ran;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        ran.output.append(buffer, n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

bool tmux_installed() {
    return run("command -v tmux").status == 0;
}

// One terminal row as characters, decoded from UTF-8 and padded to 80 columns.
std::u32string decode_row(std::string_view line) {
    std::u32string out;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        for (int k = 1; k <= extra && i + k < line.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (out.size() < 80) out.append(80 - out.size(), U' ');
    return out;
}

using Pane = std::vector<std::u32string>;  // rows 1-25 as elements 0-24

// The text at a row and column (both from 1) for the length of the expected text.
std::u32string at(const Pane& pane, int row, int col, std::size_t length) {
    if (row < 1 || row > static_cast<int>(pane.size())) return U"";
    return pane[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(col - 1),
                                                          length);
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        scoreloom::platform::cp437::append_utf8(out, c);
    return out;
}

bool shows_text(const Pane& pane, int row, int col, std::u32string_view text) {
    return at(pane, row, col, text.size()) == text;
}

::testing::AssertionResult shows(const Pane& pane, int row, int col, std::u32string_view text) {
    if (shows_text(pane, row, col, text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected \"" << utf8(text) << "\" at row " << row << " column " << col
           << "; the row reads \"" << utf8(pane[static_cast<std::size_t>(row - 1)]) << "\"";
}

bool contains(const Pane& pane, std::u32string_view text) {
    for (const std::u32string& row : pane) {
        if (row.find(text) != std::u32string::npos) return true;
    }
    return false;
}

// A tmux server of its own (its socket in a new temporary directory), with scoreloom in its one
// pane at 80 x 25, working in a new empty directory. A small shell around scoreloom writes its
// exit status to a file and then keeps the pane open, so that the terminal as scoreloom left it
// can be read (tmux reads the cursor of a dead pane as hidden whatever the program did).
class ScoreloomInTmux {
  public:
    ScoreloomInTmux() {
        char pattern[] = "/tmp/scoreloom-e2e-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) return;
        dir_ = made;
        std::error_code failed;
        fs::create_directory(work_dir(), failed);
        if (failed) dir_.clear();
    }
    ~ScoreloomInTmux() {
        run(tmux("kill-server"));
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    ScoreloomInTmux(const ScoreloomInTmux&) = delete;
    ScoreloomInTmux& operator=(const ScoreloomInTmux&) = delete;

    // Starts scoreloom in a pane of the given size. The shell around it also records the
    // terminal settings (stty -g) before scoreloom starts and after it ends, and scoreloom's
    // process id; it dumps no core when a signal ends scoreloom, and the sanitizers leave the
    // fatal signals to the program and their default actions. With a job control shell, the
    // command is typed into an interactive shell, which runs it as a job of its own (a process
    // group that a stop signal can stop); otherwise the pane runs the command itself.
    bool start(int columns = 80, int rows = 25, const std::string& term = "xterm-256color",
               bool job_control_shell = false) {
        if (dir_.empty()) return false;
        const std::string wrapper =
            "ulimit -c 0; stty -g > \"$2\"; "
            "/bin/sh -c 'echo $$ > \"$1\"; exec \"$0\"' \"$0\" \"$3\"; "
            "s=$?; stty -g > \"$4\"; echo $s > \"$1\"; exec sleep 600";
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asan_options =
            std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
            "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
        const std::string command =
            "env -u LC_ALL -u LC_CTYPE -u SCORELOOM_DISPLAY -u NO_COLOR -u SCORELOOM_OWNER "
            "TERM=" +
            term + " LANG=C.UTF-8 ASAN_OPTIONS=" + quote(asan_options) + " /bin/sh -c " +
            quote(wrapper) + " " + quote(SCORELOOM_EXE) + " " + quote(status_file().string()) +
            " " + quote(settings_file("before").string()) + " " + quote(pid_file().string()) + " " +
            quote(settings_file("after").string());
        const std::string session = "new-session -d -s scoreloom -x " + std::to_string(columns) +
                                    " -y " + std::to_string(rows) + " -c " +
                                    quote(work_dir().string()) + " ";
        if (!job_control_shell) return run(tmux(session + quote(command))).status == 0;
        if (run(tmux(session + quote("exec bash --norc --noprofile -i"))).status != 0) return false;
        run(tmux("send-keys -t " + target() + " -l " + quote(command)));
        return run(tmux("send-keys -t " + target() + " Enter")).status == 0;
    }

    // The terminal settings recorded before scoreloom started ("before") or after it ended.
    std::string settings(const char* when) const {
        std::ifstream in(settings_file(when));
        std::string line;
        std::getline(in, line);
        return line;
    }

    // scoreloom's process id, once it has started.
    std::optional<pid_t> pid() const {
        for (int i = 0; i < kTries; ++i) {
            std::ifstream in(pid_file());
            long pid = 0;
            std::string rest;
            if (in >> pid && std::getline(in, rest) && pid > 0) return static_cast<pid_t>(pid);
            usleep(kPauseMicros);
        }
        return std::nullopt;
    }

    // Sends bytes to scoreloom exactly as given, as a terminal would.
    void send_bytes(std::string_view bytes) const {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string hex;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            hex += ' ';
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        run(tmux("send-keys -t " + target() + " -H" + hex));
    }

    void resize(int columns, int rows) const {
        run(tmux("resize-window -t " + target() + " -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows)));
    }

    // True while scoreloom has not ended.
    bool running() const { return !fs::exists(status_file()); }

    Pane capture() const {
        Pane pane;
        std::istringstream lines(run(tmux("capture-pane -p -t " + target())).output);
        std::string line;
        while (pane.size() < 25 && std::getline(lines, line))
            pane.push_back(decode_row(line));
        while (pane.size() < 25)
            pane.push_back(decode_row(""));
        return pane;
    }

    // Captures the pane until the condition holds; the last capture either way.
    Pane wait_for(const std::function<bool(const Pane&)>& condition) const {
        Pane pane;
        for (int i = 0; i < kTries; ++i) {
            pane = capture();
            if (condition(pane)) break;
            usleep(kPauseMicros);
        }
        return pane;
    }

    void send_keys(const std::string& keys) const {
        run(tmux("send-keys -t " + target() + " " + keys));
    }

    // A tmux format of the pane, such as #{cursor_flag}.
    std::string format(const std::string& fmt) const {
        std::string out = run(tmux("display-message -p -t " + target() + " " + quote(fmt))).output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    // The exit status scoreloom ended with, once it has ended.
    std::optional<int> wait_for_exit() const {
        const fs::path file = status_file();
        for (int i = 0; i < kTries; ++i) {
            std::ifstream in(file);
            int status = -1;
            std::string rest;
            // The shell writes the number and its line end in one go; a complete line is needed.
            if (in >> status && std::getline(in, rest) && !in.bad()) return status;
            usleep(kPauseMicros);
        }
        return std::nullopt;
    }

  private:
    std::string tmux(const std::string& args) const {
        return "env -u TMUX tmux -S " + quote((fs::path(dir_) / "tmux.sock").string()) +
               " -f /dev/null " + args;
    }
    fs::path work_dir() const { return fs::path(dir_) / "work"; }
    fs::path status_file() const { return fs::path(dir_) / "exit-status"; }
    fs::path pid_file() const { return fs::path(dir_) / "pid"; }
    fs::path settings_file(const char* when) const {
        return fs::path(dir_) / (std::string("stty-") + when);
    }
    std::string target() const { return quote("=scoreloom:0.0"); }

    std::string dir_;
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
        if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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

// The state letter of a process (R, S, T for stopped ...), as /proc shows it.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

bool stopped(pid_t pid) {
    for (int i = 0; i < kTries; ++i) {
        if (process_state(pid) == 'T') return true;
        usleep(kPauseMicros);
    }
    return false;
}

// Stopped by a job control stop, the program gives the terminal back as it was; continued, it
// takes it again, draws the whole screen anew and reads keys as before.
TEST(JobControl, AStopGivesTheTerminalBackAndAContinueDrawsTheScreenAgain) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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
        std::string out = run("stty -g < " + quote(tty)).output;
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
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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

// The rows of the pane as one text, each row's trailing blanks taken off.
std::u32string pane_text(const Pane& pane) {
    std::u32string text;
    for (const std::u32string& row : pane) {
        const std::size_t last = row.find_last_not_of(U' ');
        if (last == std::u32string::npos) continue;
        if (!text.empty()) text += U' ';
        text += row.substr(0, last + 1);
    }
    return text;
}

TEST(TerminalSize, ATerminalTooSmallSaysHowToEndTheProgramUntilEnlarged) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    ScoreloomInTmux tmux;
    ASSERT_TRUE(tmux.start(60, 20));
    const std::u32string notice =
        U"SCORELOOM needs a terminal of 80 columns by 25 rows; this one is 60x20. Please "
        U"enlarge it. Ctrl+C ends the program without saving.";
    const Pane pane = tmux.wait_for(
        [&](const Pane& p) { return pane_text(p).find(U"saving") != std::u32string::npos; });
    EXPECT_EQ(pane_text(pane), notice);
    // Keys other than the break are thrown away; enlarged, the terminal shows the title screen.
    tmux.send_keys("Space");
    tmux.resize(80, 25);
    const Pane title = tmux.wait_for(title_shown);
    ASSERT_TRUE(title_shown(title)) << "the title screen did not appear after the resize";
    expect_title_screen(title);
    tmux.send_keys("C-c");
    const std::optional<int> status = tmux.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 130);
}

// The command line: --version and --help print and touch nothing; they need no terminal.
TEST(CommandLine, VersionIsOneLine) {
    const Ran ran = run(quote(SCORELOOM_EXE) + " --version </dev/null");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, "scoreloom 0.1.0\n");
}

// A text that cannot be written is a failure, never a success.
TEST(CommandLine, TextThatCannotBeWrittenEndsWithStatus1) {
    for (const char* option : {"--version", "--help"}) {
        const Ran ran =
            run("{ " + quote(SCORELOOM_EXE) + " " + option + " </dev/null >/dev/full; }");
        EXPECT_EQ(ran.status, 1) << option;
        EXPECT_EQ(ran.output, "scoreloom: the text could not be written to the standard output\n")
            << option;
    }
}

// Every command and every setting the program reads from the environment is in the help.
TEST(CommandLine, HelpListsTheCommandsTheFirstKeysAndTheSettings) {
    const Ran ran = run(quote(SCORELOOM_EXE) + " --help </dev/null");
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
             "  LC_ALL, LC_CTYPE, LANG",
         }) {
        EXPECT_NE(ran.output.find(std::string(line) + "\n"), std::string::npos)
            << "no line \"" << line << "\" in:\n"
            << ran.output;
    }
}

}  // namespace
