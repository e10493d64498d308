// The disk of this machine: POSIX files in one directory, written safely through a temporary file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/disk.hpp"

namespace scoreloom::platform {

const char* disk_op_name(DiskOp op) {
    switch (op) {
        case DiskOp::kProbe:
            return "looking for";
        case DiskOp::kOpenRead:
            return "opening";
        case DiskOp::kReadLine:
            return "reading";
        case DiskOp::kCreate:
            return "creating";
        case DiskOp::kWrite:
            return "writing";
        case DiskOp::kClose:
            return "closing";
        case DiskOp::kRename:
            return "renaming";
        case DiskOp::kRemove:
            return "deleting";
        case DiskOp::kRemoveClassFiles:
            return "deleting the class files in";
        case DiskOp::kReadFile:
            return "copying";
    }
    return "using";
}

bool matches_class_pattern(std::string_view name) {
    return name.size() >= 9 && name.substr(0, 5) == "CLASS" &&
           name.substr(name.size() - 4) == ".DAT";
}

namespace {

int code_of(int err) {
    switch (err) {
        case ENOENT:
            return code::kFileNotFound;
        case ENOSPC:
        case EDQUOT:
            return code::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return code::kPermissionDenied;
        case EEXIST:
            return code::kFileExists;
        case ENOTDIR:
            return code::kPathNotFound;
        case EIO:
        case ENXIO:
        case ENODEV:
            return code::kDriveNotReady;
        default:
            return code::kAccessError;
    }
}

// The temporary name of a file being written: never a name the class scan or the CLASS*.DAT
// pattern can take for a class.
std::string temporary_name(const std::string& name) {
    return "~" + name + ".NEW";
}

class PosixDisk final : public Disk {
  public:
    PosixDisk(std::string base, bool durable) : base_(std::move(base)), durable_(durable) {
        if (!base_.empty() && base_.back() != '/') base_ += '/';
    }
    ~PosixDisk() override { drop(); }

    void probe(const std::string& name) override {
        close_any();
        struct stat st {};
        if (::stat(path(name).c_str(), &st) != 0) fail(errno, DiskOp::kProbe, name);
        if (!S_ISREG(st.st_mode)) fail(EACCES, DiskOp::kProbe, name);
    }

    void open_read(const std::string& name) override {
        close_any();
        int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) fail(errno, DiskOp::kOpenRead, name);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fail(EACCES, DiskOp::kOpenRead, name);
        }
        read_ = ::fdopen(fd, "rb");
        if (read_ == nullptr) {
            int e = errno;
            ::close(fd);
            fail(e, DiskOp::kOpenRead, name);
        }
        name_ = name;
    }

    std::string read_line() override {
        if (read_ == nullptr) fail(EBADF, DiskOp::kReadLine, name_);
        std::string line;
        for (;;) {
            int c = std::getc(read_);
            if (c == EOF) {
                if (std::ferror(read_)) fail(EIO, DiskOp::kReadLine, name_);
                if (line.empty()) throw DiskFailure(code::kInputPastEnd, DiskOp::kReadLine, name_);
                return line;  // a last line without its line end
            }
            if (c == '\n') return line;
            if (c == '\r') {
                int next = std::getc(read_);
                if (next != '\n' && next != EOF) std::ungetc(next, read_);
                return line;
            }
            // No line the program reads is this long: the rest of such a line is dropped, so a
            // stray file cannot eat the memory, and the line is still too long for any field.
            if (line.size() < kLongestLine) line += static_cast<char>(c);
        }
    }

