// The end-to-end tests' helpers: shell commands, temporary folders, children, /proc and the
// program on a pseudo-terminal.
#include "support/e2e.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace scoreloom::testing::e2e {

namespace fs = std::filesystem;

std::string quote(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            // A single quote cannot be escaped inside single quotes, so the word is closed, an
            // escaped quote is added and the word is opened again: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

Ran shell(const std::string& command) {
    Ran ran;
    // The exec redirects the shell itself, so every part of a compound command writes its errors
    // into the pipe.
    FILE* pipe = ::popen(("exec 2>&1; " + command).c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        ran.output.append(buffer, n);
    // The loop above has read to the end of the pipe first, so a command with much output is not
    // blocked or cut off.
    const int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

Ran run_in(const std::string& executable, const fs::path& folder, const std::string& args,
           const std::string& input) {
    // Both files lie in the parent, so the program never finds them in its working folder. Their
    // names are fixed: runs in folders with the same parent must not overlap.
    const fs::path input_file = folder.parent_path() / "input";
    const fs::path err_file = folder.parent_path() / "stderr";
    // The unnamed stream is closed at the end of this statement, so the whole input is on disk
    // before the shell opens it.
    std::ofstream(input_file, std::ios::binary) << input;
    Ran ran = shell("cd " + quote(folder.string()) + " && " + quote(executable) + " " + args +
                    " <" + quote(input_file.string()) + " 2>" + quote(err_file.string()));
    ran.errors = read_whole(err_file);
    return ran;
}

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, hence the writable buffer.
    if (const char* made = ::mkdtemp(pattern.data())) {
        root_ = made;
        std::error_code failed;
        fs::create_directory(work(), failed);
        // Without its work folder the whole is undone, and the empty root makes made() false.
        if (failed) {
            fs::remove_all(root_, failed);
            root_.clear();
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
}

namespace {

// The status of an ended child as a shell tells it, or nothing for one still running.
std::optional<int> reaped(pid_t pid) {
    int status = 0;
    // 0 means still running and -1 an error; both give nothing. A match also collects the child,
    // so its status can be had only once. An exit with 3 gives 3, an end by SIGKILL (9) gives 137.
    if (::waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::optional<int> wait_child(pid_t pid) {
    std::optional<int> status;
    poll_until([&] { return (status = reaped(pid)).has_value(); });
    return status;
}

pid_t spawn(const std::string& executable, const std::vector<std::string>& args,
            const fs::path& folder, const fs::path& errors) {
    std::vector<std::string> words = {executable};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers are taken only after the list of words is complete, since growing it could move
    // the strings they point into.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The error file is opened before the chdir, so a relative path counts from the caller's
        // folder. Close-on-exec drops these two descriptors at the exec, while their dup2 copies
        // on 0, 1 and 2 stay open.
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (err < 0 || none < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(none, 0);
        ::dup2(none, 1);
        ::dup2(err, 2);
        ::execv(executable.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name in parentheses may itself hold spaces and parentheses, so the last one is sought:
    // in "42 (a) b) S 1" it is at 8, and the state at 10.
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

bool alive(pid_t pid) {
    const char state = process_state(pid);
    // An ended child keeps its /proc entry, in state Z, until its parent collects it.
    return state != '?' && state != 'Z' && state != 'X';
}

bool stopped(pid_t pid) {
    return poll_until([&] { return process_state(pid) == 'T'; });
}

long bytes_read(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = -1;
    while (in >> name >> value) {
        if (name == "rchar:") return value;
    }
    return -1;
}

bool waiting_for_input(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    in >> where;
    const bool named = !where.empty() && where != "0";
    return process_state(pid) == 'S' && (!named || where.find("select") != std::string::npos ||
                                         where.find("poll") != std::string::npos);
}

bool has_read(pid_t pid, long before, long count) {
    // Both must hold at the same look: the count alone could be reached while the process is still
    // working on what it read.
    return poll_until([&] { return bytes_read(pid) >= before + count && waiting_for_input(pid); });
}

bool signal_pending(pid_t pid, int sig) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // SigPnd holds the signals pending for the thread, ShdPnd those for the whole process,
        // where kill() puts them.
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        // Signal n is bit n - 1: SIGTERM (15) is 0x4000.
        if (mask & (1ULL << (sig - 1))) return true;
    }
    return false;
}

int unread_bytes(const std::string& tty) {
    // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal. FIONREAD
    // below counts the bytes without taking them.
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int count = -1;
    if (::ioctl(fd, FIONREAD, &count) != 0) count = -1;
    ::close(fd);
    return count;
}

ProgramOnPty::~ProgramOnPty() {
    // wait_exit sets the id to -1 once the program is collected, so no signal goes to an id that
    // may be in use again.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

bool ProgramOnPty::start(const std::string& executable, const fs::path& folder,
                         const std::vector<Setting>& settings) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
    const std::string slave = ::ptsname(master_);
    // The size is set before the fork, so the program finds 80 x 25 from its first look.
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        ::setsid();
        // After setsid the child has no controlling terminal; opening this one without O_NOCTTY
        // makes it that.
        const int fd = ::open(slave.c_str(), O_RDWR);
        if (fd < 0) ::_exit(126);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // A descriptor that is already 0, 1 or 2 is one of the standard streams and must stay
        // open.
        if (fd > 2) ::close(fd);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        for (const auto& [name, value] : settings) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ::execl(executable.c_str(), "scoreloom", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return true;
}

// Waits up to the pause for output. Once the program has closed the terminal, the poll reports
// the hang-up at once and the read gives nothing: the pause is then waited out, so that a wait
// for the end does not spin while the ended program becomes ready to be reaped.
void ProgramOnPty::drain() {
    if (also_ >= 0) {
        char some[4096];
        const ssize_t n = ::read(also_, some, sizeof some);
        // An empty FIFO gives -1 and one without a writer 0; neither adds anything.
        if (n > 0) also_read_.append(some, static_cast<std::size_t>(n));
    }
    const int millis = static_cast<int>(kPause.count());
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

bool ProgramOnPty::wait_for(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        drain();
        // The search covers everything since the last forget_output, so text split between two
        // reads is found, but so is text from an earlier screen.
        if (output_.find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
    }
}

void ProgramOnPty::send(const std::string& keys) {
    (void)!::write(master_, keys.data(), keys.size());
}

std::optional<int> ProgramOnPty::wait_exit() {
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        const std::optional<int> status = reaped(pid_);
        if (status) {
            pid_ = -1;
            if (*status < 0) return std::nullopt;
            return status;
        }
        if (std::chrono::steady_clock::now() >= give_up) return std::nullopt;
        // Reading on while waiting keeps a program with much to say from blocking on a full
        // terminal and never ending.
        drain();
    }
}

}  // namespace scoreloom::testing::e2e
