// The real scoreloom executable on a pseudo-terminal, and a second start and an import in its
// folder while it runs: both refused with status 1, before anything is shown or written; an
// import still reading its list keeps the program out of nothing; and the command line's
// mistakes, told in one line.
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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

namespace fs = std::filesystem;

// Tries of a poll, and the pause between two: a minute in all. Nothing is measured: what never
// comes fails after the last try, and the tries are many so that a busy machine cannot fail a
// test that would pass.
constexpr int kTries = 2400;
constexpr int kPauseMillis = 25;

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// The executable with these arguments in a folder, with no terminal: standard input from
// /dev/null, its output and its errors apart.
Ran run_in(const fs::path& dir, const std::string& args, const std::string& input = "") {
    const fs::path input_file = dir.parent_path() / "input";
    const fs::path err_file = dir.parent_path() / "stderr";
    std::ofstream(input_file, std::ios::binary) << input;
    const std::string command = "cd " + quote(dir.string()) + " && " + quote(SCORELOOM_EXE) + " " +
                                args + " <" + quote(input_file.string()) + " 2>" +
                                quote(err_file.string());
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        ran.out.append(buffer, n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.err = read_whole(err_file);
    return ran;
}

// scoreloom on a pseudo-terminal of 80 x 25 in a folder of its own.
class ProgramOnPty {
  public:
    ProgramOnPty() {
        char pattern[] = "/tmp/scoreloom-cli-e2e-XXXXXX";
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

    bool start() {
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
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_CTYPE");
            ::unsetenv("SCORELOOM_DISPLAY");
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::execl(SCORELOOM_EXE, "scoreloom", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }

    // Reads what the program sends until the text has come.
    bool wait_for(const std::string& text) {
        for (int i = 0; i < kTries; ++i) {
            drain(kPauseMillis);
            if (output_.find(text) != std::string::npos) return true;
        }
        return false;
    }

    void send(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }

    // The exit status, 128 + the signal for a program a signal ended, or nothing when the
    // program has not ended after the last try.
    std::optional<int> wait_exit() {
        for (int i = 0; i < kTries; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                // Ended by a signal: the status a shell gives, so that a failure names it.
                if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
                return std::nullopt;
            }
            drain(kPauseMillis);
        }
        return std::nullopt;
    }

  private:
    // Waits up to the pause for output. Once the program has closed the terminal, the poll
    // reports the hang-up at once and the read gives nothing: the pause is then waited out, so
    // that the tries still span their time while the ended program becomes ready to be reaped.
    void drain(int millis) {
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
};

TEST(OneProgramPerFolder, ASecondStartAndAnImportAreRefusedWhileTheProgramRuns) {
    ProgramOnPty program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for("BRINDLECOTE")) << "the title screen did not appear";
    const std::string folder = fs::canonical(program.folder()).string();
    const std::string running =
        "this folder is in use by SCORELOOM or a scoreloom command: " + folder + "\n";

    Ran second = run_in(program.folder(), "");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "scoreloom: " + running);
    EXPECT_EQ(second.out, "");

    for (const std::string args : {"import ALGEBRA -", "import --dry-run ALGEBRA -"}) {
        const Ran import = run_in(program.folder(), args, "ADAMS, JOHN\n");
        EXPECT_EQ(import.status, 1) << args;
        EXPECT_EQ(import.err, "scoreloom: import: " + running) << args;
        EXPECT_EQ(import.out, "") << args;
    }
    EXPECT_FALSE(fs::exists(program.folder() / "CLASS01.DAT"));

    // The help and the version need no lock.
    EXPECT_EQ(run_in(program.folder(), "--help").status, 0);
    EXPECT_EQ(run_in(program.folder(), "--version").status, 0);

    // Once the program has ended, the folder is free again.
    program.send(" ");
    ASSERT_TRUE(program.wait_for("QUIT"));
    program.send("9");
    const std::optional<int> status = program.wait_exit();
    ASSERT_TRUE(status.has_value()) << "scoreloom did not end";
    EXPECT_EQ(*status, 0);
    const Ran import = run_in(program.folder(), "import ALGEBRA -", "ADAMS, JOHN\n");
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.out, "Wrote CLASS01.DAT: ALGEBRA, 1 student\n");
    EXPECT_EQ(read_whole(program.folder() / "CLASS01.DAT"),
              "ALGEBRA\r\n 1 \r\nADAMS, JOHN\r\n 0 \r\n");
    // The executable's usage errors exit with 2.
    EXPECT_EQ(run_in(program.folder(), "import ALGEBRA").status, 2);
}

