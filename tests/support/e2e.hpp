// What the end-to-end tests use to run a real executable and wait for what it does: polls up to
// a generous deadline, shell commands, temporary folders, a program on a pseudo-terminal of its
// own, and what /proc tells of a process. None of it links the program's code: the executable
// is named by the test.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scoreloom::testing::e2e {

// A poll looks again after each pause until what it waits for is there, and gives up only at the
// deadline. Nothing is measured: a test that passes never comes near the deadline, which is long
// so that a machine busy with other work cannot fail a test that would pass.
inline constexpr std::chrono::seconds kDeadline{60};
inline constexpr std::chrono::milliseconds kPause{10};

// Calls `done` until it is true (true), or until the deadline has passed (false).
template <class Done>
bool poll_until(Done&& done) {
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        ::usleep(static_cast<useconds_t>(std::chrono::microseconds(kPause).count()));
    }
}

// A word for the shell, in single quotes.
std::string quote(std::string_view s);

struct Ran {
    int status = -1;  // the exit status, or -1 when a signal ended the command
    std::string output;
    std::string errors;  // the standard error, where it is kept apart
};

// A command of /bin/sh, its standard output and its standard error together (a redirection in
// the command still sends either elsewhere).
Ran shell(const std::string& command);

// The executable with these arguments (words for the shell) run in `folder` with no terminal:
// its standard input the given text, its output and its errors apart. The input and the errors
// pass through files beside the folder.
Ran run_in(const std::string& executable, const std::filesystem::path& folder,
           const std::string& args, const std::string& input = "");

std::string read_whole(const std::filesystem::path& path);

// A new temporary folder (under /tmp, named from `prefix`) with an empty folder "work" in it,
// removed with everything in it at the end.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !root_.empty(); }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path work() const { return root_ / "work"; }

  private:
    std::filesystem::path root_;
};

// The exit status of a child once it has ended, 128 + the signal for one a signal ended (as a
// shell tells it), or nothing when it has not ended by the deadline.
std::optional<int> wait_child(pid_t pid);

// The executable started in `folder` with these arguments, its standard input and output on
// /dev/null and its standard error into the file `errors`; its process id, or -1.
pid_t spawn(const std::string& executable, const std::vector<std::string>& args,
            const std::filesystem::path& folder, const std::filesystem::path& errors);

// What /proc tells of a process.
char process_state(pid_t pid);  // R, S, T for stopped ..., '?' once it is gone
bool alive(pid_t pid);          // one that has ended but is not yet collected is not
bool stopped(pid_t pid);        // waits until the process is stopped
long bytes_read(pid_t pid);     // the bytes it has read so far, from files and terminal
// True while a process sleeps waiting for input (in select or poll): it has done all it could
// with what it read. Where the system does not name the wait ("0"), sleeping is taken for it.
bool waiting_for_input(pid_t pid);
// Waits until a process has read `count` bytes more than `before`, and waits for input again.
bool has_read(pid_t pid, long before, long count);
// True when a signal waits to be delivered to a process (one that is stopped, say).
bool signal_pending(pid_t pid, int sig);
// The bytes sent to a terminal that nobody has read yet, or -1.
int unread_bytes(const std::string& tty);

// A setting of the environment for a program: a value, or nothing to remove the name.
using Setting = std::pair<std::string, std::optional<std::string>>;

// An executable on a pseudo-terminal of 80 x 25, as the session leader of its own session;
// killed, if still running, at the end.
class ProgramOnPty {
  public:
    ProgramOnPty() = default;
    ~ProgramOnPty();
    ProgramOnPty(const ProgramOnPty&) = delete;
    ProgramOnPty& operator=(const ProgramOnPty&) = delete;

    // Starts the executable with no arguments in the folder, the environment changed by the
    // settings in their order.
    bool start(const std::string& executable, const std::filesystem::path& folder,
               const std::vector<Setting>& settings);

    pid_t pid() const { return pid_; }

    // Reads what the program sends until the text has come (or the deadline has passed).
    bool wait_for(const std::string& text);
    // From here on, what the program sends is looked at from the start of this text.
    void forget_output() { output_.clear(); }
    void send(const std::string& keys);
    // The exit status, 128 + the signal for a program a signal ended, or nothing when the
    // program has not ended by the deadline. The terminal is read meanwhile.
    std::optional<int> wait_exit();

    // A descriptor (a FIFO's, opened without blocking) read a little at every look at the
    // terminal, and what has been read from it.
    void read_also(int fd) { also_ = fd; }
    const std::string& also_read() const { return also_read_; }

  private:
    void drain();

    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    int also_ = -1;
    std::string also_read_;
};

}  // namespace scoreloom::testing::e2e
