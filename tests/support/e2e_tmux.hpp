// A real executable run in tmux, on a server of the tests' own, and its pane read back: the
// characters of each row and the colours of each cell.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/e2e.hpp"

namespace scoreloom::testing::e2e {

namespace fs = std::filesystem;

using Pane = std::vector<std::u32string>;  // rows 1-25 as elements 0-24

// One terminal row as characters, decoded from UTF-8 and padded to 80 columns.
std::u32string decode_row(std::string_view line);
// The text at a row and column (both from 1) for the length of the expected text.
std::u32string at(const Pane& pane, int row, int col, std::size_t length);
std::string utf8(std::u32string_view text);
bool shows_text(const Pane& pane, int row, int col, std::u32string_view text);
// As shows_text, telling what the row reads instead when it fails.
::testing::AssertionResult shows(const Pane& pane, int row, int col, std::u32string_view text);
bool contains(const Pane& pane, std::u32string_view text);
// The rows of the pane as one text, each row's trailing blanks taken off.
std::u32string pane_text(const Pane& pane);

// The colours of a cell as the terminal shows them, in the terminal's numbers (ANSI order: 0
// black, 1 red, 4 blue, 7 white, 8-15 bright); -1 for the terminal's default.
struct CellColours {
    int fg = -1;
    int bg = -1;
    bool blink = false;
    friend bool operator==(const CellColours&, const CellColours&) = default;
};

std::ostream& operator<<(std::ostream& out, const CellColours& c);

// The colours of each cell of a row that capture-pane -e wrote, starting from the colours the
// row before left; a row shorter than 80 columns is padded with its last colours.
std::vector<CellColours> colours_of_row(std::string_view line, CellColours& now);

// True when tmux can be run (scripts/setup installs it for the tests).
inline bool tmux_installed() {
    return shell("command -v tmux").status == 0;
}

// A tmux server of its own (its socket in a new temporary directory), with scoreloom in its one
// pane at 80 x 25, working in a new empty directory. A small shell around scoreloom writes its
// exit status to a file and then keeps the pane open, so that the terminal as scoreloom left it
// can be read (tmux reads the cursor of a dead pane as hidden whatever the program did).
class ProgramInTmux {
  public:
    explicit ProgramInTmux(std::string executable) : executable_(std::move(executable)) {
        char pattern[] = "/tmp/scoreloom-e2e-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) return;
        dir_ = made;
        std::error_code failed;
        fs::create_directory(work_dir(), failed);
        if (failed) dir_.clear();
    }
    ~ProgramInTmux() {
        shell(tmux("kill-server"));
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    ProgramInTmux(const ProgramInTmux&) = delete;
    ProgramInTmux& operator=(const ProgramInTmux&) = delete;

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
            " /bin/sh -c " + quote(wrapper) + " " + quote(executable_) + " " +
            quote(status_file().string()) + " " + quote(settings_file("before").string()) + " " +
            quote(pid_file().string()) + " " + quote(settings_file("after").string());
        const std::string session = "new-session -d -s scoreloom -x " + std::to_string(columns) +
                                    " -y " + std::to_string(rows) + " -c " +
                                    quote(work_dir().string()) + " ";
        if (!job_control_shell) return shell(tmux(session + quote(command))).status == 0;
        if (shell(tmux(session + quote("exec bash --norc --noprofile -i"))).status != 0)
            return false;
        shell(tmux("send-keys -t " + target() + " -l " + quote(command)));
        return shell(tmux("send-keys -t " + target() + " Enter")).status == 0;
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
        shell(tmux("send-keys -t " + target() + " -H" + hex));
    }

    void resize(int columns, int rows) const {
        shell(tmux("resize-window -t " + target() + " -x " + std::to_string(columns) + " -y " +
                   std::to_string(rows)));
    }

    // True while scoreloom has not ended.
    bool running() const { return !fs::exists(status_file()); }

    // The bytes of a file in the folder the program works in (empty when there is none).
    std::string file(const std::string& name) const { return read_whole(work_dir() / name); }

    Pane capture() const {
        Pane pane;
        std::istringstream lines(shell(tmux("capture-pane -p -t " + target())).output);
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
        std::istringstream lines(shell(tmux("capture-pane -e -p -t " + target())).output);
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
        shell(tmux("send-keys -t " + target() + " " + keys));
    }

    // A tmux format of the pane, such as #{cursor_flag}.
    std::string format(const std::string& fmt) const {
        std::string out =
            shell(tmux("display-message -p -t " + target() + " " + quote(fmt))).output;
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

    std::string executable_;
    std::string dir_;
};

}  // namespace scoreloom::testing::e2e
