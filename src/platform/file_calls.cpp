// The file calls of this machine, straight to POSIX.
#include "platform/file_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace scoreloom::platform {

// Forwards file calls to the system. The base class carries ready-made versions of make_blocking,
// mkdir and lseek, which SystemFileCalls inherits; that class fills in the pure virtual calls, and
// system_file_calls() hands out its one shared instance. Errors travel through errno, so nothing
// may disturb it between a failing call and the return.
int FileCalls::make_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    // F_SETFL replaces the whole set of status flags, so the ones just read go back with
    // O_NONBLOCK alone taken out.
    return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int FileCalls::mkdir(const std::string& path, mode_t mode) {
    return ::mkdir(path.c_str(), mode);
}

off_t FileCalls::lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}

namespace {

class SystemFileCalls final : public FileCalls {
  public:
    int open(const std::string& path, int flags, mode_t mode) override {
        return ::open(path.c_str(), flags, mode);
    }
    ssize_t read(int fd, char* buffer, std::size_t size) override {
        return ::read(fd, buffer, size);
    }
    ssize_t write(int fd, const char* bytes, std::size_t size) override {
        return ::write(fd, bytes, size);
    }
    int fsync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int fstat(int fd, struct stat& st) override { return ::fstat(fd, &st); }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    int stat(const std::string& path, struct stat& st) override {
        return ::stat(path.c_str(), &st);
    }
    int lstat(const std::string& path, struct stat& st) override {
        return ::lstat(path.c_str(), &st);
    }
    int rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str());
    }
    int link(const std::string& from, const std::string& to) override {
        return ::link(from.c_str(), to.c_str());
    }
    int unlink(const std::string& path) override { return ::unlink(path.c_str()); }
    // Appends to names without clearing it; after a failure midway, the entries read so far remain
    // there.
    int list(const std::string& folder, std::vector<std::string>& names) override {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return -1;
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it must be zero beforehand.
        errno = 0;
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.emplace_back(e->d_name);
            }
            // The loop body may have set errno, for instance while allocating, and that would pass
            // for a read error.
            errno = 0;
        }
        // Saved first, since closedir may overwrite it.
        const int err = errno;
        ::closedir(dir);
        if (err != 0) {
            errno = err;
            return -1;
        }
        return 0;
    }
};

}  // namespace

FileCalls& system_file_calls() {
    // Built on the first call.
    static SystemFileCalls calls;
    return calls;
}

}  // namespace scoreloom::platform
