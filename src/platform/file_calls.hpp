// The operating system's file calls that the disk makes, behind one interface, so that a test can
// fail any of them at any byte and see the order in which they were made.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

namespace scoreloom::platform {

// Each call returns what its POSIX namesake returns and sets errno as it does.
class FileCalls {
  public:
    virtual ~FileCalls() = default;
    virtual int open(const std::string& path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, char* buffer, std::size_t size) = 0;
    virtual ssize_t write(int fd, const char* bytes, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    // The system's own unless a set of calls has something to add (only the printer cuts a file
    // back).
    virtual int ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
    // Makes a descriptor opened without waiting (O_NONBLOCK) wait in its reads again (fcntl's
    // F_GETFL and F_SETFL): 0, or -1 with errno set. The system's own unless a set of calls has
    // something to add.
    virtual int make_blocking(int fd);
    virtual int close(int fd) = 0;
    virtual int fstat(int fd, struct stat& st) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int stat(const std::string& path, struct stat& st) = 0;
    virtual int lstat(const std::string& path, struct stat& st) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // The names in a folder (without "." and ".."); -1 when it cannot be read.
    virtual int list(const std::string& folder, std::vector<std::string>& names) = 0;
    // The calls of files that grow at their end (the grade history). By default the system's
    // own, for a set of calls that only watches the others.
    virtual int mkdir(const std::string& path, mode_t mode);
    virtual off_t lseek(int fd, off_t offset, int whence);
};

// The calls of this machine.
FileCalls& system_file_calls();

}  // namespace scoreloom::platform