// list and export only read: they run beside the program, which holds the folder's lock, and
// leave its class file as it is.
TEST(OneProgramPerFolder, ListAndExportRunWhileTheProgramRuns) {
    ProgramOnPty program;
    const std::string algebra =
        "ALGEBRA I\r\n 1 \r\nADAMS, JOHN\r\n 1 \r\n 0 \r\nY\r\n"
        "09/08/88\r\nHOMEWORK 1\r\n 10 \r\n 85 \r\n";
    std::ofstream(program.folder() / "CLASS01.DAT", std::ios::binary) << algebra;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for("BRINDLECOTE")) << "the title screen did not appear";

    const Ran list = run_in(program.folder(), "list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "No.\tSubject\tStudents\tAssignments\n1\tALGEBRA I\t1\t1\n");
    const Ran exported = run_in(program.folder(), "export 1");
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "No.,Student,HOMEWORK 1 (09/08/88) x10,Average\r\n1,\"ADAMS, JOHN\",85,85.0\r\n");
    EXPECT_EQ(read_whole(program.folder() / "CLASS01.DAT"), algebra);
}

// An import whose list is a named pipe that nothing writes to never holds the folder: the program
// starts beside it, and the import ends on its own with one line.
TEST(OneProgramPerFolder, AnImportWaitingForItsPipeLeavesTheFolderFree) {
    ProgramOnPty program;
    const fs::path fifo = program.folder().parent_path() / "roster.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path err_file = program.folder().parent_path() / "import.err";
    const pid_t import = ::fork();
    if (import == 0) {
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (err < 0 || none < 0 || ::chdir(program.folder().c_str()) != 0) ::_exit(126);
        ::dup2(none, 0);
        ::dup2(none, 1);
        ::dup2(err, 2);
        ::execl(SCORELOOM_EXE, "scoreloom", "import", "ALGEBRA", fifo.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(import, 0);
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.wait_for("BRINDLECOTE")) << "the program did not start beside the import";

    std::optional<int> status;
    for (int i = 0; i < kTries && !status; ++i) {
        int raw = 0;
        if (::waitpid(import, &raw, WNOHANG) == import) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        } else {
            ::usleep(kPauseMillis * 1000);
        }
    }
    if (!status) {
        ::kill(import, SIGKILL);
        ::waitpid(import, nullptr, 0);
    }
    ASSERT_TRUE(status.has_value()) << "the import did not end";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(read_whole(err_file),
              "scoreloom: import: \"" + fifo.string() +
                  "\" is a named pipe that no program opened for writing within 2 seconds\n");
    EXPECT_FALSE(fs::exists(program.folder() / "CLASS01.DAT"));
}

// A wrong argument is told in one line on the standard error, shown so that it cannot act on the
// terminal, with status 2; nothing is started and nothing written.
TEST(CommandLine, AnUnknownArgumentIsOneLine) {
    struct Case {
        std::string args;
        std::string shown;
    };
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"bogus extra", "bogus"},
        {"--help extra", "extra"},
        {"-h --version", "--version"},
        {"--version 2", "2"},
        {"\"$(printf '\\033[2J\\342\\200\\256')\"", "<U+001B>[2J<U+202E>"},
    };
    char pattern[] = "/tmp/scoreloom-cli-e2e-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path root = made;
    fs::create_directory(root / "work");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The arguments go through the shell: printf makes the escape and the override.
        const Ran ran = run_in(root / "work", c.args);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.err, "scoreloom: unknown argument '" + c.shown +
                               "' (scoreloom --help lists the commands)\n");
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(fs::is_empty(root / "work"));
    }
    fs::remove_all(root);
}

// The executable itself reads a workbook: libzip, which it loads only then (the program never
// needs it), is found and reads the archive.
TEST(Import, TheExecutableReadsAWorkbook) {
    char pattern[] = "/tmp/scoreloom-cli-e2e-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path root = made;
    fs::create_directory(root / "work");
    const std::string workbook = std::string(SCORELOOM_FIXTURES) + "/roster-7b-libreoffice.xlsx";
    const Ran ran = run_in(root / "work",
                           "import --columns 'Last Name,First Name' --dry-run "
                           "'SCIENCE 7B' " +
                               quote(workbook));
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out.substr(0, ran.out.find(" 1. ")),
              "CLASS01.DAT would hold SCIENCE 7B, 6 students (a dry run: nothing is written)\n"
              "read from sheet \"Roster 7B\"\n");
    EXPECT_TRUE(fs::is_empty(root / "work"));
    fs::remove_all(root);
}

}  // namespace
