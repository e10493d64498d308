// The permission bits of files and the umask they are made under, as the tests of what the
// program's files let other users of the machine do see them.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace scoreloom::testing {

// The umask of the program for one test, put back when it ends.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : was_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(was_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t was_;
};

// "644" for 0644.
inline std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
    return text;
}

// What is under the path: the octal mode bits of a regular file, set-user-ID and the like
// included ("600"), or "link", "other" or "none", so that a failure reads as what was found.
inline std::string mode_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) return "link";
    if (!S_ISREG(st.st_mode)) return "other";
    return octal(st.st_mode & 07777);
}

}  // namespace scoreloom::testing
