// The disk of this machine: POSIX files in one directory, written safely through a temporary file.
// Its reading (posix_disk_read.cpp), its saving (posix_disk_save.cpp), its folder operations
// (posix_disk_folder.cpp) and what they share (posix_disk.cpp) are apart; only they include this.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"
#include "platform/file_calls.hpp"

namespace scoreloom::platform {

// The temporary name of a file being written: never a name the class scan or the CLASS*.DAT
// pattern can take for a class.
inline std::string temporary_name(const std::string& name) {
    return "~" + name + ".NEW";
}

class PosixDisk final : public Disk {
  public:
    PosixDisk(std::string base, Flushing flushing, FileCalls& calls)
        : base_(std::move(base)), flushing_(flushing), sys_(calls) {
        folder_ = base_.empty() ? "." : base_;
        if (!base_.empty() && base_.back() != '/') base_ += '/';
    }
    ~PosixDisk() override { drop(); }

    void probe(const std::string& name) override;
    bool present(const std::string& name) override;
    void open_read(const std::string& name) override;
    bool open_read_if_present(const std::string& name) override;
    std::string read_line() override;
    void create(const std::string& name, bool exclusive, int permissions) override;
    void write(std::string_view bytes) override;
    void close() override;
    void discard() override { drop(); }
    void rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& name) override;
    void remove_class_files() override { remove_class_files_except({}); }
    void remove_class_files_except(const std::vector<std::string>& kept) override;
    void remove_leftovers(std::span<const std::string_view> other_ends) override;
    int permissions(const std::string& name) override;
    std::string read_file(const std::string& name) override;
    void flush_folder() override;
    std::vector<std::string> list_folder(const std::string& folder) override;
    void make_folder(const std::string& name) override;
    std::uint64_t file_size(const std::string& name) override;
    std::string read_part(const std::string& name, std::uint64_t offset,
                          std::size_t length) override;
    void write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                  int permissions) override;

  private:
    static constexpr std::size_t kLongestLine = 4096;
    static constexpr int kPermissionBits = 0777;  // read, write, execute of owner, group, others

    int open_regular(const std::string& name, DiskOp op);
    int try_open_regular(const std::string& name, int& err);
    std::string path(const std::string& name) const { return base_ + name; }
    void give_bits(int fd, int bits);

    [[noreturn]] void fail(int err, DiskOp op, const std::string& name) {
        throw DiskFailure(failure_code_of(err), op, name);
    }
    [[noreturn]] void failed_write(int err, DiskOp op);
    int peek();
    std::string take_line();
    void close_read();
    void close_any();
    void drop();

    // A folder whose file system cannot flush folders (EINVAL), or that the program may use but
    // not open for reading, has nothing more to do; any other failure is one of the operation.
    void sync_folder(DiskOp op, const std::string& name) {
        if (flushing_ == Flushing::kAll) flush_folder_now(op, name);
    }
    void flush_folder_now(DiskOp op, const std::string& name, const std::string& folder = {});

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

}  // namespace scoreloom::platform