    void create(const std::string& name, bool exclusive) override {
        close_any();
        struct stat st {};
        if (exclusive && ::lstat(path(name).c_str(), &st) == 0) fail(EEXIST, DiskOp::kCreate, name);
        std::string temp = path(temporary_name(name));
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) fail(errno, DiskOp::kCreate, name);
        write_fd_ = fd;
        temp_pending_ = true;
        name_ = name;
        exclusive_ = exclusive;
    }

    void write(std::string_view bytes) override {
        if (write_fd_ < 0) fail(EBADF, DiskOp::kWrite, name_);
        while (!bytes.empty()) {
            ssize_t n = ::write(write_fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                failed_write(errno, DiskOp::kWrite);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void close() override {
        if (read_ != nullptr) {
            std::fclose(read_);
            read_ = nullptr;
            return;
        }
        if (write_fd_ < 0) return;
        if (durable_ && ::fsync(write_fd_) != 0) failed_write(errno, DiskOp::kClose);
        if (::close(write_fd_) != 0) {
            write_fd_ = -1;
            failed_write(errno, DiskOp::kClose);
        }
        write_fd_ = -1;
        std::string temp = path(temporary_name(name_));
        if (exclusive_) {
            // link() refuses an existing name, so a file that is there is never replaced.
            if (::link(temp.c_str(), path(name_).c_str()) != 0) failed_write(errno, DiskOp::kClose);
            ::unlink(temp.c_str());
        } else if (::rename(temp.c_str(), path(name_).c_str()) != 0) {
            failed_write(errno, DiskOp::kClose);
        }
        temp_pending_ = false;
        sync_directory();
    }

    void discard() override { drop(); }

    void rename(const std::string& from, const std::string& to) override {
        close_any();
        if (::rename(path(from).c_str(), path(to).c_str()) != 0) fail(errno, DiskOp::kRename, from);
        sync_directory();
    }

    void remove(const std::string& name) override {
        close_any();
        if (::unlink(path(name).c_str()) != 0) fail(errno, DiskOp::kRemove, name);
        sync_directory();
    }

    void remove_class_files() override {
        close_any();
        DIR* dir = ::opendir(base_.empty() ? "." : base_.c_str());
        if (dir == nullptr) fail(errno, DiskOp::kRemoveClassFiles, base_);
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir)) {
            if (matches_class_pattern(e->d_name)) names.emplace_back(e->d_name);
        }
        ::closedir(dir);
        for (const auto& n : names) {
            if (::unlink(path(n).c_str()) != 0 && errno != ENOENT) {
                fail(errno, DiskOp::kRemoveClassFiles, n);
            }
        }
        sync_directory();
    }

    // Whole files. Opened without waiting (a FIFO never blocks) and without following a link;
    // only a regular file is read, in full, whatever a signal interrupts.
    std::string read_file(const std::string& name) override {
        close_any();
        int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) fail(errno, DiskOp::kReadFile, name);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fail(EACCES, DiskOp::kReadFile, name);
        }
        std::string bytes;
        char buffer[8192];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                int e = errno;
                ::close(fd);
                fail(e, DiskOp::kReadFile, name);
            }
            if (n == 0) break;
            if (bytes.size() + static_cast<std::size_t>(n) > kLargestWholeFile) {
                ::close(fd);
                throw DiskFailure(code::kUnreadableData, DiskOp::kReadFile, name);
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return bytes;
    }

  private:
    static constexpr std::size_t kLongestLine = 4096;

    std::string path(const std::string& name) const { return base_ + name; }

    [[noreturn]] void fail(int err, DiskOp op, const std::string& name) {
        throw DiskFailure(code_of(err), op, name);
    }

    // A write that failed leaves nothing behind: the temporary file goes, the old file stays.
    [[noreturn]] void failed_write(int err, DiskOp op) {
        std::string name = name_;
        drop();
        fail(err, op, name);
    }

    void close_any() {
        if (read_ != nullptr) {
            std::fclose(read_);
            read_ = nullptr;
        }
        // A file being written that is left open was never finished: it replaces nothing.
        drop();
    }

    void drop() {
        if (read_ != nullptr) {
            std::fclose(read_);
            read_ = nullptr;
        }
        if (write_fd_ >= 0) {
            ::close(write_fd_);
            write_fd_ = -1;
        }
        if (temp_pending_) {
            ::unlink(path(temporary_name(name_)).c_str());
            temp_pending_ = false;
        }
    }

    void sync_directory() {
        if (!durable_) return;
        int fd = ::open(base_.empty() ? "." : base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    std::string base_;
    bool durable_;
    std::FILE* read_ = nullptr;
    int write_fd_ = -1;
    std::string name_;
    bool exclusive_ = false;
    bool temp_pending_ = false;
};

}  // namespace

std::unique_ptr<Disk> make_posix_disk(std::string base_directory, bool durable) {
    return std::make_unique<PosixDisk>(std::move(base_directory), durable);
}

}  // namespace scoreloom::platform
