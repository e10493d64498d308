// A disk that fails on purpose: the stand-in for full, write-protected and failing drives in tests.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/disk.hpp"
#include "platform/file_calls.hpp"

namespace scoreloom::testing {

class FaultyDisk final : public platform::Disk {
  public:
    explicit FaultyDisk(platform::Disk& inner) : inner_(inner) {}

    // The n-th operation of the kind (counted from 1, on files with that name when a name is
    // given) fails with the code; with n = 0 every such operation fails.
    void fail(platform::DiskOp op, int nth, int failure_code, std::string name = {});
    // The disk holds only this many more bytes; a write past them fails with 61. As on a real
    // disk, a file that goes gives its bytes back: one removed, one replaced by a rename or by a
    // file written in its place, and a file being written that is dropped (what the class-file
    // deletions remove is not counted back).
    void set_space_left(long bytes) { space_left_ = bytes; }
    // Every create, write, rename and delete fails with the code (70: write-protected).
    void refuse_writes(int failure_code = platform::code::kPermissionDenied) {
        refuse_code_ = failure_code;
    }
    // What is written to the file of this name reaches the disk with its first byte changed,
    // without any failure: a disk that keeps something else than it was given.
    void garble_writes(std::string name) { garbled_ = std::move(name); }
    // Takes the faults away again.
    void heal();

    int count(platform::DiskOp op) const { return counts_[static_cast<int>(op)]; }

    void probe(const std::string& name) override;
    // A probe as far as the faults go (counted and failed as probe is); the inner disk's answer.
    bool present(const std::string& name) override;
    void open_read(const std::string& name) override;
    // Counted and failed as present, then as open_read; the inner disk's own answer.
    bool open_read_if_present(const std::string& name) override;
    std::string read_line() override;
    void create(const std::string& name, bool exclusive = false,
                int permissions = platform::kPermissionsOfReplaced) override;
    void write(std::string_view bytes) override;
    void close() override;
    void discard() override { drop_written(); }
    void rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& name) override;
    void remove_class_files() override;
    // Counted and failed as remove_class_files.
    void remove_class_files_except(const std::vector<std::string>& kept) override;
    void remove_leftovers(std::span<const std::string_view> other_ends) override {
        inner_.remove_leftovers(other_ends);
    }
    std::string read_file(const std::string& name) override;
    void flush_folder() override { inner_.flush_folder(); }
    void look_again() override { inner_.look_again(); }
    int permissions(const std::string& name) override { return inner_.permissions(name); }
    // Counted and failed as probe (the listing and the size), create (the folder), read_line
    // (the part read) and write (the bytes written at an offset, against the space left).
    std::vector<std::string> list_folder(const std::string& folder) override;
    void make_folder(const std::string& name) override;
    std::uint64_t file_size(const std::string& name) override;
    std::string read_part(const std::string& name, std::uint64_t offset,
                          std::size_t length) override;
    void write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                  int permissions = platform::kPermissionsOfReplaced) override;

  private:
    struct Rule {
        platform::DiskOp op;
        int nth;
        int code;
        std::string name;
        int seen = 0;
    };
    // Counts the operation and throws when a rule says it fails.
    void check(platform::DiskOp op, const std::string& name);
    void check_writable(platform::DiskOp op, const std::string& name);
    // The inner disk drops the file being written, and its bytes are free again.
    void drop_written();
    // The bytes a file of the name holds now (0 for none), when the space is counted.
    long held(const std::string& name);

    platform::Disk& inner_;
    std::vector<Rule> rules_;
    std::array<int, platform::kDiskOpCount> counts_{};
    long space_left_ = -1;
    long written_ = 0;   // of the file being written
    long replaced_ = 0;  // held by the file it replaces when closed
    int refuse_code_ = 0;
    std::string open_name_;
    std::string garbled_;
    bool garble_next_ = false;
};

// The file calls of this machine with faults on purpose, below the disk: a read that stops
// part-way through a line, a disk that fills at any byte, a flush of a file or of the folder
// that fails. It records, in order, every call that creates, writes, flushes, names or deletes a
// file, so that a test sees what a save did and in which order, and counts every call it makes.
class FaultyCalls final : public platform::FileCalls {
  public:
    enum class Call : std::uint8_t {
        kOpen,
        kRead,
        kWrite,
        kFsync,
        kClose,
        kRename,
        kLink,
        kUnlink,
        kChmod,
        kFstat,
        kStat,
        kLstat,
        kList,
        kMkdir,
        kTruncate,
        kSeek,
    };

