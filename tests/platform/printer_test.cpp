// The printer: its 80-column line, the file it appends to, and the command it runs for a job.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console.hpp"
#include "platform/settings.hpp"
#include "support/harness.hpp"

namespace scoreloom::platform {
namespace {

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
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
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
