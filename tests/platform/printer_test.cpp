// The printer: its 80-column line, the file it appends to, and the command it runs for a job.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/console.hpp"
#include "platform/settings.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::platform {
namespace {

using testing::FaultyCalls;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir {
    std::filesystem::path path = testing::make_temp_dir();
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

int failure_code(const std::function<void()>& op) {
    try {
        op();
    } catch (const PrinterFailure& f) {
        return f.code;
    }
    return 0;
}

// A report of about 2,800 bytes: far less than a pipe holds.
std::string small_report(Printer& p) {
    std::string bytes;
    for (int i = 1; i <= 40; ++i) {
        const std::string line = "LINE " + std::to_string(i) + std::string(60, '.');
        p.print(line);
        bytes += line + "\r\n";
    }
    return bytes;
}

// Reads everything that a FIFO's writer sends, from a reader opened without waiting: waits for
// the writer to come, then reads until it has closed the FIFO.
std::string read_to_end(int fd) {
    std::string got;
    char buffer[4096];
    for (;;) {
        // A FIFO that no writer has opened yet shows nothing, not even its end.
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return got;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return got;
        }
    }
}

// The numbers a writer puts into the FIFO (opening it waits for the writer): process ids.
std::vector<pid_t> read_pids(const std::string& fifo) {
    std::ifstream in(fifo);
    std::vector<pid_t> pids;
    for (long pid = 0; in >> pid;)
        pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

// Whether a process is still alive (one that has ended but is not yet collected is not), from
// /proc.
bool alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    // pid (comm) state ...: the command name may hold blanks and parentheses.
    const std::size_t close = line.rfind(')');
    const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
    return state != 'Z' && state != 'X';
}

// Waits until none of the processes is alive; false if some still is after many looks.
bool all_end(const std::vector<pid_t>& pids) {
    for (int i = 0; i < 400; ++i) {
        if (std::none_of(pids.begin(), pids.end(), alive)) return true;
        ::usleep(25'000);
    }
    return false;
}

TEST(PrinterLine, EndsTheLineAtEightyColumns) {
    struct Case {
        std::string text;
        bool end_line;
        int column_before;
        std::string bytes;
        int column_after;
    };
    const std::string eighty(80, '-');
    for (const Case& c : {
             Case{"ABC", true, 0, "ABC\r\n", 0},
             Case{"", true, 0, "\r\n", 0},
             Case{"ABC", false, 0, "ABC", 3},
             Case{eighty, false, 0, eighty + "\r\n", 0},
             Case{eighty, true, 0, eighty + "\r\n\r\n", 0},
             Case{eighty + "X", true, 0, eighty + "\r\nX\r\n", 0},
             Case{"XY", false, 78, "XY\r\n", 0},
             Case{"XYZ", true, 78, "XY\r\nZ\r\n", 0},
         }) {
        SCOPED_TRACE(c.text.size());
        int column = c.column_before;
        EXPECT_EQ(Printer::lay_out(c.text, c.end_line, column), c.bytes);
        EXPECT_EQ(column, c.column_after);
    }
}

// A byte the screen shows as a glyph goes out as that glyph in UTF-8 and takes one column.
TEST(PrinterLine, SendsGlyphsInUtf8OneColumnEach) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const std::string e_acute = "\x82";  // é
    for (const Case& c : {
             Case{"JOS" + e_acute, "JOS\xC3\xA9\r\n"},
             Case{"\xA5\xB0\xFF", "\xC3\x91\xE2\x96\x91\xC2\xA0\r\n"},  // Ñ ░ no-break space
             Case{std::string("\x01\x7F\x00", 3), "\xE2\x98\xBA\xE2\x8C\x82 \r\n"},  // ☺ ⌂ blank
             Case{"~ !", "~ !\r\n"},
             // 79 letters and é fill the line; the explicit end then gives an empty line.
             Case{std::string(79, 'A') + e_acute, std::string(79, 'A') + "\xC3\xA9\r\n\r\n"},
             Case{e_acute + std::string(79, 'A') + "B",
                  "\xC3\xA9" + std::string(79, 'A') + "\r\nB\r\n"},
         }) {
        SCOPED_TRACE(c.text);
        int column = 0;
        EXPECT_EQ(Printer::lay_out(c.text, true, column), c.bytes);
        EXPECT_EQ(column, 0);
    }
    int column = 0;
    EXPECT_EQ(Printer::lay_out(e_acute + e_acute, false, column), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(column, 2);
}

// A failed operation leaves the column where it was, so sending it again gives the same bytes.
TEST(PrinterLine, AFailedOperationDoesNotMoveTheColumn) {
    class Flaky final : public Printer {
      public:
        void send(std::string_view bytes) override {
            if (fail_next) {
                fail_next = false;
                throw PrinterFailure(printer_code::kIoError);
            }
            sent += bytes;
        }
        void end_job() override {}
        void drop_job() noexcept override {}
        bool fail_next = false;
        std::string sent;
    } p;
    p.print("AB", false);
    p.fail_next = true;
    EXPECT_EQ(failure_code([&] { p.print("CD"); }), 57);
    p.print("CD");
    p.print("E");
    EXPECT_EQ(p.sent, "ABCD\r\nE\r\n");
}

TEST(Settings, ThePrinterIsPrinterTxtUnlessSet) {
    ::unsetenv("SCORELOOM_PRINTER");
    EXPECT_EQ(read_settings().printer, "PRINTER.TXT");
    ::setenv("SCORELOOM_PRINTER", "", 1);
    EXPECT_EQ(read_settings().printer, "PRINTER.TXT");
    ::setenv("SCORELOOM_PRINTER", "|lp -d office", 1);
    EXPECT_EQ(read_settings().printer, "|lp -d office");
    ::unsetenv("SCORELOOM_PRINTER");
}

TEST(FilePrinter, AppendsEachJob) {
    TempDir dir;
    const std::string out = dir / "PRINTER.TXT";
    { std::ofstream(out, std::ios::binary) << "EARLIER\r\n"; }
    auto p = make_printer(out);
    p->print("FIRST");
    EXPECT_EQ(read_file(out), "EARLIER\r\nFIRST\r\n");  // on its way before the next line
    p->end_report();
    p->print("SECOND");
    p->end_report();
    p->end_report();  // a job with nothing printed opens nothing
    EXPECT_EQ(read_file(out), "EARLIER\r\nFIRST\r\nSECOND\r\n");
}

TEST(FilePrinter, WhatCannotBeOpenedIsUnavailable) {
    TempDir dir;
    std::filesystem::create_directory(dir.path / "FOLDER");
    ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0600), 0);
    for (const std::string& path : {dir / "FOLDER", dir / "NO/SUCH/PLACE", dir / "FIFO"}) {
        SCOPED_TRACE(path);
        auto p = make_file_printer(path);
        // A FIFO that nobody reads does not hold the program up.
        EXPECT_EQ(failure_code([&] { p->print("LINE"); }), printer_code::kUnavailable);
    }
}

