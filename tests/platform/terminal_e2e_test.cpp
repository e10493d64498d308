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

#include "platform/cp437.hpp"

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

namespace fs = std::filesystem;

// A poll looks again after each pause until what it waits for is there, and gives up only at the
// deadline. Nothing is measured: a test that passes never comes near the deadline, which is long
// so that a machine busy with other work cannot fail a test that would pass.
constexpr std::chrono::seconds kDeadline{60};
constexpr useconds_t kPauseMicros = 10'000;

// Calls `done` until it is true (true), or until the deadline has passed (false).
template <class Done>
bool poll_until(Done&& done) {
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        usleep(kPauseMicros);
    }
}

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

// The colours of a cell as the terminal shows them, in the terminal's numbers (ANSI order: 0
// black, 1 red, 4 blue, 7 white, 8-15 bright); -1 for the terminal's default.
struct CellColours {
    int fg = -1;
    int bg = -1;
    bool blink = false;
    friend bool operator==(const CellColours&, const CellColours&) = default;
};

std::ostream& operator<<(std::ostream& out, const CellColours& c) {
    return out << "fg " << c.fg << " bg " << c.bg << (c.blink ? " blinking" : "");
}

// Applies the parameters of one SGR sequence.
void apply_sgr(std::string_view params, CellColours& c) {
    std::vector<int> n;
    int value = 0;
    for (char ch : params) {
        if (ch == ';') {
            n.push_back(value);
            value = 0;
        } else {
            value = value * 10 + (ch - '0');
        }
    }
    n.push_back(value);
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int p = n[i];
        if (p == 0) {
            c = CellColours{};
        } else if (p == 5) {
            c.blink = true;
        } else if (p == 25) {
            c.blink = false;
        } else if (p >= 30 && p <= 37) {
            c.fg = p - 30;
        } else if (p >= 90 && p <= 97) {
            c.fg = p - 90 + 8;
        } else if (p == 39) {
            c.fg = -1;
        } else if (p >= 40 && p <= 47) {
            c.bg = p - 40;
        } else if (p >= 100 && p <= 107) {
            c.bg = p - 100 + 8;
        } else if (p == 49) {
            c.bg = -1;
        } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
            (p == 38 ? c.fg : c.bg) = n[i + 2];
            i += 2;
        }
    }
}

// The colours of each cell of a row that capture-pane -e wrote, starting from the colours the
// row before left; a row shorter than 80 columns is padded with its last colours.
std::vector<CellColours> colours_of_row(std::string_view line, CellColours& now) {
    std::vector<CellColours> cells;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() &&
                   (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';'))
                ++j;
            if (j < line.size() && line[j] == 'm') apply_sgr(line.substr(i + 2, j - i - 2), now);
            i = j + 1;
            continue;
        }
        const auto b = static_cast<unsigned char>(line[i]);
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cells.push_back(now);
    }
    while (cells.size() < 80)
        cells.push_back(now);
    return cells;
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
               bool job_control_shell = false, const std::string& settings = "") {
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
            "-u ESCDELAY TERM=" +
            term + " LANG=C.UTF-8 ASAN_OPTIONS=" + quote(asan_options) + " " + settings +
            " /bin/sh -c " + quote(wrapper) + " " + quote(SCORELOOM_EXE) + " " +
            quote(status_file().string()) + " " + quote(settings_file("before").string()) + " " +
            quote(pid_file().string()) + " " + quote(settings_file("after").string());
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
        std::optional<pid_t> found;
        poll_until([&] {
            std::ifstream in(pid_file());
            long pid = 0;
            std::string rest;
            if (in >> pid && std::getline(in, rest) && pid > 0) found = static_cast<pid_t>(pid);
            return found.has_value();
        });
        return found;
    }

    // The terminal device of the pane, the one scoreloom reads.
    std::string tty() const { return format("#{pane_tty}"); }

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

    // The bytes of a file in the folder scoreloom works in (empty when there is none).
    std::string file(const std::string& name) const {
        std::ifstream in(work_dir() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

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

    // The colours of every cell of the pane (rows 1-25, columns 1-80).
    std::vector<std::vector<CellColours>> capture_colours() const {
        std::vector<std::vector<CellColours>> rows;
        std::istringstream lines(run(tmux("capture-pane -e -p -t " + target())).output);
        std::string line;
        CellColours now;
        while (rows.size() < 25 && std::getline(lines, line))
            rows.push_back(colours_of_row(line, now));
        return rows;
    }

    // A file in the folder scoreloom works in, before it starts.
    void put_file(const std::string& name, const std::string& bytes) const {
        std::ofstream(work_dir() / name, std::ios::binary) << bytes;
    }

    // Captures the pane until the condition holds; the last capture either way.
    Pane wait_for(const std::function<bool(const Pane&)>& condition) const {
        Pane pane;
        poll_until([&] {
            pane = capture();
            return condition(pane);
        });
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
        std::optional<int> found;
        poll_until([&] {
            std::ifstream in(file);
            int status = -1;
            std::string rest;
            // The shell writes the number and its line end in one go; a complete line is needed.
            if (in >> status && std::getline(in, rest) && !in.bad()) found = status;
            return found.has_value();
        });
        return found;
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

// The state letter of a process (R, S, T for stopped ...), as /proc shows it.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

bool stopped(pid_t pid) {
    return poll_until([&] { return process_state(pid) == 'T'; });
}

// The bytes a process has read so far, from its files and its terminal.
long bytes_read(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = -1;
    while (in >> name >> value) {
        if (name == "rchar:") return value;
    }
    return -1;
}

// True while a process sleeps waiting for input (in select or poll): it has done all it could
// with what it read. Where the system does not name the wait ("0"), sleeping is taken for it.
bool waiting_for_input(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    in >> where;
    const bool named = !where.empty() && where != "0";
    return process_state(pid) == 'S' && (!named || where.find("select") != std::string::npos ||
                                         where.find("poll") != std::string::npos);
}

// Waits until a process has read `count` bytes more than `before`, and waits for input again.
bool has_read(pid_t pid, long before, long count) {
    return poll_until([&] { return bytes_read(pid) >= before + count && waiting_for_input(pid); });
}

// The bytes sent to a terminal that nobody has read yet.
int unread_bytes(const std::string& tty) {
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int count = -1;
    if (::ioctl(fd, FIONREAD, &count) != 0) count = -1;
    ::close(fd);
    return count;
}

// True when a signal waits to be delivered to a process (one that is stopped, say).
bool signal_pending(pid_t pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        if (mask & (1ULL << (sig - 1))) return true;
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
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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
             "  ESCDELAY           milliseconds to wait for the rest of a key's sequence",
             "  LC_ALL, LC_CTYPE, LANG",
         }) {
        EXPECT_NE(ran.output.find(std::string(line) + "\n"), std::string::npos)
            << "no line \"" << line << "\" in:\n"
            << ran.output;
    }
}

}  // namespace
