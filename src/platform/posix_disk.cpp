// The disk of this machine: what its reading, saving and folder operations share, and its making.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix_disk.hpp"

namespace scoreloom::platform {

// Opens a file for reading without waiting for a partner (a FIFO never blocks) and keeps it
// only when it is a regular file; a link is followed, and a link to nothing is refused rather
// than taken for a missing file. Reads of a regular file never return early for want of data,
// whether the descriptor waits or not, so it is kept as it was opened. The descriptor, or -1 with
// err the reason: ENOENT for nothing under the name, ELOOP for a link to nothing, EISDIR for no
// regular file, or the system's own.
int PosixDisk::try_open_regular(const std::string& name, int& err) {
    const int fd = sys_.open(path(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        err = errno;
        struct stat link {};
        if (err == ENOENT && sys_.lstat(path(name), link) == 0) err = ELOOP;
        return -1;
    }
    struct stat st {};
    if (sys_.fstat(fd, st) != 0 || !S_ISREG(st.st_mode)) {
        err = S_ISREG(st.st_mode) ? errno : EISDIR;
        sys_.close(fd);
        return -1;
    }
    return fd;
}

int PosixDisk::open_regular(const std::string& name, DiskOp op) {
    int err = 0;
    const int fd = try_open_regular(name, err);
    if (fd < 0) fail(err, op, name);
    return fd;
}

// Gives a file just created the bits that the umask took off. A file system that keeps no
// permissions (a FAT stick) may refuse the change: the file then keeps what it was created
// with, no more open than the bits asked for, and the write goes on.
void PosixDisk::give_bits(int fd, int bits) {
    struct stat st {};
    if (sys_.fstat(fd, st) == 0 && static_cast<int>(st.st_mode & kPermissionBits) == bits) {
        return;
    }
    sys_.fchmod(fd, static_cast<mode_t>(bits));
}

// A write that failed leaves nothing behind: the temporary file goes, the old file stays.
void PosixDisk::failed_write(int err, DiskOp op) {
    std::string name = name_;
    drop();
    fail(err, op, name);
}

void PosixDisk::close_any() {
    close_read();
    // A file being written that is left open was never finished: it replaces nothing.
    drop();
}

void PosixDisk::drop() {
    close_read();
    if (write_fd_ >= 0) {
        sys_.close(write_fd_);
        write_fd_ = -1;
    }
    if (temp_pending_) {
        sys_.unlink(path(temporary_name(name_)));
        temp_pending_ = false;
    }
}

// The disk's own folder, or the folder of that name in it.
void PosixDisk::flush_folder_now(DiskOp op, const std::string& name, const std::string& folder) {
    const std::string where = folder.empty() ? folder_ : path(folder);
    const int fd = sys_.open(where, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == EACCES) return;
        fail(errno, op, name);
    }
    const int synced = sys_.fsync(fd);
    const int err = errno;
    sys_.close(fd);
    if (synced != 0 && err != EINVAL && err != ENOTSUP) fail(err, op, name);
}

std::unique_ptr<Disk> make_posix_disk(std::string base_directory, bool durable) {
    return make_posix_disk(std::move(base_directory), durable, system_file_calls());
}

std::unique_ptr<Disk> make_posix_disk(std::string base_directory, bool durable, FileCalls& calls) {
    return make_posix_disk(std::move(base_directory), durable ? Flushing::kAll : Flushing::kNothing,
                           calls);
}

std::unique_ptr<Disk> make_posix_disk(std::string base_directory, Flushing flushing,
                                      FileCalls& calls) {
    return std::make_unique<PosixDisk>(std::move(base_directory), flushing, calls);
}

}  // namespace scoreloom::platform