TEST(FilePrinter, AFullDeviceIsOutOfPaper) {
    // Every Linux system has /dev/full; a container without it fails here, loudly.
    ASSERT_EQ(::access("/dev/full", W_OK), 0) << "no writable /dev/full";
    auto p = make_file_printer("/dev/full");
    EXPECT_EQ(failure_code([&] { p->print("LINE"); }), printer_code::kOutOfPaper);
}

// A line that fails part-way leaves nothing of itself in the file; sent again, it is whole.
TEST(FilePrinter, AFailedLineIsCutBackOut) {
    TempDir dir;
    const std::string out = dir / "PRINTER.TXT";
    auto p = make_file_printer(out);
    p->print("FIRST LINE");

    struct sigaction ignore {
    }, was{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &was);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 12 + 10;  // room for 10 more bytes only
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int code = failure_code([&] { p->print(std::string(30, 'X')); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &was, nullptr);

    EXPECT_EQ(code, printer_code::kOutOfPaper);
    EXPECT_EQ(read_file(out), "FIRST LINE\r\n");
    p->print(std::string(30, 'X'));
    p->end_report();
    EXPECT_EQ(read_file(out), "FIRST LINE\r\n" + std::string(30, 'X') + "\r\n");
}

// The end of a job flushes the file to its device through the disk's file calls; a flush that
// fails fails the job, whose lines are cut back out of the file, and the job is sent again whole.
TEST(FilePrinter, AFlushThatFailsFailsTheJobWhichGoesAgainWhole) {
    TempDir dir;
    const std::string out = dir / "PRINTER.TXT";
    { std::ofstream(out, std::ios::binary) << "EARLIER\r\n"; }
    FaultyCalls calls;
    auto p = make_file_printer(out, calls);
    p->print("LINE 1");
    p->print("LINE 2");
    calls.fail(FaultyCalls::Call::kFsync, 1, EIO);
    EXPECT_EQ(failure_code([&] { p->end_report(); }), printer_code::kIoError);
    EXPECT_EQ(read_file(out), "EARLIER\r\n");
    EXPECT_EQ(failure_code([&] { p->end_report(); }), 0);
    EXPECT_EQ(read_file(out), "EARLIER\r\nLINE 1\r\nLINE 2\r\n");
    const auto& journal = calls.journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "fsync PRINTER.TXT"), 1);
    EXPECT_EQ(journal.back(), "close PRINTER.TXT");
}

