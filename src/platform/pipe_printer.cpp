// The printer of a command: each job on the standard input of a run of /bin/sh, in a process
// group of its own.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>

#include "platform/printer.hpp"
#include "platform/printer_device.hpp"

extern char** environ;

namespace scoreloom::platform {

namespace {

using namespace device;

// How long a command that is ended is given to go after SIGTERM, before SIGKILL.
constexpr std::chrono::milliseconds kGrace{500};

// Waits until the child has ended, without collecting it, so that its process group stays its
// own until it is collected. True with how it ended; false when the printer is asked to stop
// first (with no printer: when the time is up).
bool wait_for_end(const Printer* printer, pid_t pid, siginfo_t& how,
                  std::chrono::milliseconds time = {}) {
    const auto until = std::chrono::steady_clock::now() + time;
#ifdef SYS_pidfd_open
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // -1: none here
#else
    const int pidfd = -1;
#endif
    bool ended = false;
    for (;;) {
        how = siginfo_t{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &how, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            break;  // no such child: nothing to wait for
        }
        if (how.si_pid == pid) {
            ended = true;
            break;
        }
        if (printer != nullptr ? printer->stop_requested()
                               : std::chrono::steady_clock::now() >= until) {
            break;
        }
        // The descriptor of the child becomes readable when it ends; without one, short naps.
        pollfd end{pidfd, POLLIN, 0};
        ::poll(pidfd >= 0 ? &end : nullptr, pidfd >= 0 ? 1 : 0, pidfd >= 0 ? kSliceMs : 10);
    }
    if (pidfd >= 0) ::close(pidfd);
    return ended;
}

void collect(pid_t pid) noexcept {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Ends the child's process group: SIGTERM to all of it, a grace for the child to end, SIGKILL to
// whatever is left of the group, then the child collected. The child is collected last, so that
// the group's number cannot have gone to another group when the signals are sent.
void end_group(pid_t pid) noexcept {
    ::kill(-pid, SIGTERM);
    ::kill(-pid, SIGCONT);  // a stopped member takes its SIGTERM too
    siginfo_t how{};
    wait_for_end(nullptr, pid, how, kGrace);
    ::kill(-pid, SIGKILL);
    collect(pid);
}

class PipePrinter final : public Printer {
  public:
    explicit PipePrinter(std::string command) : command_(std::move(command)) {}
    ~PipePrinter() override { drop_job(); }

    void send(std::string_view bytes) override {
        if (fd_ < 0) start_job();
        std::size_t written = 0;
        if (const int err = write_all(*this, system_file_calls(), fd_, bytes, written); err != 0)
            fail(err);
        job_.append(bytes);
    }

    void end_job() override {
        if (fd_ < 0 && job_.empty()) return;
        if (fd_ < 0) start_job();
        // Taken only when the command has read all of it: bytes still in the pipe when its
        // readers have gone are a broken pipe, however the command ends.
        if (const int err = wait_until_read(*this, fd_); err != 0) fail(err);
        close_pipe();
        siginfo_t how{};
        if (!wait_for_end(this, pid_, how)) fail(EINTR);
        if (how.si_code == CLD_EXITED && how.si_status == 0) {
            collect(pid_);
            pid_ = -1;
            job_.clear();
            return;
        }
        // The command refused the job (or could not be run): it stays, to be sent again whole.
        const bool not_run =
            how.si_code == CLD_EXITED && (how.si_status == 126 || how.si_status == 127);
        end_command();
        throw PrinterFailure(not_run ? printer_code::kUnavailable : printer_code::kDeviceFault);
    }

    void drop_job() noexcept override {
        end_command();
        job_.clear();
    }

  private:
    // Runs the command in a process group of its own, with a new pipe on its standard input;
    // what the job took before (when it is sent again) goes first.
    void start_job() {
        if (command_.find_first_not_of(' ') == std::string::npos) {
            throw PrinterFailure(printer_code::kUnavailable);
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw PrinterFailure(printer_code::kUnavailable);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH})
            sigaddset(&defaults, s);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(
            &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
        std::string sh = "sh", dash_c = "-c";
        char* argv[] = {sh.data(), dash_c.data(), command_.data(), nullptr};
        pid_t pid = -1;
        const int err = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(fds[0]);
        if (err != 0) {
            ::close(fds[1]);
            throw PrinterFailure(printer_code::kUnavailable);
        }
        // The program's end of the pipe never waits in a write: the writes wait in slices.
        const int flags = ::fcntl(fds[1], F_GETFL);
        if (flags >= 0) ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        fd_ = fds[1];
        sigpipe_.emplace();
        pid_ = pid;
        if (!job_.empty()) {
            std::size_t written = 0;
            if (const int werr = write_all(*this, system_file_calls(), fd_, job_, written);
                werr != 0) {
                fail(werr);
            }
        }
    }

    // The run has failed or is given up: the command is ended with its process group; a stop
    // is the break.
    [[noreturn]] void fail(int err) {
        end_command();
        if (err == EINTR) throw PrinterStopped{};
        throw PrinterFailure(write_code(err));
    }

    void close_pipe() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        sigpipe_.reset();
    }

    void end_command() noexcept {
        close_pipe();
        if (pid_ > 0) end_group(pid_);
        pid_ = -1;
    }

    std::optional<IgnoredSigpipe> sigpipe_;
    std::string command_;
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string job_;  // what the job has taken so far
};

}  // namespace

std::unique_ptr<Printer> make_pipe_printer(std::string command) {
    return std::make_unique<PipePrinter>(std::move(command));
}

}  // namespace scoreloom::platform
