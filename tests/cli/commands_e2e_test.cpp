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

#include "support/e2e.hpp"

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif

namespace {

namespace fs = std::filesystem;
using namespace scoreloom::testing::e2e;

// The executable with these arguments in a folder, with no terminal.
Ran run_in(const fs::path& dir, const std::string& args, const std::string& input = "") {
    return scoreloom::testing::e2e::run_in(SCORELOOM_EXE, dir, args, input);
}

// scoreloom on a pseudo-terminal of 80 x 25 in a folder of its own.
class ScoreloomOnPty {
  public:
    fs::path folder() const { return folder_.work(); }
    bool start() {
        return folder_.made() && program_.start(SCORELOOM_EXE, folder(),
                                                {{"LC_ALL", std::nullopt},
                                                 {"LC_CTYPE", std::nullopt},
                                                 {"SCORELOOM_DISPLAY", std::nullopt},
                                                 {"TERM", "xterm-256color"},
                                                 {"LANG", "C.UTF-8"}});
    }
    bool wait_for(const std::string& text) { return program_.wait_for(text); }
    void send(const std::string& keys) { program_.send(keys); }
    std::optional<int> wait_exit() { return program_.wait_exit(); }

  private:
    TempFolder folder_{"scoreloom-cli-e2e"};
    ProgramOnPty program_;  // ended before its folder goes
};

TEST(OneProgramPerFolder, ASecondStartAndAnImportAreRefusedWhileTheProgramRuns) {
    ScoreloomOnPty program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for("BRINDLECOTE")) << "the title screen did not appear";
    const std::string folder = fs::canonical(program.folder()).string();
    const std::string running =
        "this folder is in use by SCORELOOM or a scoreloom command: " + folder + "\n";

    Ran second = run_in(program.folder(), "");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, "scoreloom: " + running);
    EXPECT_EQ(second.output, "");

    for (const std::string args : {"import ALGEBRA -", "import --dry-run ALGEBRA -"}) {
        const Ran import = run_in(program.folder(), args, "ADAMS, JOHN\n");
        EXPECT_EQ(import.status, 1) << args;
        EXPECT_EQ(import.errors, "scoreloom: import: " + running) << args;
        EXPECT_EQ(import.output, "") << args;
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
    EXPECT_EQ(import.status, 0) << import.errors;
    EXPECT_EQ(import.output, "Wrote CLASS01.DAT: ALGEBRA, 1 student\n");
    EXPECT_EQ(read_whole(program.folder() / "CLASS01.DAT"),
              "ALGEBRA\r\n 1 \r\nADAMS, JOHN\r\n 0 \r\n");
    // The executable's usage errors exit with 2.
    EXPECT_EQ(run_in(program.folder(), "import ALGEBRA").status, 2);
}

// list and export only read: they run beside the program, which holds the folder's lock, and
// leave its class file as it is.
TEST(OneProgramPerFolder, ListAndExportRunWhileTheProgramRuns) {
    ScoreloomOnPty program;
    const std::string algebra =
        "ALGEBRA I\r\n 1 \r\nADAMS, JOHN\r\n 1 \r\n 0 \r\nY\r\n"
        "09/08/88\r\nHOMEWORK 1\r\n 10 \r\n 85 \r\n";
    std::ofstream(program.folder() / "CLASS01.DAT", std::ios::binary) << algebra;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for("BRINDLECOTE")) << "the title screen did not appear";

    const Ran list = run_in(program.folder(), "list");
    EXPECT_EQ(list.status, 0) << list.errors;
    EXPECT_EQ(list.output, "No.\tSubject\tStudents\tAssignments\n1\tALGEBRA I\t1\t1\n");
    const Ran exported = run_in(program.folder(), "export 1");
    EXPECT_EQ(exported.status, 0) << exported.errors;
    EXPECT_EQ(exported.output,
              "No.,Student,HOMEWORK 1 (09/08/88) x10,Average\r\n1,\"ADAMS, JOHN\",85,85.0\r\n");
    EXPECT_EQ(read_whole(program.folder() / "CLASS01.DAT"), algebra);
}

// An import whose list is a named pipe that nothing writes to never holds the folder: the program
// starts beside it, and the import ends on its own with one line.
TEST(OneProgramPerFolder, AnImportWaitingForItsPipeLeavesTheFolderFree) {
    ScoreloomOnPty program;
    const fs::path fifo = program.folder().parent_path() / "roster.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path err_file = program.folder().parent_path() / "import.err";
    const pid_t import =
        spawn(SCORELOOM_EXE, {"import", "ALGEBRA", fifo.string()}, program.folder(), err_file);
    ASSERT_GT(import, 0);
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.wait_for("BRINDLECOTE")) << "the program did not start beside the import";

    const std::optional<int> status = wait_child(import);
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
    const TempFolder folder("scoreloom-cli-e2e");
    ASSERT_TRUE(folder.made());
    const fs::path root = folder.root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The arguments go through the shell: printf makes the escape and the override.
        const Ran ran = run_in(root / "work", c.args);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.errors, "scoreloom: unknown argument '" + c.shown +
                                  "' (scoreloom --help lists the commands)\n");
        EXPECT_EQ(ran.output, "");
        EXPECT_TRUE(fs::is_empty(root / "work"));
    }
}

// The executable itself reads a workbook: libzip, which it loads only then (the program never
// needs it), is found and reads the archive.
TEST(Import, TheExecutableReadsAWorkbook) {
    const TempFolder folder("scoreloom-cli-e2e");
    ASSERT_TRUE(folder.made());
    const fs::path root = folder.root();
    const std::string workbook = std::string(SCORELOOM_FIXTURES) + "/roster-7b-libreoffice.xlsx";
    const Ran ran = run_in(root / "work",
                           "import --columns 'Last Name,First Name' --dry-run "
                           "'SCIENCE 7B' " +
                               quote(workbook));
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(ran.output.substr(0, ran.output.find(" 1. ")),
              "CLASS01.DAT would hold SCIENCE 7B, 6 students (a dry run: nothing is written)\n"
              "read from sheet \"Roster 7B\"\n");
    EXPECT_TRUE(fs::is_empty(root / "work"));
}

}  // namespace
