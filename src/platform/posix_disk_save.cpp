// The disk's saving: a file written through its temporary name, and bytes written at an offset of a
// log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix_disk.hpp"

namespace scoreloom::platform {

// Whatever holds the temporary name goes first (a leftover of a crash can be a second link
// to the class file itself); the temporary file is then created anew, never through a link
// nor into a file that another program put under the name in the meantime.
void PosixDisk::create(const std::string& name, bool exclusive, int permissions) {
    close_any();
    struct stat st {};
    if (exclusive && sys_.lstat(path(name), st) == 0) fail(EEXIST, DiskOp::kCreate, name);
    const int bits = permissions >= 0 ? permissions & kPermissionBits : this->permissions(name);
    const std::string temp = path(temporary_name(name));
    if (sys_.unlink(temp) != 0 && errno != ENOENT) fail(errno, DiskOp::kCreate, name);
    // A new file gets 0666 less the umask; a file that replaces another starts with that
    // file's bits less the umask, so that it is never more open than the file it replaces.
    const mode_t mode = bits >= 0 ? static_cast<mode_t>(bits) : 0666;
    int fd = sys_.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) fail(errno, DiskOp::kCreate, name);
    write_fd_ = fd;
    temp_pending_ = true;
    name_ = name;
    exclusive_ = exclusive;
    if (bits >= 0) give_bits(fd, bits);
}

void PosixDisk::write(std::string_view bytes) {
    if (write_fd_ < 0) fail(EBADF, DiskOp::kWrite, name_);
    while (!bytes.empty()) {
        ssize_t n = sys_.write(write_fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_write(errno, DiskOp::kWrite);
        }
        if (n == 0) failed_write(ENOSPC, DiskOp::kWrite);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Flush the file, close it, give it its name, flush the folder: only then is it kept.
void PosixDisk::close() {
    if (read_fd_ >= 0) {
        close_read();
        return;
    }
    if (write_fd_ < 0) return;
    if (flushing_ != Flushing::kNothing && sys_.fsync(write_fd_) != 0) {
        failed_write(errno, DiskOp::kClose);
    }
    const int fd = write_fd_;
    write_fd_ = -1;
    if (sys_.close(fd) != 0) failed_write(errno, DiskOp::kClose);
    const std::string temp = path(temporary_name(name_));
    if (exclusive_) {
        // link() refuses an existing name, so a file that is there is never replaced.
        if (sys_.link(temp, path(name_)) != 0) failed_write(errno, DiskOp::kClose);
        sys_.unlink(temp);
    } else if (sys_.rename(temp, path(name_)) != 0) {
        failed_write(errno, DiskOp::kClose);
    }
    temp_pending_ = false;
    sync_folder(DiskOp::kClose, name_);
}

void PosixDisk::write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                         int permissions) {
    close_any();
    // Without waiting, so that a FIFO under the name never holds the program (it is refused as no
    // regular file); a regular file's writes are the same either way.
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    bool made = false;
    int fd = sys_.open(path(name), kFlags, 0);
    if (fd < 0 && errno == ENOENT && offset == 0) {
        const int bits = permissions >= 0 ? permissions & kPermissionBits : -1;
        fd = sys_.open(path(name), kFlags | O_CREAT | O_EXCL,
                       bits >= 0 ? static_cast<mode_t>(bits) : 0666);
        if (fd >= 0) {
            made = true;
            if (bits >= 0) give_bits(fd, bits);
        }
    }
    // ENXIO: a FIFO that no program reads, no regular file either.
    if (fd < 0) fail(errno == ENXIO ? EISDIR : errno, DiskOp::kWrite, name);
    struct stat st {};
    if (sys_.fstat(fd, st) != 0) {
        const int err = errno;
        sys_.close(fd);
        fail(err, DiskOp::kWrite, name);
    }
    if (!S_ISREG(st.st_mode)) {
        sys_.close(fd);
        fail(EISDIR, DiskOp::kWrite, name);
    }
    if (static_cast<std::uint64_t>(st.st_size) < offset) {
        sys_.close(fd);
        throw DiskFailure(code::kUnreadableData, DiskOp::kWrite, name);
    }
    const auto at = static_cast<off_t>(offset);
    // Whatever fails, nothing of the bytes is left behind the offset.
    auto give_up = [&](int err) {
        sys_.ftruncate(fd, at);
        sys_.close(fd);
        if (made) sys_.unlink(path(name));
        fail(err, DiskOp::kWrite, name);
    };
    if (static_cast<std::uint64_t>(st.st_size) > offset && sys_.ftruncate(fd, at) != 0) {
        give_up(errno);
    }
    if (sys_.lseek(fd, at, SEEK_SET) < 0) give_up(errno);
    while (!bytes.empty()) {
        const ssize_t n = sys_.write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            give_up(errno);
        }
        if (n == 0) give_up(ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (flushing_ != Flushing::kNothing && sys_.fsync(fd) != 0) give_up(errno);
    if (sys_.close(fd) != 0) {
        const int err = errno;
        // The bytes are written; only the close reported a failure, which leaves their fate
        // unknown: they are taken away, so that the caller never relies on them.
        const int again = sys_.open(path(name), kFlags, 0);
        if (again >= 0) {
            sys_.ftruncate(again, at);
            sys_.close(again);
        }
        fail(err, DiskOp::kWrite, name);
    }
    if (made && flushing_ != Flushing::kNothing) {
        const std::size_t slash = name.find_last_of('/');
        flush_folder_now(DiskOp::kWrite, name,
                         slash == std::string::npos ? std::string() : name.substr(0, slash));
    }
}

}  // namespace scoreloom::platform
