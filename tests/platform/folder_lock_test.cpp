// The folder lock: one holder at a time, in this process or another, released when the holder
// ends, on a read-only folder too, with nothing left in the folder and nothing handed to a program
// started by the holder.
#include "platform/folder_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/harness.hpp"

namespace scoreloom::platform {
namespace {

namespace fs = std::filesystem;
using State = FolderLock::State;

// A temporary folder, removed at the end.
struct TempFolder {
    fs::path path = testing::make_temp_dir();
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
};

// Runs a lock attempt in a child process; its state as the exit status.
int state_in_child(const fs::path& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const FolderLock lock(dir.string());
        ::_exit(static_cast<int>(lock.state()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FolderLock, OneHolderAtATime) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    {
        const FolderLock first(dir.string());
        ASSERT_EQ(first.state(), State::kHeld);
        // Another lock on the folder, here or in another process, is refused while it is held.
        const FolderLock second(dir.string());
        EXPECT_EQ(second.state(), State::kTaken);
        EXPECT_TRUE(second.taken());
        EXPECT_EQ(state_in_child(dir), static_cast<int>(State::kTaken));
        // Another folder is free.
        const TempFolder other;
        EXPECT_EQ(FolderLock(other.path.string()).state(), State::kHeld);
    }
    // Released with its holder.
    EXPECT_EQ(state_in_child(dir), static_cast<int>(State::kHeld));
    EXPECT_EQ(FolderLock(dir.string()).state(), State::kHeld);
}

TEST(FolderLock, ReleasedWhenTheHoldingProcessEnds) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const FolderLock lock(dir.string());
        const char byte = lock.state() == State::kHeld ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();  // killed by the parent: no destructor runs
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(FolderLock(dir.string()).taken());
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(FolderLock(dir.string()).state(), State::kHeld);
}

TEST(FolderLock, AProgramStartedByTheHolderDoesNotKeepIt) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    auto lock = std::make_unique<FolderLock>(dir.string());
    ASSERT_EQ(lock->state(), State::kHeld);
    // The pipe's end closes on exec: reading end of file says the child runs the new program.
    int exec_done[2];
    ASSERT_EQ(::pipe2(exec_done, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(exec_done[1]);
    char byte = 0;
    EXPECT_EQ(::read(exec_done[0], &byte, 1), 0);
    ::close(exec_done[0]);
    lock.reset();
    EXPECT_EQ(FolderLock(dir.string()).state(), State::kHeld);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(FolderLock, ReadOnlyFolderAndNothingLeftInIt) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        const FolderLock lock(dir.string());
        EXPECT_EQ(lock.state(), State::kHeld);
        EXPECT_TRUE(FolderLock(dir.string()).taken());
        EXPECT_TRUE(fs::is_empty(dir));
    }
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(FolderLock, AFolderThatIsNotThereCannotBeLocked) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    const FolderLock lock((dir / "missing").string());
    EXPECT_EQ(lock.state(), State::kUnavailable);
    EXPECT_FALSE(lock.taken());
}

TEST(FolderLock, TheMessageNamesTheFolderOnOneLine) {
    const TempFolder folder;
    const fs::path& dir = folder.path;
    fs::create_directory(dir / "a\nb\x1b");
    EXPECT_EQ(folder_taken_message((dir / "a\nb\x1b").string()),
              "this folder is in use by SCORELOOM or a scoreloom command: " +
                  fs::canonical(dir).string() + "/a?b?");
    EXPECT_EQ(folder_display_name("."), fs::current_path().string());
}

}  // namespace
}  // namespace scoreloom::platform
