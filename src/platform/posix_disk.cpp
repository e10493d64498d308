// The disk of this machine: POSIX files in one directory, written safely through a temporary file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"
#include "platform/file_calls.hpp"

namespace scoreloom::platform {

namespace {

// The temporary name of a file being written: never a name the class scan or the CLASS*.DAT
// pattern can take for a class.
std::string temporary_name(const std::string& name) {
    return "~" + name + ".NEW";
}

// The names of files that are written beside a class file before they take its place: a save's
// "~NAME.NEW", and those of the callers, "~" and a name with one of their ends. Left behind, they
// hold nothing a class needs.
bool is_temporary_name(const std::string& name, std::span<const std::string_view> other_ends) {
    const auto temporary_with = [&](std::string_view end) {
        return name.size() > end.size() + 1 && name.front() == '~' && name.ends_with(end);
    };
    return temporary_with(".NEW") ||
           std::any_of(other_ends.begin(), other_ends.end(), temporary_with);
}

class PosixDisk final : public Disk {
  public:
    PosixDisk(std::string base, Flushing flushing, FileCalls& calls)
        : base_(std::move(base)), flushing_(flushing), sys_(calls) {
        folder_ = base_.empty() ? "." : base_;
        if (!base_.empty() && base_.back() != '/') base_ += '/';
    }
    ~PosixDisk() override { drop(); }

    // A link is followed, as open_read follows it; a link to nothing is no missing file (a
    // rename into its name would destroy it) but a name that cannot be read.
    void probe(const std::string& name) override {
        if (!present(name)) fail(ENOENT, DiskOp::kProbe, name);
    }

