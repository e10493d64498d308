// Printing a full class's grade reports (50 students, 40 assignments) to a file, side by side with
// the floor: the same lines written to a file one write each. The report runs through the
// program's own code (the report, the gateway, the console, the printer of a file in a temporary
// folder); on a screen that is the terminal backend on a pseudo-terminal, as a teacher sees it,
// and on no screen at all, so that the screen's share shows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/disk.hpp"
#include "platform/ncurses_terminal.hpp"
#include "platform/printer.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"
#include "record/class_record.hpp"
#include "reports/grade_report.hpp"
#include "ui/app.hpp"

namespace {

namespace fs = std::filesystem;
using scoreloom::platform::Key;
using scoreloom::platform::Screen;
using scoreloom::platform::Terminal;

scoreloom::record::ClassRecord full_class() {
    scoreloom::record::ClassRecord r;
    r.loaded_slot = 1;
    r.subject = "ALGEBRA I";
    r.student_count = 50;
    r.assignment_count = 40;
    for (int j = 1; j <= 50; ++j)
        r.roster[j - 1] = "STUDENT NUMBER " + std::to_string(j);
    for (int i = 1; i <= 40; ++i) {
        r.assignment(i) = {"09/08/88", "ASSIGNMENT " + std::to_string(i), 1 + i % 50};
        for (int j = 1; j <= 50; ++j)
            r.grade(i, j) = (i * 37 + j * 11) % 1000 - (i == j ? 1000 : 0);
    }
    return r;
}

// A folder of its own, removed at the end, with the printer file in it.
class Folder {
  public:
    Folder()
        : path_(fs::temp_directory_path() /
                ("scoreloom-print-bench-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string printer_file() const { return (path_ / "PRINTER.TXT").string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A screen that shows nothing; the key at the end bar is M.
class NoScreen final : public Terminal {
  public:
    void present(const Screen&) override {}
    Key wait_key() override { return Key::character('M'); }
    std::optional<Key> poll_key() override { return std::nullopt; }
    void beep() override {}
    bool break_pending() override { return false; }
    bool monochrome() const override { return false; }
};

// The terminal backend of the program on a pseudo-terminal of 80 x 25, which takes the place of
// the standard input and output while it lives; the key at the end bar is M, and no other key is
// typed. What the program sends to the terminal is read and thrown away by a process of its own,
// as a terminal's is: a thread would make the program's every write pay for a shared table of
// files.
class PseudoTerminal final : public Terminal {
  public:
    PseudoTerminal() {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) return;
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(master, TIOCSWINSZ, &size);
        std::cout.flush();
        std::fflush(stdout);
        reader_ = ::fork();
        if (reader_ == 0) {
            ::close(slave);
            char buffer[65536];
            while (::read(master, buffer, sizeof buffer) > 0) {
            }
            ::_exit(0);  // every end of the terminal is closed
        }
        ::close(master);
        saved_in_ = ::dup(0);
        saved_out_ = ::dup(1);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::close(slave);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_CTYPE", "C.UTF-8", 1);
        start_ = scoreloom::platform::start_ncurses_terminal(settings_);
    }
    ~PseudoTerminal() override {
        start_.terminal.reset();
        std::fflush(stdout);
        if (saved_out_ >= 0) {
            ::dup2(saved_out_, 1);
            ::dup2(saved_in_, 0);
            ::close(saved_out_);
            ::close(saved_in_);
        }
        if (reader_ > 0) ::waitpid(reader_, nullptr, 0);
        std::setlocale(LC_CTYPE, "C");
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& error() const { return start_.error; }
    bool ready() const { return start_.terminal != nullptr; }

    void present(const Screen& screen) override { start_.terminal->present(screen); }
    Key wait_key() override { return Key::character('M'); }
    std::optional<Key> poll_key() override { return start_.terminal->poll_key(); }
    void beep() override {}
    bool break_pending() override { return start_.terminal->break_pending(); }
    bool monochrome() const override { return start_.terminal->monochrome(); }

  private:
    scoreloom::platform::Settings settings_;
    pid_t reader_ = -1;
    int saved_in_ = -1;
    int saved_out_ = -1;
    scoreloom::platform::TerminalStart start_;
};

// Runs the grade report of the full class for every iteration, on the terminal given, to the
// printer file; the file is emptied between iterations, outside the time.
void report_to_file(benchmark::State& state, Terminal& terminal, int page_option) {
    Folder folder;
    std::unique_ptr<scoreloom::platform::Disk> disk =
        scoreloom::platform::make_posix_disk(folder.path().string(), false);
    std::unique_ptr<scoreloom::platform::Printer> printer =
        scoreloom::platform::make_file_printer(folder.printer_file());
    scoreloom::platform::Settings settings;
    scoreloom::platform::Console console(terminal);
    scoreloom::ui::App app(console, *disk, *printer, settings);
    app.record = full_class();
    app.page_option = page_option;
    std::size_t bytes = 0;
    try {
        for (auto _ : state) {
            scoreloom::reports::class_grade_report(app);
            state.PauseTiming();
            bytes = fs::file_size(folder.printer_file());
            fs::resize_file(folder.printer_file(), 0);
            state.ResumeTiming();
        }
    } catch (...) {
        state.SkipWithError("the report did not print");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void GradeReportsToAFile_NoScreen(benchmark::State& state) {
    NoScreen screen;
    report_to_file(state, screen, static_cast<int>(state.range(0)));
}
BENCHMARK(GradeReportsToAFile_NoScreen)->ArgName("page")->Arg(0)->Arg(1);

void GradeReportsToAFile_OnATerminal(benchmark::State& state) {
    PseudoTerminal screen;
    if (!screen.ready()) {
        state.SkipWithError(("no terminal: " + screen.error()).c_str());
        return;
    }
    report_to_file(state, screen, static_cast<int>(state.range(0)));
}
BENCHMARK(GradeReportsToAFile_OnATerminal)->ArgName("page")->Arg(0)->Arg(1);

// The floor: the lines of the same report, each written with one write to the file opened to
// append, which is then flushed and closed, as the printer's job is.
void SameLinesOneWriteEach(benchmark::State& state) {
    Folder folder;
    std::vector<std::string> lines;
    {
        NoScreen screen;
        std::unique_ptr<scoreloom::platform::Disk> disk =
            scoreloom::platform::make_posix_disk(folder.path().string(), false);
        std::unique_ptr<scoreloom::platform::Printer> printer =
            scoreloom::platform::make_file_printer(folder.printer_file());
        scoreloom::platform::Settings settings;
        scoreloom::platform::Console console(screen);
        scoreloom::ui::App app(console, *disk, *printer, settings);
        app.record = full_class();
        app.page_option = static_cast<int>(state.range(0));
        scoreloom::reports::class_grade_report(app);
        std::FILE* in = std::fopen(folder.printer_file().c_str(), "rb");
        std::string all;
        char buffer[65536];
        for (std::size_t n; in != nullptr && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            all.append(buffer, n);
        if (in != nullptr) std::fclose(in);
        for (std::size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            lines.push_back(all.substr(start, end + 2 - start));
        }
        fs::resize_file(folder.printer_file(), 0);
    }
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    for (auto _ : state) {
        const int fd =
            ::open(folder.printer_file().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
        ::fsync(fd);
        ::close(fd);
        state.PauseTiming();
        fs::resize_file(folder.printer_file(), 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(SameLinesOneWriteEach)->ArgName("page")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
