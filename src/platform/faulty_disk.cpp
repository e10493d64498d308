// Fault injection in front of a real disk.
#include "platform/faulty_disk.hpp"

namespace scoreloom::platform {

// Calls are counted and tested against the injected rules; create, write, rename and the removals
// must also pass a blanket refusal before inner_ sees them. Rules stay until heal, and writes can
// also run out of space or be garbled. open_name_ carries the name from open_read or create to the
// later calls that take none.
void FaultyDisk::fail(DiskOp op, int nth, int failure_code, std::string name) {
    rules_.push_back(Rule{op, nth, failure_code, std::move(name)});
}

void FaultyDisk::heal() {
    rules_.clear();
    space_left_ = -1;
    refuse_code_ = 0;
    garbled_.clear();
}

// A rule counts only calls it matches; nth 0 fails each of them. With nth 2 the first passes, the
// second throws and the third passes. The throw ends the loop, so later rules do not count that
// call.
void FaultyDisk::check(DiskOp op, const std::string& name) {
    ++counts_[static_cast<int>(op)];
    for (Rule& r : rules_) {
        if (r.op != op || (!r.name.empty() && r.name != name)) continue;
        ++r.seen;
        if (r.nth == 0 || r.seen == r.nth) {
            bool writing = op == DiskOp::kWrite || op == DiskOp::kClose;
            if (writing) inner_.discard();
            throw DiskFailure(r.code, op, name);
        }
    }
}

void FaultyDisk::check_writable(DiskOp op, const std::string& name) {
    if (refuse_code_ != 0) {
        if (op == DiskOp::kWrite || op == DiskOp::kClose) inner_.discard();
        throw DiskFailure(refuse_code_, op, name);
    }
}

void FaultyDisk::probe(const std::string& name) {
    check(DiskOp::kProbe, name);
    inner_.probe(name);
}

void FaultyDisk::open_read(const std::string& name) {
    check(DiskOp::kOpenRead, name);
    inner_.open_read(name);
    open_name_ = name;
}

std::string FaultyDisk::read_line() {
    check(DiskOp::kReadLine, open_name_);
    return inner_.read_line();
}

void FaultyDisk::create(const std::string& name, bool exclusive) {
    check(DiskOp::kCreate, name);
    check_writable(DiskOp::kCreate, name);
    inner_.create(name, exclusive);
    open_name_ = name;
    garble_next_ = !garbled_.empty() && name == garbled_;
}

void FaultyDisk::write(std::string_view bytes) {
    check(DiskOp::kWrite, open_name_);
    check_writable(DiskOp::kWrite, open_name_);
    if (space_left_ >= 0) {
        // With 10 bytes left, a write of 6 leaves 4; another of 6 passes on 4 bytes and fails with
        // 61.
        if (static_cast<long>(bytes.size()) > space_left_) {
            // What fitted is written, then the disk is full.
            inner_.write(bytes.substr(0, static_cast<std::size_t>(space_left_)));
            space_left_ = 0;
            inner_.discard();
            throw DiskFailure(code::kDiskFull, DiskOp::kWrite, open_name_);
        }
        space_left_ -= static_cast<long>(bytes.size());
    }
    if (garble_next_ && !bytes.empty()) {
        garble_next_ = false;
        std::string changed(bytes);
        // One flipped bit keeps the length ('A', 0x41, becomes 'a', 0x61), so comparing sizes
        // would not find it.
        changed[0] = static_cast<char>(changed[0] ^ 0x20);
        inner_.write(changed);
        return;
    }
    inner_.write(bytes);
}

void FaultyDisk::close() {
    check(DiskOp::kClose, open_name_);
    inner_.close();
}

void FaultyDisk::rename(const std::string& from, const std::string& to) {
    // Rules are matched against the old name; one given the new name does not fire.
    check(DiskOp::kRename, from);
    check_writable(DiskOp::kRename, from);
    inner_.rename(from, to);
}

void FaultyDisk::remove(const std::string& name) {
    check(DiskOp::kRemove, name);
    check_writable(DiskOp::kRemove, name);
    inner_.remove(name);
}

void FaultyDisk::remove_class_files() {
    // With no file name to match, only rules with an empty name apply.
    check(DiskOp::kRemoveClassFiles, "");
    check_writable(DiskOp::kRemoveClassFiles, "");
    inner_.remove_class_files();
}

std::string FaultyDisk::read_file(const std::string& name) {
    check(DiskOp::kReadFile, name);
    return inner_.read_file(name);
}

}  // namespace scoreloom::platform
