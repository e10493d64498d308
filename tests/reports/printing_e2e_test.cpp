// The real scoreloom executable on a pseudo-terminal, printing a report: the keys that pause and
// abort it reach it while it prints, and a signal to stop ends the program, and a printer command
// that holds the report up with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/e2e.hpp"

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

namespace fs = std::filesystem;
using namespace scoreloom::testing::e2e;

// The class of two students and two assignments that the report prints.
const char* const kAlgebra =
    "ALGEBRA I\r\n 2 \r\nADAMS, JOHN\r\nBAKER, MARY\r\n 2 \r\n 2 \r\nY\r\n09/08/88\r\n"
    "HOMEWORK 1\r\n 10 \r\n09/15/88\r\nQUIZ 1\r\n 20 \r\n 85 \r\n 92 \r\n-1 \r\n 78 \r\n";

// scoreloom on a pseudo-terminal of 80 x 25 in a folder of its own, with a printer setting.
class ScoreloomOnPty {
  public:
    fs::path folder() const { return folder_.work(); }
    fs::path root() const { return folder_.root(); }
    pid_t pid() const { return program_.pid(); }

    bool start(const std::string& printer) {
        return folder_.made() && program_.start(SCORELOOM_EXE, folder(),
                                                {{"LC_ALL", std::nullopt},
                                                 {"LC_CTYPE", std::nullopt},
                                                 {"SCORELOOM_DISPLAY", std::nullopt},
                                                 {"NO_COLOR", std::nullopt},
                                                 {"TERM", "xterm-256color"},
                                                 {"LANG", "C.UTF-8"},
                                                 {"SCORELOOM_PRINTER", printer}});
    }

    // Reads what the program sends until the text has come, taking what it prints meanwhile
    // from the printer's FIFO, when there is one.
    bool wait_for(const std::string& text) { return program_.wait_for(text); }
    void forget_output() { program_.forget_output(); }
    // A FIFO that the program prints to, read a little at every look at the terminal.
    void read_printer_from(int fifo) { program_.read_also(fifo); }
    const std::string& printed() const { return program_.also_read(); }
    void send(const std::string& keys) { program_.send(keys); }
    std::optional<int> wait_exit() { return program_.wait_exit(); }

  private:
    TempFolder folder_{"scoreloom-print-e2e"};
    ProgramOnPty program_;  // ended before its folder goes
};

// A class of 50 students and 40 assignments: its grade report is far more than a pipe holds.
std::string full_class_file() {
    std::string f = "GEOMETRY\r\n 50 \r\n";
    for (int j = 1; j <= 50; ++j)
        f += "STUDENT " + std::to_string(j) + "\r\n";
    f += " 40 \r\n 0 \r\nY\r\n";
    for (int i = 1; i <= 40; ++i)
        f += "09/08/88\r\nTASK " + std::to_string(i) + "\r\n 1 \r\n";
    for (int n = 0; n < 50 * 40; ++n)
        f += " 75 \r\n";
    return f;
}

// The report prints to a FIFO that is read slowly: P typed while it prints suspends it, the key
// after that resumes it (an A too), and the next A aborts it. The printout stops there.
TEST(KeysWhilePrinting, PauseAndAbortReachTheReport) {
    ScoreloomOnPty program;
    const fs::path fifo = program.root() / "PRINTER";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::ofstream(program.folder() / "CLASS01.DAT", std::ios::binary) << full_class_file();
    ASSERT_TRUE(program.start(fifo.string()));
    ASSERT_TRUE(program.wait_for("BRINDLECOTE")) << "the title screen did not appear";
    program.read_printer_from(reader);
    program.send(" 121\rM61");
    ASSERT_TRUE(program.wait_for("PRINTING"));
    program.forget_output();
    program.send("P");
    ASSERT_TRUE(program.wait_for("PRINTING SUSPENDED"));
    program.forget_output();
    program.send("A");  // resumes, and does not abort
    ASSERT_TRUE(program.wait_for("PRINTING"));
    program.send("A");
    ASSERT_TRUE(program.wait_for("REPORT CANCELLED"));
    const std::string printed = program.printed();
    EXPECT_LT(printed.size(), 50u * 56 * 80 / 2) << "the report was not aborted";
    EXPECT_EQ(printed.find("STUDENT NO. 50:"), std::string::npos);
    program.send("M9");
    EXPECT_EQ(program.wait_exit(), std::optional<int>(0));
    ::close(reader);
}

struct Case {
    const char* what;
    int signal;
    const char* command;  // tells its process id and its child's into "$F", then holds on
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class StopWhilePrinting : public ::testing::TestWithParam<Case> {};

// The report is printed to a command that holds it up: one that takes none of it, or one that
// reads all of it but does not end. A signal to stop ends the program with status 130, as at
// every other moment, and the command is ended with everything it started.
TEST_P(StopWhilePrinting, EndsTheProgramAndTheCommand) {
    const Case& c = GetParam();
    ScoreloomOnPty program;
    const fs::path fifo = program.root() / "PIDS";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(program.folder() / "CLASS01.DAT", std::ios::binary) << kAlgebra;
    ASSERT_TRUE(program.start("|F='" + fifo.string() + "'; " + c.command));
    ASSERT_TRUE(program.wait_for("BRINDLECOTE")) << "the title screen did not appear";
    // The title, class 1 loaded, the report menu, the grade report of the class.
    program.send(" 121\rM61");
    std::vector<pid_t> pids;
    {
        std::ifstream in(fifo);  // opens once the command runs
        for (long pid = 0; in >> pid;)
            pids.push_back(static_cast<pid_t>(pid));
    }
    ASSERT_EQ(pids.size(), 2u);
    ASSERT_TRUE(program.wait_for("PRINTING"));
    ASSERT_EQ(::kill(program.pid(), c.signal), 0);
    EXPECT_EQ(program.wait_exit(), std::optional<int>(130)) << "scoreloom did not end with 130";
    for (const pid_t pid : pids) {
        const bool ended = poll_until([&] { return !alive(pid); });
        EXPECT_TRUE(ended) << "process " << pid << " of the command is still running";
        if (!ended) ::kill(pid, SIGKILL);
    }
}

const char* const kTakesNothing = "sleep 600 & echo $$ $! > \"$F\"; exec sleep 600";
const char* const kEndsLate = "cat > /dev/null; sleep 600 & echo $$ $! > \"$F\"; wait";

INSTANTIATE_TEST_SUITE_P(Signals, StopWhilePrinting,
                         ::testing::Values(Case{"TermWhileNothingIsTaken", SIGTERM, kTakesNothing},
                                           Case{"HupWhileNothingIsTaken", SIGHUP, kTakesNothing},
                                           Case{"TermWhileTheCommandEnds", SIGTERM, kEndsLate},
                                           Case{"HupWhileTheCommandEnds", SIGHUP, kEndsLate}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