    // Flushes are recorded but only made when really_sync is set: tests need the order, not the
    // wait.
    explicit FaultyCalls(platform::FileCalls& inner = platform::system_file_calls(),
                         bool really_sync = false)
        : inner_(inner), really_sync_(really_sync) {}

    // The n-th call of the kind (counted from 1, on the file of that name when a name is given;
    // the folder itself is ".") fails with the system error; with n = 0 every such call fails.
    void fail(Call call, int nth, int system_error, std::string name = {});
    // Reading the file stops once offset bytes of it have been read; the read after that fails,
    // once, with the system error.
    void fail_read_at(std::string name, long offset, int system_error);
    // The disk holds only this many more bytes: a write past them writes what fits, the next
    // one fails with ENOSPC.
    void set_space_left(long bytes) { space_left_ = bytes; }
    // Just before the next call of the kind on the file of that name, runs the action once: a
    // second program at work in the folder at that very moment.
    void before(Call call, std::string name, std::function<void()> action);
    // Takes the faults away again (the record stays).
    void heal();

    // "create N", "write N" (one for a run of writes), "fsync N", "truncate N", "close N" (of a
    // file written), "rename A B", "link A B", "unlink N", "mkdir N"; a folder is ".".
    const std::vector<std::string>& journal() const { return journal_; }
    void clear_journal() { journal_.clear(); }

    // How many calls of the kind were made (on the file or folder of that name, the last part of
    // its path, when a name is given; "." is the folder a disk flushes), failed ones included.
    int count(Call call, const std::string& name = {}) const;

    // Just before the call that would make the journal's entry for the occurrence-th time
    // (counted from 1, as the journal counts: a run of writes is one), the action runs: a test
    // ends the process there, as a crash or a kill would.
    void before_entry(std::string entry, int occurrence, std::function<void()> action);

    int open(const std::string& path, int flags, mode_t mode) override;
    ssize_t read(int fd, char* buffer, std::size_t size) override;
    ssize_t write(int fd, const char* bytes, std::size_t size) override;
    int fsync(int fd) override;
    int ftruncate(int fd, off_t length) override;
    int close(int fd) override;
    int fstat(int fd, struct stat& st) override;
    int fchmod(int fd, mode_t mode) override;
    int stat(const std::string& path, struct stat& st) override;
    int lstat(const std::string& path, struct stat& st) override;
    int rename(const std::string& from, const std::string& to) override;
    int link(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int list(const std::string& folder, std::vector<std::string>& names) override;
    int mkdir(const std::string& path, mode_t mode) override;
    off_t lseek(int fd, off_t offset, int whence) override;

  private:
    struct Rule {
        Call call;
        int nth;
        int error;
        std::string name;
        int seen = 0;
    };
    struct Action {
        Call call;
        std::string name;
        std::function<void()> run;
    };
    struct ReadStop {
        std::string name;
        long offset;
        int error;
        bool done = false;
    };
    struct Open {
        std::string name;
        long offset = 0;
        bool writing = false;
    };
    struct Stop {
        std::string entry;
        int occurrence;
        std::function<void()> action;
        int seen = 0;
    };
    // Counts the call, and is true (errno set) when a rule fails it.
    bool fails(Call call, const std::string& name);
    void act_before(Call call, const std::string& name);
    // Runs the action of a stop before the call that makes this entry.
    void about_to_note(const std::string& entry);
    void note(const std::string& entry);
    std::string name_of(int fd) const;

    platform::FileCalls& inner_;
    bool really_sync_;
    std::vector<Rule> rules_;
    std::vector<Action> actions_;
    std::vector<Stop> stops_;
    std::map<std::pair<Call, std::string>, int> counts_;
    std::vector<ReadStop> read_stops_;
    std::map<int, Open> open_;
    long space_left_ = -1;
    std::vector<std::string> journal_;
};

}  // namespace scoreloom::testing