// A line that fails part-way is cut back out, also when it is the first line of a new or empty
// file, and also when another program has added to the file since the job began; sent again, it
// is there once.
TEST(FilePrinter, ALineThatFailsPartWayIsCutBackWhereverItStands) {
    struct Case {
        const char* what;
        bool exists;
        std::string before;
        std::string first;  // printed before the failing line
        std::string other;  // added by another program before the failing line
    };
    for (const Case& c : {
             Case{"a new file", false, "", "", ""},
             Case{"an empty file", true, "", "", ""},
             Case{"after a line", true, "", "FIRST", ""},
             Case{"after another program's line", true, "EARLIER\r\n", "FIRST", "THEIRS\r\n"},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string out = dir / "PRINTER.TXT";
        if (c.exists) std::ofstream(out, std::ios::binary) << c.before;
        FaultyCalls calls;
        auto p = make_file_printer(out, calls);
        std::string expected = c.before;
        if (!c.first.empty()) {
            p->print(c.first);
            expected += c.first + "\r\n";
        }
        if (!c.other.empty()) {
            std::ofstream(out, std::ios::binary | std::ios::app) << c.other;
            expected += c.other;
        }
        calls.set_space_left(3);
        EXPECT_EQ(failure_code([&] { p->print("THE LINE"); }), printer_code::kOutOfPaper);
        EXPECT_EQ(read_file(out), expected);
        calls.heal();
        p->print("THE LINE");
        p->end_report();
        EXPECT_EQ(read_file(out), expected + "THE LINE\r\n");
    }
}

// A named pipe has taken a job only when its reader has read all of it: a reader that leaves
// with bytes unread breaks the job (24), however small it is, and so does one that leaves in the
// middle of it. Each time the whole job goes again, to the next reader.
TEST(FilePrinter, ANamedPipeWhoseReaderLeavesEarlyBreaksTheJob) {
    TempDir dir;
    const std::string fifo = dir / "FIFO";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto p = make_file_printer(fifo);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    p->print("LINE 1");
    p->print("LINE 2");
    char head[4];
    ASSERT_EQ(::read(reader, head, sizeof head), 4);
    ::close(reader);
    EXPECT_EQ(failure_code([&] { p->end_report(); }), printer_code::kTimeout);

    // The next reader reads all of it: the job is taken.
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string got;
    std::thread reading([&] { got = read_to_end(reader); });
    EXPECT_EQ(failure_code([&] { p->end_report(); }), 0);
    reading.join();
    ::close(reader);
    EXPECT_EQ(got, "LINE 1\r\nLINE 2\r\n");

    // A reader that leaves in the middle of a job: the next one gets the job from its start.
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    p->print("LINE A");
    ::close(reader);
    EXPECT_EQ(failure_code([&] { p->print("LINE B"); }), printer_code::kTimeout);
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    p->print("LINE B");
    std::thread reading_again([&] { got = read_to_end(reader); });
    EXPECT_EQ(failure_code([&] { p->end_report(); }), 0);
    reading_again.join();
    ::close(reader);
    EXPECT_EQ(got, "LINE A\r\nLINE B\r\n");
}

bool sigpipe_ignored() {
    struct sigaction now {};
    ::sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

TEST(PipePrinter, EachReportIsOneRunOfTheCommand) {
    TempDir dir;
    auto p = make_printer("|cat >> '" + (dir / "OUT") + "'; echo run >> '" + (dir / "RUNS") + "'");
    p->print("REPORT 1");
    p->print("LINE 2");
    p->end_report();
    EXPECT_EQ(read_file(dir / "OUT"), "REPORT 1\r\nLINE 2\r\n");
    p->print("REPORT 2");
    p->end_report();
    p->end_report();
    EXPECT_EQ(read_file(dir / "OUT"), "REPORT 1\r\nLINE 2\r\nREPORT 2\r\n");
    EXPECT_EQ(read_file(dir / "RUNS"), "run\nrun\n");
}

// What the command writes itself, on its output or its messages, never reaches the terminal the
// program's screen is on.
TEST(PipePrinter, TheCommandsOwnOutputIsThrownAway) {
    TempDir dir;
    const std::string seen = dir / "SEEN";
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = ::dup(1), err = ::dup(2);
    const int to = ::open(seen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(to, 0);
    ::dup2(to, 1);
    ::dup2(to, 2);
    {
        auto p = make_printer("|cat > '" + (dir / "OUT") +
                              "'; echo on its output; echo on its messages >&2");
        p->print("THE REPORT");
        p->end_report();
    }
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const int fd : {out, err, to})
        ::close(fd);
    EXPECT_EQ(read_file(dir / "OUT"), "THE REPORT\r\n");
    EXPECT_EQ(read_file(seen), "");
}

// A command that refuses the job fails it when the job ends; ending it again runs the command
// anew with the whole job.
TEST(PipePrinter, AFailureStatusIsAFailedJobSentAgainWhole) {
    TempDir dir;
    const std::string mark = dir / "MARK";
    auto p = make_printer("|cat >> '" + (dir / "OUT") + "'; test -e '" + mark + "' || { touch '" +
                          mark + "'; exit 3; }");
    p->print("THE REPORT");
    EXPECT_EQ(failure_code([&] { p->end_report(); }), printer_code::kDeviceFault);
    p->end_report();
    EXPECT_EQ(read_file(dir / "OUT"), "THE REPORT\r\nTHE REPORT\r\n");
}

TEST(PipePrinter, ACommandThatCannotRunIsUnavailable) {
    for (const std::string command : {"|cat > /dev/null; exit 127", "|   "}) {
        SCOPED_TRACE(command);
        auto p = make_printer(command);
        const int code = failure_code([&] {
            p->print("LINE");
            p->end_report();
        });
        EXPECT_EQ(code, printer_code::kUnavailable);
    }
}

// A command that stops reading breaks the pipe: the write fails (24) and the program goes on;
// the line sent again starts the command anew with the whole job so far. SIGPIPE is ignored
// only while a job is open.
TEST(PipePrinter, ABrokenPipeIsAFailureNeverTheEndOfTheProgram) {
    TempDir dir;
    const std::string fifo = dir / "FIFO";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string mark = dir / "MARK";
    const std::string out = dir / "OUT";
    {
        auto p = make_printer("|if [ -e '" + mark + "' ]; then cat > '" + out + "'; else touch '" +
                              mark + "'; read line; exec 0<&-; echo closed > '" + fifo +
                              "'; exec sleep 5; fi");
        EXPECT_FALSE(sigpipe_ignored());
        p->print("LINE 1");
        EXPECT_TRUE(sigpipe_ignored());
        {
            std::ifstream closed(fifo);  // the command has closed its input once this opens
            std::string word;
            closed >> word;
            EXPECT_EQ(word, "closed");
        }
        EXPECT_EQ(failure_code([&] { p->print("LINE 2"); }), printer_code::kTimeout);
        p->print("LINE 2");
        p->end_report();
        EXPECT_FALSE(sigpipe_ignored());
        EXPECT_EQ(read_file(out), "LINE 1\r\nLINE 2\r\n");
    }
}

// A job is taken only when the command has read all of it and ended with status 0. A command
// that ends with bytes unread, having read part of the report or none of it, breaks the pipe
// (24) however small the report is; sent again, the whole job goes to a new run.
TEST(PipePrinter, BytesLeftUnreadWhenTheCommandEndsAreABrokenPipe) {
    struct Case {
        const char* what;
        std::string first_run;
        std::size_t first_run_keeps;  // bytes of the report the first run puts out
    };
    for (const Case& c : {
             Case{"reads 100 bytes", "head -c 100", 100},
             Case{"reads nothing", "true", 0},
             Case{"reads nothing and closes its input", "exec 0<&-; true", 0},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string out = dir / "OUT";
        const std::string mark = dir / "MARK";
        // The first run takes what it takes only once the whole report is in the pipe, so that it
        // can never leave before the last line was written, however busy the machine.
        const std::string go = dir / "GO";
        auto p = make_printer("|if [ -e '" + mark + "' ]; then cat >> '" + out + "'; else touch '" +
                              mark + "'; while [ ! -e '" + go + "' ]; do sleep 0.01; done; " +
                              c.first_run + " >> '" + out + "'; fi");
        const std::string report = small_report(*p);
        std::ofstream{go}.flush();
        EXPECT_EQ(failure_code([&] { p->end_report(); }), printer_code::kTimeout);
        EXPECT_EQ(read_file(out), report.substr(0, c.first_run_keeps));
        EXPECT_EQ(failure_code([&] { p->end_report(); }), 0);
        EXPECT_EQ(read_file(out), report.substr(0, c.first_run_keeps) + report);
    }
}

volatile std::sig_atomic_t g_stop = 0;

// A signal that asks the program to stop ends every wait of a job for its command, whatever the
// command is doing: taking nothing, or holding on after it has read the whole job. The stop
// comes (the break, once the gateway has it), and the command is ended with its process group.
TEST(PipePrinter, ASignalToStopEndsEveryWaitForTheCommand) {
    struct sigaction on_signal {
    }, was{};
    on_signal.sa_handler = [](int) { g_stop = 1; };
    sigemptyset(&on_signal.sa_mask);
    on_signal.sa_flags = 0;
    ::sigaction(SIGUSR2, &on_signal, &was);
    struct Case {
        const char* what;
        std::string command;
        std::size_t bytes;
    };
    for (const Case& c : {
             Case{"takes nothing of a small job", "echo $$ > \"$F\"; exec sleep 600", 100},
             Case{"takes nothing of a large job", "echo $$ > \"$F\"; exec sleep 600", 1 << 20},
             Case{"ends late", "cat > /dev/null; echo $$ > \"$F\"; exec sleep 600", 100},
             Case{"has a child", "sleep 600 & echo $$ $! > \"$F\"; exec sleep 600", 100},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string fifo = dir / "PID";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        g_stop = 0;
        auto p = make_printer("|F='" + fifo + "'; " + c.command);
        p->set_stop_check([] { return g_stop != 0; });
        std::vector<pid_t> command;
        const pthread_t printing = ::pthread_self();
        std::thread stopper([&] {
            command = read_pids(fifo);  // the command is waiting now, or soon will be
            ::pthread_kill(printing, SIGUSR2);
        });
        EXPECT_THROW(
            {
                p->print(std::string(c.bytes, 'X'));
                p->end_report();
            },
            PrinterStopped);
        stopper.join();
        ASSERT_FALSE(command.empty());
        EXPECT_TRUE(all_end(command));
        p->drop_report();
    }
    ::sigaction(SIGUSR2, &was, nullptr);
}

// A run of the command that fails, or whose job is given up (the report abandoned, the program
// ending), is ended with everything it started: nothing of it is left running.
TEST(PipePrinter, ARunThatFailsOrIsGivenUpIsEndedWithItsProcessGroup) {
    struct Case {
        const char* what;
        std::string command;
        int code;  // of the end of the job; -1: the job is given up, -2: the printer goes
    };
    for (const Case& c : {
             Case{"breaks its pipe",
                  "sleep 600 & echo $$ $! > \"$F\"; read -r line; exec 0<&-; wait", 24},
             Case{"fails", "sleep 600 & echo $$ $! > \"$F\"; cat > /dev/null; exit 3", 25},
             Case{"is given up", "sleep 600 & echo $$ $! > \"$F\"; cat > /dev/null; wait", -1},
             Case{"outlives the printer", "sleep 600 & echo $$ $! > \"$F\"; cat > /dev/null; wait",
                  -2},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string fifo = dir / "PID";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        auto p = make_printer("|F='" + fifo + "'; " + c.command);
        const int code = failure_code([&] { p->print("LINE"); });
        EXPECT_EQ(code, 0);
        const std::vector<pid_t> command = read_pids(fifo);
        ASSERT_EQ(command.size(), 2u);
        if (c.code == -1) {
            p->drop_report();
        } else if (c.code == -2) {
            p.reset();
        } else {
            // A large line, so that a pipe that breaks shows in the writes too.
            EXPECT_EQ(failure_code([&] {
                          p->print(std::string(1 << 17, 'X'));
                          p->end_report();
                      }),
                      c.code);
        }
        EXPECT_TRUE(all_end(command));
    }
}

// A command that takes nothing holds the write up; a signal that asks the program to stop ends
// the wait with a stop, which the gateway turns into the break.
TEST(PipePrinter, ASignalToStopEndsAWriteThatWaits) {
    struct sigaction on_alarm {
    }, was{};
    on_alarm.sa_handler = [](int) {};
    sigemptyset(&on_alarm.sa_mask);
    on_alarm.sa_flags = 0;  // no SA_RESTART: the write returns EINTR
    ::sigaction(SIGALRM, &on_alarm, &was);
    auto p = make_printer("|exec sleep 5");
    p->set_stop_check([] { return true; });
    itimerval soon{{0, 0}, {0, 100'000}};
    ::setitimer(ITIMER_REAL, &soon, nullptr);
    EXPECT_THROW(p->print(std::string(1 << 20, 'X')), PrinterStopped);
    ::sigaction(SIGALRM, &was, nullptr);
    p->drop_report();
}

// From start-up to the end bar, a report through "|cat > FILE" arrives whole.
TEST(PipePrinter, AReportThroughCatEndToEnd) {
    testing::Harness captured;
    captured.put_file("CLASS01.DAT", testing::example_class_file());
    captured.run(" 121<ret>M61");
    ASSERT_EQ(captured.printer().jobs().size(), 1u);

    testing::Harness h;
    TempDir dir;
    h.use_printer_setting("|cat > '" + (dir / "REPORT.TXT") + "'");
    h.put_file("CLASS01.DAT", testing::example_class_file());
    auto r = h.run(" 121<ret>M61");
    EXPECT_EQ(r.waiting_at, "grade report");
    EXPECT_EQ(h.text(12, 34, 16), "REPORT COMPLETED");
    EXPECT_EQ(read_file(dir / "REPORT.TXT"), captured.printer().jobs()[0]);
}

}  // namespace
}  // namespace scoreloom::platform
