// The printer's 80-column line, and the two printers of this machine: a file and a command.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include "platform/cp437.hpp"

extern char** environ;

namespace scoreloom::platform {

void Printer::print(std::string_view text, bool end_line) {
    int column = column_;
    const std::string bytes = lay_out(text, end_line, column);
    send(bytes);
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
    out.reserve(text.size() + 4);
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if ((code >= 0x20 && code <= 0x7E) || c == '\r' || c == '\n') {
            out += c;
        } else {
            cp437::append_glyph(out, code);
        }
        if (++column == kColumns) {
            out += "\r\n";
            column = 0;
        }
    }
    if (end_line) {
        out += "\r\n";
        column = 0;
    }
    return out;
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

// Writes all of the bytes; returns 0, or the errno of the write that failed (EINTR when a
// signal came and the printer is asked to stop).
int write_all(const Printer& printer, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR && !printer.stop_requested()) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        // A signal that comes after part of the bytes went ends the write short.
        if (!bytes.empty() && printer.stop_requested()) return EINTR;
    }
    return 0;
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
    explicit FilePrinter(std::string path) : path_(std::move(path)) {}
    ~FilePrinter() override { drop_job(); }

    void send(std::string_view bytes) override {
        open_job();
        const off_t start = regular_ ? ::lseek(fd_, 0, SEEK_END) : 0;
        const int err = write_all(*this, fd_, bytes);
        if (err != 0) fail(err, start);
        job_.append(bytes);
    }

    void end_job() override {
        if (fd_ < 0 && !resend_) {
            job_.clear();
            return;
        }
        if (fd_ < 0) {
            // The job was not taken when it ended: it goes again, whole.
            open_job();
            const int err = write_all(*this, fd_, job_);
            if (err != 0) fail(err, job_start_);
        }
        if (regular_ && ::fsync(fd_) != 0) {
            resend_ = true;
            fail(errno, job_start_);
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
    void open_job() {
        if (fd_ >= 0) return;
        // Non-blocking for the open only: a FIFO nobody reads is unavailable, not a hang. A new
        // file gets 0666 less the umask, as other programs' files do.
        const int fd =
            ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0) {
            throw PrinterFailure(errno == ENOSPC || errno == EDQUOT ? printer_code::kOutOfPaper
                                                                    : printer_code::kUnavailable);
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw PrinterFailure(printer_code::kUnavailable);
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        fd_ = fd;
        sigpipe_.emplace();
        regular_ = S_ISREG(st.st_mode);
        // A job reopened after a failed operation goes on where it began.
        if (job_.empty()) job_start_ = regular_ ? ::lseek(fd_, 0, SEEK_END) : 0;
    }

    // Cuts a regular file back to where the failed operation began, and lets the next one open
    // the file again.
    [[noreturn]] void fail(int err, off_t start) {
        if (regular_ && start >= 0) {
            while (::ftruncate(fd_, start) != 0 && errno == EINTR) {
            }
        }
        close_file();
        if (err == EINTR) throw PrinterStopped{};
        throw PrinterFailure(write_code(err));
    }

    void close_file() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        sigpipe_.reset();
    }

    std::optional<IgnoredSigpipe> sigpipe_;  // the file may be a FIFO whose reader goes away
    std::string path_;
    int fd_ = -1;
    bool regular_ = false;
    off_t job_start_ = 0;
    std::string job_;      // what the job has taken so far
    bool resend_ = false;  // the whole job is to be sent again
};

class PipePrinter final : public Printer {
  public:
    explicit PipePrinter(std::string command) : command_(std::move(command)) {}
    ~PipePrinter() override {
        drop_job();
        take_in_left();
    }

    void send(std::string_view bytes) override {
        if (fd_ < 0) start_job();
        const int err = write_all(*this, fd_, bytes);
        if (err != 0) {
            stop_command();
            if (err == EINTR) throw PrinterStopped{};
            throw PrinterFailure(write_code(err));
        }
        job_.append(bytes);
    }

    void end_job() override {
        if (fd_ < 0 && job_.empty()) return;
        if (fd_ < 0) start_job();
        ::close(fd_);
        fd_ = -1;
        sigpipe_.reset();
        const int status = wait_for(pid_);
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            job_.clear();
            return;
        }
        // The command refused the job (or could not be run): it stays, to be sent again whole.
        const bool not_run =
            WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127);
        throw PrinterFailure(not_run ? printer_code::kUnavailable : printer_code::kDeviceFault);
    }

    void drop_job() noexcept override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        sigpipe_.reset();
        // The command has its end of input and finishes by itself; it is not waited for here, but
        // taken in later so that it does not linger.
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            try {
                left_.push_back(pid_);
            } catch (...) {  // out of memory: it is taken in when the program ends
            }
        }
        pid_ = -1;
        job_.clear();
    }

  private:
    // Runs the command with a new pipe on its standard input; what the job took before (when it
    // is sent again) goes first.
    void start_job() {
        take_in_left();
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
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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
        fd_ = fds[1];
        sigpipe_.emplace();
        pid_ = pid;
        if (!job_.empty()) {
            const int werr = write_all(*this, fd_, job_);
            if (werr != 0) {
                stop_command();
                if (werr == EINTR) throw PrinterStopped{};
                throw PrinterFailure(write_code(werr));
            }
        }
    }

    // After a failed write: the command is gone or no longer reads; it is ended and waited for.
    void stop_command() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        sigpipe_.reset();
        if (pid_ > 0) {
            if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
                ::kill(pid_, SIGTERM);
                wait_for(pid_);
            }
        }
        pid_ = -1;
    }

    // Collects the commands of given-up jobs that have finished since.
    void take_in_left() noexcept {
        std::erase_if(left_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    static int wait_for(pid_t pid) noexcept {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;  // not known to have ended well
        }
        return status;
    }

    std::optional<IgnoredSigpipe> sigpipe_;
    std::string command_;
    int fd_ = -1;
    pid_t pid_ = -1;
    std::vector<pid_t> left_;  // commands of given-up jobs not yet finished
    std::string job_;          // what the job has taken so far
};

}  // namespace

std::unique_ptr<Printer> make_file_printer(std::string path) {
    return std::make_unique<FilePrinter>(std::move(path));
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
