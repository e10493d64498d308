// A disk that fails on purpose: the stand-in for full, write-protected and failing drives in tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/disk.hpp"

namespace scoreloom::platform {

class FaultyDisk final : public Disk {
  public:
    explicit FaultyDisk(Disk& inner) : inner_(inner) {}

    // The n-th operation of the kind (counted from 1, on files with that name when a name is
    // given) fails with the code; with n = 0 every such operation fails.
    void fail(DiskOp op, int nth, int failure_code, std::string name = {});
    // The disk holds only this many more bytes; a write past them fails with 61.
    void set_space_left(long bytes) { space_left_ = bytes; }
    // Every create, write, rename and delete fails with the code (70: write-protected).
    void refuse_writes(int failure_code = code::kPermissionDenied) { refuse_code_ = failure_code; }
    // What is written to the file of this name reaches the disk with its first byte changed,
    // without any failure: a disk that keeps something else than it was given.
    void garble_writes(std::string name) { garbled_ = std::move(name); }
    // Takes the faults away again.
    void heal();

    int count(DiskOp op) const { return counts_[static_cast<int>(op)]; }

    void probe(const std::string& name) override;
    void open_read(const std::string& name) override;
    std::string read_line() override;
    void create(const std::string& name, bool exclusive) override;
    void write(std::string_view bytes) override;
    void close() override;
    void discard() override { inner_.discard(); }
    void rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& name) override;
    void remove_class_files() override;
    std::string read_file(const std::string& name) override;

  private:
    struct Rule {
        DiskOp op;
        int nth;
        int code;
        std::string name;
        int seen = 0;
    };
    // Counts the operation and throws when a rule says it fails.
    void check(DiskOp op, const std::string& name);
    void check_writable(DiskOp op, const std::string& name);

    Disk& inner_;
    std::vector<Rule> rules_;
    std::array<int, kDiskOpCount> counts_{};
    long space_left_ = -1;
    int refuse_code_ = 0;
    std::string open_name_;
    std::string garbled_;
    bool garble_next_ = false;
};

}  // namespace scoreloom::platform
