// One program per folder: an exclusive advisory lock on the open folder, held for the whole run.
#pragma once

#include <string>

namespace scoreloom::platform {

// The lock is an flock on a descriptor of the folder itself: it needs no file in the folder, works
// on a read-only folder, and the system releases it when the process ends, however it ends. The
// descriptor is closed on exec, so no program started from this one keeps the folder locked.
class FolderLock {
  public:
    enum class State {
        kHeld,         // this process holds the folder
        kTaken,        // another process holds it: this one must not work in the folder
        kUnavailable,  // the folder cannot be opened or its file system cannot lock
    };

    // Tries once, without waiting.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    bool taken() const { return state_ == State::kTaken; }

  private:
    int fd_ = -1;
    State state_ = State::kUnavailable;
};

// The folder as one printable line: its absolute path, with control characters shown as ?.
std::string folder_display_name(const std::string& folder);

// "this folder is in use by SCORELOOM or a scoreloom command: " and the folder: the lock is held
// by the program or by a command that changes the folder (an import), and whoever asks cannot
// tell which.
std::string folder_taken_message(const std::string& folder);

}  // namespace scoreloom::platform