    bool present(const std::string& name) override {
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
    void open_read(const std::string& name) override {
        close_any();
        read_fd_ = open_regular(name, DiskOp::kOpenRead);
        name_ = name;
    }

    std::string read_line() override {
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

    // Whatever holds the temporary name goes first (a leftover of a crash can be a second link
    // to the class file itself); the temporary file is then created anew, never through a link
    // nor into a file that another program put under the name in the meantime.
    void create(const std::string& name, bool exclusive, int permissions) override {
        close_any();
        struct stat st {};
        if (exclusive && sys_.lstat(path(name), st) == 0) fail(EEXIST, DiskOp::kCreate, name);
        const int bits = permissions >= 0 ? permissions & kPermissionBits : this->permissions(name);
        const std::string temp = path(temporary_name(name));
        if (sys_.unlink(temp) != 0 && errno != ENOENT) fail(errno, DiskOp::kCreate, name);
        // A new file gets 0666 less the umask; a file that replaces another starts with that
        // file's bits less the umask, so that it is never more open than the file it replaces.
        const mode_t mode = bits >= 0 ? static_cast<mode_t>(bits) : 0666;
        int fd =
            sys_.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0) fail(errno, DiskOp::kCreate, name);
        write_fd_ = fd;
        temp_pending_ = true;
        name_ = name;
        exclusive_ = exclusive;
        if (bits >= 0) give_bits(fd, bits);
    }

    void write(std::string_view bytes) override {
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
    void close() override {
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

    void discard() override { drop(); }

    void rename(const std::string& from, const std::string& to) override {
        close_any();
        if (sys_.rename(path(from), path(to)) != 0) fail(errno, DiskOp::kRename, from);
        sync_folder(DiskOp::kRename, from);
    }

    void remove(const std::string& name) override {
        close_any();
        if (sys_.unlink(path(name)) != 0) fail(errno, DiskOp::kRemove, name);
        sync_folder(DiskOp::kRemove, name);
    }

    void remove_class_files() override { remove_class_files_except({}); }

    void remove_class_files_except(const std::vector<std::string>& kept) override {
        close_any();
        std::vector<std::string> names;
        if (sys_.list(folder_, names) != 0) fail(errno, DiskOp::kRemoveClassFiles, base_);
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            if (!matches_class_pattern(n)) continue;
            if (std::find(kept.begin(), kept.end(), n) != kept.end()) continue;
            // A folder is no class file and stays; a link goes, never the file it points to.
            struct stat st {};
            if (sys_.lstat(path(n), st) == 0 && S_ISDIR(st.st_mode)) continue;
            if (sys_.unlink(path(n)) != 0 && errno != ENOENT) {
                fail(errno, DiskOp::kRemoveClassFiles, n);
            }
        }
        sync_folder(DiskOp::kRemoveClassFiles, base_);
    }

    void remove_leftovers(std::span<const std::string_view> other_ends) override {
        close_any();
        std::vector<std::string> names;
        if (sys_.list(folder_, names) != 0) return;
        bool removed = false;
        for (const auto& n : names) {
            struct stat st {};
            if (!is_temporary_name(n, other_ends) || sys_.lstat(path(n), st) != 0) continue;
            if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
            removed = sys_.unlink(path(n)) == 0 || removed;
        }
        if (!removed || flushing_ != Flushing::kAll) return;
        try {
            sync_folder(DiskOp::kRemove, "");
        } catch (const DiskFailure&) {
            // Nothing of a class depends on these names being gone for good.
        }
    }

    int permissions(const std::string& name) override {
        struct stat st {};
        if (sys_.stat(path(name), st) != 0 || !S_ISREG(st.st_mode)) return kPermissionsOfReplaced;
        return static_cast<int>(st.st_mode & kPermissionBits);
    }

    // Whole files, opened like a class file that is read (a FIFO never blocks, a link is followed,
    // only a regular file is read), in full, whatever a signal interrupts.
    std::string read_file(const std::string& name) override {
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

    void flush_folder() override {
        close_any();
        if (flushing_ != Flushing::kNothing) flush_folder_now(DiskOp::kClose, "");
    }

    std::vector<std::string> list_folder(const std::string& folder) override {
        close_any();
        std::vector<std::string> names;
        struct stat st {};
        if (sys_.stat(path(folder), st) != 0) fail(errno, DiskOp::kProbe, folder);
        if (!S_ISDIR(st.st_mode)) fail(ENOTDIR, DiskOp::kProbe, folder);
        if (sys_.list(path(folder), names) != 0) fail(errno, DiskOp::kProbe, folder);
        std::sort(names.begin(), names.end());
        return names;
    }

    void make_folder(const std::string& name) override {
        close_any();
        if (sys_.mkdir(path(name), 0777) != 0) {
            const int err = errno;
            struct stat st {};
            if (err == EEXIST && sys_.stat(path(name), st) == 0 && S_ISDIR(st.st_mode)) return;
            fail(err, DiskOp::kCreate, name);
        }
        sync_folder(DiskOp::kCreate, name);
    }

    std::uint64_t file_size(const std::string& name) override {
        close_any();
        struct stat st {};
        if (sys_.stat(path(name), st) != 0) fail(errno, DiskOp::kProbe, name);
        if (!S_ISREG(st.st_mode)) fail(EISDIR, DiskOp::kProbe, name);
        return static_cast<std::uint64_t>(st.st_size);
    }

    std::string read_part(const std::string& name, std::uint64_t offset,
                          std::size_t length) override {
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

    void write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                  int permissions) override {
        close_any();
        constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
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
        if (fd < 0) fail(errno, DiskOp::kWrite, name);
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

  private:
    static constexpr std::size_t kLongestLine = 4096;
    static constexpr int kPermissionBits = 0777;  // read, write, execute of owner, group, others

    // Opens a file for reading without waiting for a partner (a FIFO never blocks) and keeps it
    // only when it is a regular file; a link is followed, and a link to nothing is refused rather
    // than taken for a missing file. The descriptor is left blocking for the reads.
    int open_regular(const std::string& name, DiskOp op) {
        const int fd = sys_.open(path(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
        if (fd < 0) {
            const int err = errno;
            struct stat link {};
            if (err == ENOENT && sys_.lstat(path(name), link) == 0) fail(ELOOP, op, name);
            fail(err, op, name);
        }
        struct stat st {};
        if (sys_.fstat(fd, st) != 0) {
            const int err = errno;
            sys_.close(fd);
            fail(err, op, name);
        }
        if (!S_ISREG(st.st_mode)) {
            sys_.close(fd);
            fail(EISDIR, op, name);
        }
        sys_.make_blocking(fd);
        return fd;
    }

    std::string path(const std::string& name) const { return base_ + name; }

    // Gives a file just created the bits that the umask took off. A file system that keeps no
    // permissions (a FAT stick) may refuse the change: the file then keeps what it was created
    // with, no more open than the bits asked for, and the write goes on.
    void give_bits(int fd, int bits) {
        struct stat st {};
        if (sys_.fstat(fd, st) == 0 && static_cast<int>(st.st_mode & kPermissionBits) == bits) {
            return;
        }
        sys_.fchmod(fd, static_cast<mode_t>(bits));
    }

    [[noreturn]] void fail(int err, DiskOp op, const std::string& name) {
        throw DiskFailure(failure_code_of(err), op, name);
    }

    // A write that failed leaves nothing behind: the temporary file goes, the old file stays.
    [[noreturn]] void failed_write(int err, DiskOp op) {
        std::string name = name_;
        drop();
        fail(err, op, name);
    }

    // The next byte of the open file without taking it; -1 at its end. A failed read throws and
    // leaves everything read so far where it was.
    int peek() {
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

    std::string take_line() {
        std::string line = std::move(line_);
        line_.clear();
        line_started_ = false;
        return line;
    }

    void close_read() {
        if (read_fd_ >= 0) sys_.close(read_fd_);
        read_fd_ = -1;
        pos_ = end_ = 0;
        line_.clear();
        line_started_ = false;
        after_cr_ = false;
    }

    void close_any() {
        close_read();
        // A file being written that is left open was never finished: it replaces nothing.
        drop();
    }

    void drop() {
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

    // A folder whose file system cannot flush folders (EINVAL), or that the program may use but
    // not open for reading, has nothing more to do; any other failure is one of the operation.
    void sync_folder(DiskOp op, const std::string& name) {
        if (flushing_ == Flushing::kAll) flush_folder_now(op, name);
    }

    // The disk's own folder, or the folder of that name in it.
    void flush_folder_now(DiskOp op, const std::string& name, const std::string& folder = {}) {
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

    std::string base_;
    std::string folder_;
    Flushing flushing_;
    FileCalls& sys_;
    int read_fd_ = -1;
    std::array<char, 4096> buffer_{};
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string line_;           // what was read of the current line
    bool line_started_ = false;  // the current line has begun (it may still be empty)
    bool after_cr_ = false;      // the current line ended with CR; an LF may follow
    int write_fd_ = -1;
    std::string name_;
    bool exclusive_ = false;
    bool temp_pending_ = false;
};

}  // namespace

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
