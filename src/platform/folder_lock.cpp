// The folder lock: flock on the folder's own descriptor.
#include "platform/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace scoreloom::platform {

// Takes the lock in the constructor and gives it up in the destructor by closing the descriptor,
// which stays open only while the lock is held. The free functions below build the text shown for
// a folder.
FolderLock::FolderLock(const std::string& folder) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int result = 0;
    do {
        // A signal can interrupt the call, which says nothing about the lock, so it is tried
        // again.
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::kHeld;
        return;
    }
    // Reads errno before close can change it.
    state_ = errno == EWOULDBLOCK ? State::kTaken : State::kUnavailable;
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string folder_display_name(const std::string& folder) {
    std::string name = folder.empty() ? "." : folder;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr), &std::free);
    // If the path cannot be resolved, the name stays as given.
    if (real) name = real.get();
    for (char& c : name) {
        // Unsigned, so that bytes from 128 up, as in UTF-8 names, don't count as negative and turn
        // into ?.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) c = '?';
    }
    return name;
}

std::string folder_taken_message(const std::string& folder) {
    return "this folder is in use by SCORELOOM or a scoreloom command: " +
           folder_display_name(folder);
}

}  // namespace scoreloom::platform
