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

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

namespace fs = std::filesystem;

// Tries of a poll, and the pause between two. Nothing is measured: what never comes fails after
// the last try.
constexpr int kTries = 400;
constexpr int kPauseMillis = 25;

// The class of two students and two assignments that the report prints.
const char* const kAlgebra =
    "ALGEBRA I\r\n 2 \r\nADAMS, JOHN\r\nBAKER, MARY\r\n 2 \r\n 2 \r\nY\r\n09/08/88\r\n"
    "HOMEWORK 1\r\n 10 \r\n09/15/88\r\nQUIZ 1\r\n 20 \r\n 85 \r\n 92 \r\n-1 \r\n 78 \r\n";

// Whether a process is still alive (one that has ended but is not yet collected is not).
bool alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const std::size_t close = line.rfind(')');
    const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
    return state != 'Z' && state != 'X';
}

// scoreloom on a pseudo-terminal of 80 x 25 in a folder of its own, with a printer setting.
class ProgramOnPty {
  public:
    ProgramOnPty() {
        char pattern[] = "/tmp/scoreloom-print-e2e-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {
            root_ = made;
            fs::create_directory(folder());
        }
    }
    ~ProgramOnPty() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    ProgramOnPty(const ProgramOnPty&) = delete;
    ProgramOnPty& operator=(const ProgramOnPty&) = delete;

    fs::path folder() const { return root_ / "work"; }
    fs::path root() const { return root_; }
    pid_t pid() const { return pid_; }

    bool start(const std::string& printer) {
        if (root_.empty()) return false;
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
        const std::string slave = ::ptsname(master_);
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(master_, TIOCSWINSZ, &size);
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (fd > 2) ::close(fd);
            if (::chdir(folder().c_str()) != 0) ::_exit(126);
            for (const char* name : {"LC_ALL", "LC_CTYPE", "SCORELOOM_DISPLAY", "NO_COLOR"})
                ::unsetenv(name);
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::setenv("SCORELOOM_PRINTER", printer.c_str(), 1);
            ::execl(SCORELOOM_EXE, "scoreloom", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }

    // Reads what the program sends until the text has come, taking what it prints meanwhile
    // from the printer's FIFO, when there is one.
    bool wait_for(const std::string& text) {
        for (int i = 0; i < kTries; ++i) {
            drain(kPauseMillis);
            if (output_.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // From here on, what the program sends is looked at from the start of this text.
    void forget_output() { output_.clear(); }

    // A FIFO that the program prints to, read a little at every look at the terminal.
    void read_printer_from(int fifo) { printer_ = fifo; }
    const std::string& printed() const { return printed_; }

    void send(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }

    // The exit status, 128 + the signal for a program a signal ended, or nothing when the
    // program has not ended after the last try.
    std::optional<int> wait_exit() {
        for (int i = 0; i < kTries; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
                return std::nullopt;
            }
            drain(kPauseMillis);
        }
        return std::nullopt;
    }

  private:
    // Waits up to the pause for output; once the terminal is closed the pause is waited out.
    void drain(int millis) {
        if (printer_ >= 0) {
            char some[4096];
            const ssize_t n = ::read(printer_, some, sizeof some);
            if (n > 0) printed_.append(some, static_cast<std::size_t>(n));
        }
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, millis) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
        } else {
            ::usleep(static_cast<useconds_t>(millis) * 1000);
        }
    }

    fs::path root_;
    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    int printer_ = -1;
    std::string printed_;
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
    ProgramOnPty program;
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
    ProgramOnPty program;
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
        bool ended = false;
        for (int i = 0; i < kTries && !ended; ++i) {
            ended = !alive(pid);
            if (!ended) ::usleep(kPauseMillis * 1000);
        }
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
