// Writing the files of a folder under temporary names, flushing them, and renaming them in place.
#include "cli/folder_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/disk.hpp"
#include "platform/file_calls.hpp"

namespace scoreloom::cli {

namespace {

constexpr int kPermissionBits = 0777;  // read, write, execute of owner, group, others

}  // namespace

FolderWrite::FolderWrite(std::string dir, platform::FileCalls& calls)
    : dir_(std::move(dir)), calls_(calls) {
    if (dir_.back() != '/') dir_ += '/';
}

void FolderWrite::write(const std::string& name, std::string_view bytes) {
    Pending file{name, -1};
    struct stat st {};
    const int bits = calls_.stat(path(name), st) == 0 && S_ISREG(st.st_mode)
                         ? static_cast<int>(st.st_mode & kPermissionBits)
                         : -1;
    const std::string temp = path(temporary_name(name));
    // A leftover of a crash goes first; the file is then made anew, never through a link.
    if (calls_.unlink(temp) != 0 && errno != ENOENT) fail(name);
    file.fd = calls_.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          bits >= 0 ? static_cast<mode_t>(bits) : 0666);
    if (file.fd < 0) fail(name);
    pending_.push_back(file);
    // The bits the umask took off a file that replaces another are given back; a file system
    // that refuses (FAT) leaves it no more open than the file it replaces.
    struct stat made {};
    if (bits >= 0 && (calls_.fstat(file.fd, made) != 0 ||
                      static_cast<int>(made.st_mode & kPermissionBits) != bits)) {
        calls_.fchmod(file.fd, static_cast<mode_t>(bits));
    }
    while (!bytes.empty()) {
        const ssize_t n = calls_.write(file.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            fail(name);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FolderWrite::flush_files() {
#ifdef SYNC_FILE_RANGE_WRITE
    for (const Pending& file : pending_)
        ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    for (Pending& file : pending_) {
        if (calls_.fsync(file.fd) != 0) fail(file.name);
        const int fd = file.fd;
        file.fd = -1;
        if (calls_.close(fd) != 0) fail(file.name);
    }
}

bool FolderWrite::rename_next() {
    if (renamed_ == pending_.size()) return false;
    const Pending& file = pending_[renamed_];
    if (calls_.rename(path(temporary_name(file.name)), path(file.name)) != 0) fail(file.name);
    ++renamed_;
    return true;
}

std::vector<std::string> FolderWrite::renamed() const {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < renamed_; ++k)
        names.push_back(pending_[k].name);
    return names;
}

void FolderWrite::flush_folder() {
    if (renamed_ == 0) return;
    const int fd = calls_.open(dir_, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == EACCES) return;
        fail("");
    }
    const int synced = calls_.fsync(fd);
    const int err = errno;
    calls_.close(fd);
    if (synced != 0 && err != EINVAL && err != ENOTSUP) {
        errno = err;
        fail("");
    }
}

void FolderWrite::drop_temporaries() {
    for (std::size_t k = renamed_; k < pending_.size(); ++k) {
        Pending& file = pending_[k];
        if (file.fd >= 0) calls_.close(file.fd);
        file.fd = -1;
        calls_.unlink(path(temporary_name(file.name)));
    }
    pending_.resize(renamed_);
}

void FolderWrite::fail(const std::string& name) {
    throw Failure{name, platform::failure_code_of(errno)};
}

}  // namespace scoreloom::cli
