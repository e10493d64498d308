// The printer's 80-column line, the printer of a file, and the printer a setting names.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/cp437.hpp"
#include "platform/printer_device.hpp"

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

using namespace device;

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
        if (err == EINTR) throw PrinterStopped{};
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

}  // namespace

std::unique_ptr<Printer> make_file_printer(std::string path, FileCalls& calls) {
    return std::make_unique<FilePrinter>(std::move(path), calls);
}

std::unique_ptr<Printer> make_printer(const std::string& setting) {
    if (setting.empty()) return make_file_printer("PRINTER.TXT");
    if (setting.front() == '|') return make_pipe_printer(setting.substr(1));
    return make_file_printer(setting);
}

}  // namespace scoreloom::platform
