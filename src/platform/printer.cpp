// The printer's 80-column line, and the two printers of this machine: a file and a command.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>

#include "platform/console.hpp"
#include "platform/cp437.hpp"

extern char** environ;

namespace scoreloom::platform {

void Printer::print(std::string_view text, bool end_line) {
    int column = column_;
    lay_out(text, end_line, column, bytes_);
    send(bytes_);
    column_ = column;
}

void Printer::end_report() {
    end_job();
    column_ = 0;
}

void Printer::drop_report() noexcept {
    drop_job();
    column_ = 0;
}

std::string Printer::lay_out(std::string_view text, bool end_line, int& column) {
    std::string out;
    lay_out(text, end_line, column, out);
    return out;
}

void Printer::lay_out(std::string_view text, bool end_line, int& column, std::string& out) {
    out.clear();
    out.reserve(text.size() + 4);
    while (!text.empty()) {
        // A run of plain characters (printable ASCII, CR and LF) up to the end of the printer
        // line goes as it is.
        const auto room = static_cast<std::size_t>(kColumns - column);
        std::size_t plain = 0;
        while (plain < text.size() && plain < room) {
            const auto code = static_cast<unsigned char>(text[plain]);
            if (!((code >= 0x20 && code <= 0x7E) || code == '\r' || code == '\n')) break;
            ++plain;
        }
        if (plain > 0) {
            out.append(text.substr(0, plain));
            text.remove_prefix(plain);
            column += static_cast<int>(plain);
        } else {
            cp437::append_glyph(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            ++column;
        }
        if (column == kColumns) {
            out += "\r\n";
            column = 0;
        }
    }
    if (end_line) {
        out += "\r\n";
        column = 0;
    }
}

namespace {

int write_code(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return printer_code::kOutOfPaper;
        case EPIPE:
            return printer_code::kTimeout;
        default:
            return printer_code::kIoError;
    }
}

// A wait for the device is made of slices: a signal ends a slice at once, and one that came just
// before a slice began is seen when the slice ends.
constexpr int kSliceMs = 100;
// How long a command that is ended is given to go after SIGTERM, before SIGKILL.
constexpr std::chrono::milliseconds kGrace{500};

// Waits until the descriptor can take bytes (or has an error for the write to tell). Returns 0,
// EINTR when the printer is asked to stop, or the errno of the wait.
int wait_for_room(const Printer& printer, int fd) {
    for (;;) {
        if (printer.stop_requested()) return EINTR;
        pollfd room{fd, POLLOUT, 0};
        const int n = ::poll(&room, 1, kSliceMs);
        if (n > 0) return 0;
        if (n < 0 && errno != EINTR) return errno;
    }
}

// Writes all of the bytes; `written` tells how many went. Returns 0, or the errno of the write
// that failed (EINTR when a signal came and the printer is asked to stop). A descriptor that does
// not wait (a pipe) is waited for here, in slices, so that a stop is never missed.
int write_all(const Printer& printer, FileCalls& calls, int fd, std::string_view bytes,
              std::size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (const int err = wait_for_room(printer, fd); err != 0) return err;
                continue;
            }
            if (errno == EINTR && !printer.stop_requested()) continue;
            return errno;
        }
        if (n == 0) return EIO;  // no progress and no reason given
        written += static_cast<std::size_t>(n);
        // A signal that comes after part of the bytes went ends the write short.
        if (written < bytes.size() && printer.stop_requested()) return EINTR;
    }
    return 0;
}

