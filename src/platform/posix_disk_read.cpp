// The disk's reading: whether a file is there, its lines, the whole of it or a part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix_disk.hpp"

namespace scoreloom::platform {

// A link is followed, as open_read follows it; a link to nothing is no missing file (a
// rename into its name would destroy it) but a name that cannot be read.
void PosixDisk::probe(const std::string& name) {
    if (!present(name)) fail(ENOENT, DiskOp::kProbe, name);
}

bool PosixDisk::present(const std::string& name) {
    close_any();
    struct stat st {};
    if (sys_.stat(path(name), st) != 0) {
        const int err = errno;
        struct stat link {};
        if (err == ENOENT && sys_.lstat(path(name), link) == 0) {
            fail(ELOOP, DiskOp::kProbe, name);
        }
        if (err == ENOENT) return false;
        fail(err, DiskOp::kProbe, name);
    }
    if (!S_ISREG(st.st_mode)) fail(EISDIR, DiskOp::kProbe, name);
    return true;
}

// Opened without waiting, so a FIFO never holds the program; only a regular file is kept.
void PosixDisk::open_read(const std::string& name) {
    close_any();
    read_fd_ = open_regular(name, DiskOp::kOpenRead);
    name_ = name;
}

// One open instead of a look and then an open: a regular file found is kept open for reading.
// A missing name and a link to nothing are what present finds; any other failure gives the answer
// and the failure of present and open_read. A FIFO or a device under the name is opened
// (without waiting, as open_read opens every file) before it is refused.
bool PosixDisk::open_read_if_present(const std::string& name) {
    close_any();
    int err = 0;
    const int fd = try_open_regular(name, err);
    if (fd < 0) {
        if (err == ENOENT) return false;
        if (err == ELOOP) fail(ELOOP, DiskOp::kProbe, name);
        return Disk::open_read_if_present(name);
    }
    read_fd_ = fd;
    name_ = name;
    return true;
}

std::string PosixDisk::read_line() {
    if (read_fd_ < 0) fail(EBADF, DiskOp::kReadLine, name_);
    for (;;) {
        if (after_cr_) {
            // The line is whole; an LF right after its CR belongs to it. A failure here
            // keeps the line, so that the next call still returns it.
            const int next = peek();
            if (next == '\n') ++pos_;
            after_cr_ = false;
            return take_line();
        }
        const int c = peek();
        if (c < 0) {
            if (!line_started_) {
                throw DiskFailure(code::kInputPastEnd, DiskOp::kReadLine, name_);
            }
            return take_line();  // a last line without its line end
        }
        ++pos_;
        line_started_ = true;
        if (c == '\n') return take_line();
        if (c == '\r') {
            after_cr_ = true;
            continue;
        }
        // No line the program reads is this long: the rest of such a line is dropped, so a
        // stray file cannot eat the memory, and the line is still too long for any field.
        if (line_.size() < kLongestLine) line_ += static_cast<char>(c);
    }
}

int PosixDisk::permissions(const std::string& name) {
    struct stat st {};
    if (sys_.stat(path(name), st) != 0 || !S_ISREG(st.st_mode)) return kPermissionsOfReplaced;
    return static_cast<int>(st.st_mode & kPermissionBits);
}

// Whole files, opened like a class file that is read (a FIFO never blocks, a link is followed,
// only a regular file is read), in full, whatever a signal interrupts.
std::string PosixDisk::read_file(const std::string& name) {
    close_any();
    const int fd = open_regular(name, DiskOp::kReadFile);
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = sys_.read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            sys_.close(fd);
            fail(err, DiskOp::kReadFile, name);
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > kLargestWholeFile) {
            sys_.close(fd);
            throw DiskFailure(code::kUnreadableData, DiskOp::kReadFile, name);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    sys_.close(fd);
    return bytes;
}

std::uint64_t PosixDisk::file_size(const std::string& name) {
    close_any();
    struct stat st {};
    if (sys_.stat(path(name), st) != 0) fail(errno, DiskOp::kProbe, name);
    if (!S_ISREG(st.st_mode)) fail(EISDIR, DiskOp::kProbe, name);
    return static_cast<std::uint64_t>(st.st_size);
}

std::string PosixDisk::read_part(const std::string& name, std::uint64_t offset,
                                 std::size_t length) {
    close_any();
    const int fd = open_regular(name, DiskOp::kReadLine);
    std::string bytes;
    if (sys_.lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        const int err = errno;
        sys_.close(fd);
        fail(err, DiskOp::kReadLine, name);
    }
    char buffer[8192];
    while (bytes.size() < length) {
        const std::size_t want = std::min(sizeof buffer, length - bytes.size());
        const ssize_t n = sys_.read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            sys_.close(fd);
            fail(err, DiskOp::kReadLine, name);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    sys_.close(fd);
    return bytes;
}

// The next byte of the open file without taking it; -1 at its end. A failed read throws and
// leaves everything read so far where it was.
int PosixDisk::peek() {
    while (pos_ == end_) {
        const ssize_t n = sys_.read(read_fd_, buffer_.data(), buffer_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, DiskOp::kReadLine, name_);
        }
        if (n == 0) return -1;
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[pos_]);
}

std::string PosixDisk::take_line() {
    std::string line = std::move(line_);
    line_.clear();
    line_started_ = false;
    return line;
}

void PosixDisk::close_read() {
    if (read_fd_ >= 0) sys_.close(read_fd_);
    read_fd_ = -1;
    pos_ = end_ = 0;
    line_.clear();
    line_started_ = false;
    after_cr_ = false;
}

}  // namespace scoreloom::platform