// After the last bytes of a job went into a pipe (a command's, or a named one): waits until its
// readers have read all of them. Returns 0, EPIPE when every reader has gone with bytes still
// unread (they are lost: the job did not reach its reader whole), or EINTR for a stop.
int wait_until_read(const Printer& printer, int fd) {
    int slice = 1;
    for (;;) {
        int unread = 0;
        if (::ioctl(fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
        if (printer.stop_requested()) return EINTR;
        // With no events asked for, the poll ends early only for the pipe's error: no reader left.
        pollfd gone{fd, 0, 0};
        if (::poll(&gone, 1, slice) > 0 && (gone.revents & POLLERR) != 0) {
            // The last reader may have read the rest just before it went.
            if (::ioctl(fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
            return EPIPE;
        }
        slice = std::min(slice * 2, 50);
    }
}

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

// SIGPIPE is ignored while a job is open, so that a reader that goes away shows as a failed
// write (EPIPE), never as the end of the program; other children of the program keep the usual
// disposition.
class IgnoredSigpipe {
  public:
    IgnoredSigpipe() {
        if (users_++ > 0) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &was_);
    }
    ~IgnoredSigpipe() {
        if (--users_ == 0) ::sigaction(SIGPIPE, &was_, nullptr);
    }
    IgnoredSigpipe(const IgnoredSigpipe&) = delete;
    IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

  private:
    // One program, one thread: the printers in being share the one setting.
    static inline int users_ = 0;
    static inline struct sigaction was_ {};
};

class FilePrinter final : public Printer {
  public:
    FilePrinter(std::string path, FileCalls& calls) : path_(std::move(path)), calls_(calls) {}
    ~FilePrinter() override { drop_job(); }

    void send(std::string_view bytes) override {
        open_job();
        std::size_t written = 0;
        const int err = write_all(*this, calls_, fd_, bytes, written);
        if (err != 0) fail(err, static_cast<off_t>(written));
        length_ += static_cast<off_t>(bytes.size());
        job_.append(bytes);
    }

    void end_job() override {
        if (fd_ < 0 && !resend_) {
            job_.clear();
            return;
        }
        // The job was not taken when it ended: it goes again, whole (a FIFO's new reader gets
        // it whole as it opens).
        if (fd_ < 0 && !open_job()) {
            job_start_ = length_;
            std::size_t written = 0;
            const int err = write_all(*this, calls_, fd_, job_, written);
            if (err != 0) fail(err, static_cast<off_t>(written));
            length_ += static_cast<off_t>(job_.size());
        }
        resend_ = true;  // whatever fails from here fails the whole job
        if (fifo_) {
            if (const int err = wait_until_read(*this, fd_); err != 0) fail(err, 0);
        }
        if (regular_ && calls_.fsync(fd_) != 0) {
            const int err = errno;
            fail(err, job_tail());
        }
        close_file();
        resend_ = false;
        job_.clear();
    }

    void drop_job() noexcept override {
        close_file();
        resend_ = false;
        job_.clear();
    }

  private:
    // Opens the file for the job, unless it is open. True when it sent the job so far with it:
    // a FIFO opened again (after a failure) has a new reader, which gets the whole job.
    bool open_job() {
        if (fd_ >= 0) return false;
        // Non-blocking for the open: a FIFO nobody reads is unavailable, not a hang. A new file
        // gets 0666 less the umask, as other programs' files do.
        const int fd =
            calls_.open(path_, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0) {
            throw PrinterFailure(errno == ENOSPC || errno == EDQUOT ? printer_code::kOutOfPaper
                                                                    : printer_code::kUnavailable);
        }
        struct stat st {};
        if (calls_.fstat(fd, st) != 0 || S_ISDIR(st.st_mode)) {
            calls_.close(fd);
            throw PrinterFailure(printer_code::kUnavailable);
        }
        // A FIFO keeps the flag, and its writes wait in slices that a stop ends; a device waits
        // in its writes, which a signal interrupts.
        fifo_ = S_ISFIFO(st.st_mode);
        if (!fifo_) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        fd_ = fd;
        sigpipe_.emplace();
        regular_ = S_ISREG(st.st_mode);
        // Every write appends: the file's length is known from here on without asking for it.
        length_ = regular_ ? st.st_size : 0;
        // A job reopened after a failed operation goes on where it began.
        if (job_.empty()) job_start_ = length_;
        if (!fifo_ || job_.empty()) return false;
        std::size_t written = 0;
        if (const int err = write_all(*this, calls_, fd_, job_, written); err != 0) fail(err, 0);
        return true;
    }

    // The length of the job in a regular file that still ends where the job's last bytes went;
    // 0 when another program has added to the file meanwhile (the job is then left as it is).
    off_t job_tail() {
        struct stat st {};
        if (!regular_ || calls_.fstat(fd_, st) != 0 || st.st_size != length_) return 0;
        return length_ - job_start_;
    }

    // Cuts the failed operation's own bytes, the last `tail` bytes of a regular file, back out of
    // it (every write appends, so they are its end), and lets the next operation open the file
    // again.
    [[noreturn]] void fail(int err, off_t tail) {
        struct stat st {};
        if (regular_ && tail > 0 && calls_.fstat(fd_, st) == 0 && st.st_size >= tail) {
            while (calls_.ftruncate(fd_, st.st_size - tail) != 0 && errno == EINTR) {
            }
        }
        close_file();
        if (err == EINTR) throw BreakExit{};
        throw PrinterFailure(write_code(err));
    }

    void close_file() noexcept {
        if (fd_ >= 0) calls_.close(fd_);
        fd_ = -1;
        sigpipe_.reset();
    }

    std::optional<IgnoredSigpipe> sigpipe_;  // the file may be a FIFO whose reader goes away
    std::string path_;
    FileCalls& calls_;
    int fd_ = -1;
    bool regular_ = false;
    bool fifo_ = false;
    off_t length_ = 0;  // of a regular file, while it is open
    off_t job_start_ = 0;
    std::string job_;      // what the job has taken so far
    bool resend_ = false;  // the whole job is to be sent again
};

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
        if (err == EINTR) throw BreakExit{};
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

std::unique_ptr<Printer> make_file_printer(std::string path, FileCalls& calls) {
    return std::make_unique<FilePrinter>(std::move(path), calls);
}

std::unique_ptr<Printer> make_pipe_printer(std::string command) {
    return std::make_unique<PipePrinter>(std::move(command));
}

std::unique_ptr<Printer> make_printer(const std::string& setting) {
    if (setting.empty()) return make_file_printer("PRINTER.TXT");
    if (setting.front() == '|') return make_pipe_printer(setting.substr(1));
    return make_file_printer(setting);
}

}  // namespace scoreloom::platform
