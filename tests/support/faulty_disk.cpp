// Fault injection in front of a real disk.
#include "support/faulty_disk.hpp"

#include <fcntl.h>

#include <cerrno>

namespace scoreloom::testing {

// A rule with nth 0 fails every matching call it sees; otherwise only the nth match since the rule
// was added fails. An empty name matches any file. Rules stay in place after firing, until heal().
void FaultyDisk::fail(platform::DiskOp op, int nth, int failure_code, std::string name) {
    rules_.push_back(Rule{op, nth, failure_code, std::move(name)});
}

// Lifts the space limit too, as -1 means unlimited. counts_ is kept, so the totals still cover the
// operations from before.
void FaultyDisk::heal() {
    rules_.clear();
    space_left_ = -1;
    refuse_code_ = 0;
    garbled_.clear();
}

// Counts the operation before looking at the rules, so a failed one counts too. The first rule
// that fires throws, and the rules after it do not see that call: with rules for nth 1 and nth 2
// on the same operation, the first fires on call 1 and the second on call 3.
void FaultyDisk::check(platform::DiskOp op, const std::string& name) {
    ++counts_[static_cast<int>(op)];
    for (Rule& r : rules_) {
        if (r.op != op || (!r.name.empty() && r.name != name)) continue;
        ++r.seen;
        if (r.nth == 0 || r.seen == r.nth) {
            bool writing = op == platform::DiskOp::kWrite || op == platform::DiskOp::kClose;
            // A failed write or close loses the whole file under way, so its space must be given
            // back before the throw.
            if (writing) drop_written();
            throw platform::DiskFailure(r.code, op, name);
        }
    }
}

// Called after check(), so a matching rule's code wins over refuse_code_ and the refused operation
// is still counted. Operations that only read do not come here.
void FaultyDisk::check_writable(platform::DiskOp op, const std::string& name) {
    if (refuse_code_ != 0) {
        if (op == platform::DiskOp::kWrite || op == platform::DiskOp::kClose) drop_written();
        throw platform::DiskFailure(refuse_code_, op, name);
    }
}

// Gives back what the unfinished file had used: of 100 bytes with 30 written, 70 are left, and
// dropping makes it 100 again. Zeroing written_ keeps a second drop from crediting them twice.
void FaultyDisk::drop_written() {
    inner_.discard();
    if (space_left_ >= 0) space_left_ += written_;
    written_ = replaced_ = 0;
}

// The bytes that replacing or removing the file would free. It asks inner_ directly, so this extra
// read is neither counted nor failed by a rule, and it is skipped when space is unlimited.
long FaultyDisk::held(const std::string& name) {
    if (space_left_ < 0) return 0;
    try {
        // Read whole: a drive's disk tells no sizes.
        return static_cast<long>(inner_.read_file(name).size());
    } catch (const platform::DiskFailure&) {
        // A file that cannot be read, such as a missing one, frees nothing.
        return 0;
    }
}

void FaultyDisk::probe(const std::string& name) {
    check(platform::DiskOp::kProbe, name);
    inner_.probe(name);
}

bool FaultyDisk::present(const std::string& name) {
    try {
        check(platform::DiskOp::kProbe, name);
    } catch (const platform::DiskFailure& f) {
        // An injected "not found" becomes the plain answer false, as for a file that is really
        // absent; other codes go on to the caller.
        if (f.code == platform::code::kFileNotFound) return false;
        throw;
    }
    return inner_.present(name);
}

// Counts as a probe and, only if the file is present, as an open as well, which matters when
// choosing nth for a rule.
bool FaultyDisk::open_read_if_present(const std::string& name) {
    if (!present(name)) return false;
    check(platform::DiskOp::kOpenRead, name);
    if (!inner_.open_read_if_present(name)) return false;
    open_name_ = name;
    return true;
}

void FaultyDisk::open_read(const std::string& name) {
    check(platform::DiskOp::kOpenRead, name);
    inner_.open_read(name);
    open_name_ = name;
}

std::string FaultyDisk::read_line() {
    // Reading a line takes no name, so rules are matched against the name kept by the last
    // successful open or create.
    check(platform::DiskOp::kReadLine, open_name_);
    return inner_.read_line();
}

void FaultyDisk::create(const std::string& name, bool exclusive, int permissions) {
    check(platform::DiskOp::kCreate, name);
    check_writable(platform::DiskOp::kCreate, name);
    // Measured before the create, while the old contents can still be read. close() credits them,
    // so old and new both take space until then: with 10 bytes left, a 12-byte file does not fit
    // even if it replaces one of 8.
    const long replaced = held(name);
    inner_.create(name, exclusive, permissions);
    written_ = 0;
    replaced_ = replaced;
    open_name_ = name;
    garble_next_ = !garbled_.empty() && name == garbled_;
}

void FaultyDisk::write(std::string_view bytes) {
    check(platform::DiskOp::kWrite, open_name_);
    check_writable(platform::DiskOp::kWrite, open_name_);
    if (space_left_ >= 0) {
        // With 5 bytes left, a write of 8 passes on 5 and then drops the file, which returns those
        // 5 and whatever the file had used earlier. The space ends as it was before the file was
        // created.
        if (static_cast<long>(bytes.size()) > space_left_) {
            // What fitted is written, then the disk is full.
            inner_.write(bytes.substr(0, static_cast<std::size_t>(space_left_)));
            written_ += space_left_;
            space_left_ = 0;
            drop_written();
            throw platform::DiskFailure(platform::code::kDiskFull, platform::DiskOp::kWrite,
                                        open_name_);
        }
        space_left_ -= static_cast<long>(bytes.size());
        written_ += static_cast<long>(bytes.size());
    }
    // Only the first non-empty write after create() is changed. Flipping one bit of the first
    // byte, such as 'A' (0x41) to 'a' (0x61), keeps the length, so only the contents can give the
    // damage away.
    if (garble_next_ && !bytes.empty()) {
        garble_next_ = false;
        std::string changed(bytes);
        changed[0] = static_cast<char>(changed[0] ^ 0x20);
        inner_.write(changed);
        return;
    }
    inner_.write(bytes);
}

void FaultyDisk::close() {
    check(platform::DiskOp::kClose, open_name_);
    try {
        inner_.close();
    } catch (const platform::DiskFailure&) {
        if (space_left_ >= 0) space_left_ += written_;  // the disk dropped the file
        written_ = replaced_ = 0;
        throw;
    }
    // The replaced file's space comes free only now. With 100 bytes left, writing 60 over a file
    // of 40 leaves 40 while writing and 80 after the close.
    if (space_left_ >= 0) space_left_ += replaced_;
    written_ = replaced_ = 0;
}

// Rules match the old name, not the new one. The moved bytes take no new space; only a file
// already at the target is credited, so its size is read first and added once the rename has
// succeeded.
void FaultyDisk::rename(const std::string& from, const std::string& to) {
    check(platform::DiskOp::kRename, from);
    check_writable(platform::DiskOp::kRename, from);
    const long replaced = held(to);
    inner_.rename(from, to);
    if (space_left_ >= 0) space_left_ += replaced;
}

void FaultyDisk::remove(const std::string& name) {
    check(platform::DiskOp::kRemove, name);
    check_writable(platform::DiskOp::kRemove, name);
    const long freed = held(name);
    inner_.remove(name);
    if (space_left_ >= 0) space_left_ += freed;
}

void FaultyDisk::remove_class_files() {
    // The empty name means that only rules without a name can match here.
    check(platform::DiskOp::kRemoveClassFiles, "");
    check_writable(platform::DiskOp::kRemoveClassFiles, "");
    inner_.remove_class_files();
}

void FaultyDisk::remove_class_files_except(const std::vector<std::string>& kept) {
    check(platform::DiskOp::kRemoveClassFiles, "");
    check_writable(platform::DiskOp::kRemoveClassFiles, "");
    inner_.remove_class_files_except(kept);
}

std::string FaultyDisk::read_file(const std::string& name) {
    check(platform::DiskOp::kReadFile, name);
    return inner_.read_file(name);
}

std::vector<std::string> FaultyDisk::list_folder(const std::string& folder) {
    // Listing counts as a probe, so a nameless probe rule also counts calls of present() and
    // file_size().
    check(platform::DiskOp::kProbe, folder);
    return inner_.list_folder(folder);
}

void FaultyDisk::make_folder(const std::string& name) {
    // Shares its operation with create(), so a nameless rule counts files and folders together.
    check(platform::DiskOp::kCreate, name);
    check_writable(platform::DiskOp::kCreate, name);
    inner_.make_folder(name);
}

std::uint64_t FaultyDisk::file_size(const std::string& name) {
    check(platform::DiskOp::kProbe, name);
    return inner_.file_size(name);
}

std::string FaultyDisk::read_part(const std::string& name, std::uint64_t offset,
                                  std::size_t length) {
    // Counted together with read_line(), under the name given here and not the open file's.
    check(platform::DiskOp::kReadLine, name);
    return inner_.read_part(name, offset, length);
}

void FaultyDisk::write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                          int permissions) {
    check(platform::DiskOp::kWrite, name);
    check_writable(platform::DiskOp::kWrite, name);
    if (space_left_ >= 0) {
        // Unlike write(), nothing is passed on when the bytes do not fit: with 10 left, a write of
        // 12 stores none and sets the space to 0, where it stays until something is freed or
        // heal() is called.
        if (static_cast<long>(bytes.size()) > space_left_) {
            // Nothing of a write that does not fit stays: the disk's own write_at cuts it back.
            space_left_ = 0;
            throw platform::DiskFailure(platform::code::kDiskFull, platform::DiskOp::kWrite, name);
        }
        space_left_ -= static_cast<long>(bytes.size());
    }
    inner_.write_at(name, offset, bytes, permissions);
}

}  // namespace scoreloom::testing

namespace scoreloom::testing {

namespace {

// The last part of a path: "/tmp/a/b.dat" gives "b.dat", and a path without a slash is returned
// whole. Rules, actions and journal entries use these short names.
std::string leaf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// As FaultyDisk::fail, but the failure reaches the caller as -1 with system_error in errno, not as
// an exception.
void FaultyCalls::fail(Call call, int nth, int system_error, std::string name) {
    rules_.push_back(Rule{call, nth, system_error, std::move(name)});
}

// Fails one read, the one that starts exactly at this offset; read() shortens earlier reads so
// that they stop there.
void FaultyCalls::fail_read_at(std::string name, long offset, int system_error) {
    read_stops_.push_back(ReadStop{std::move(name), offset, system_error});
}

// The action runs once. The name must match exactly: an empty one is no wildcard here, unlike in
// fail().
void FaultyCalls::before(Call call, std::string name, std::function<void()> action) {
    actions_.push_back(Action{call, std::move(name), std::move(action)});
}

void FaultyCalls::act_before(Call call, const std::string& name) {
    for (auto a = actions_.begin(); a != actions_.end(); ++a) {
        if (a->call != call || a->name != name) continue;
        // Taken out of the list before it runs, so the action may itself make calls or register
        // further actions without running again or upsetting the loop. One call runs at most one
        // action; a second for the same call and name waits for the next.
        const std::function<void()> run = std::move(a->run);
        actions_.erase(a);
        run();
        return;
    }
}

int FaultyCalls::count(Call call, const std::string& name) const {
    int n = 0;
    for (const auto& [key, calls] : counts_) {
        if (key.first == call && (name.empty() || key.second == name)) n += calls;
    }
    return n;
}

// The entry is the journal's full text, such as "rename a b", and the action runs just before its
// given occurrence takes effect.
void FaultyCalls::before_entry(std::string entry, int occurrence, std::function<void()> action) {
    stops_.push_back(Stop{std::move(entry), occurrence, std::move(action)});
}

void FaultyCalls::about_to_note(const std::string& entry) {
    // A write right after a write of the same file is no new entry of the journal.
    if (entry.rfind("write ", 0) == 0 && !journal_.empty() && journal_.back() == entry) return;
    for (Stop& stop : stops_) {
        // The occurrence is counted before the real call, even if that call then fails. The action
        // must not add or clear stops, as this loop is still walking them.
        if (stop.entry == entry && ++stop.seen == stop.occurrence) stop.action();
    }
}

void FaultyCalls::heal() {
    rules_.clear();
    actions_.clear();
    stops_.clear();
    read_stops_.clear();
    space_left_ = -1;
}

// Counts the call, then sets errno and returns true when a rule fires; the caller turns that into
// -1. Rules after the one that fired do not count the call.
bool FaultyCalls::fails(Call call, const std::string& name) {
    ++counts_[{call, name}];
    for (Rule& r : rules_) {
        if (r.call != call || (!r.name.empty() && r.name != name)) continue;
        ++r.seen;
        if (r.nth == 0 || r.seen == r.nth) {
            errno = r.error;
            return true;
        }
    }
    return false;
}

void FaultyCalls::note(const std::string& entry) {
    // Joins a run of writes to one file into one entry, however many pieces it took. This test
    // must stay the same as in about_to_note(), or occurrences would no longer agree with the
    // journal.
    if (entry.rfind("write ", 0) == 0 && !journal_.empty() && journal_.back() == entry) return;
    journal_.push_back(entry);
}

// A descriptor not opened through this object has an empty name, which only nameless rules match.
std::string FaultyCalls::name_of(int fd) const {
    auto it = open_.find(fd);
    return it == open_.end() ? std::string() : it->second.name;
}

int FaultyCalls::open(const std::string& path, int flags, mode_t mode) {
    // A folder opened as a directory goes by ".", whatever its path, the name list() uses as well.
    const std::string name = (flags & O_DIRECTORY) != 0 ? "." : leaf(path);
    act_before(Call::kOpen, name);
    if (fails(Call::kOpen, name)) return -1;
    // Only files opened with O_CREAT have their create and close journalled.
    const bool writing = (flags & O_CREAT) != 0;
    if (writing) about_to_note("create " + name);
    const int fd = inner_.open(path, flags, mode);
    if (fd < 0) return fd;
    open_[fd] = Open{name, 0, writing};
    if (writing) note("create " + name);
    return fd;
}

ssize_t FaultyCalls::read(int fd, char* buffer, std::size_t size) {
    auto it = open_.find(fd);
    if (it == open_.end()) return inner_.read(fd, buffer, size);
    Open& file = it->second;
    act_before(Call::kRead, file.name);
    if (fails(Call::kRead, file.name)) return -1;
    for (ReadStop& stop : read_stops_) {
        if (stop.done || stop.name != file.name) continue;
        if (file.offset == stop.offset) {
            stop.done = true;
            errno = stop.error;
            return -1;
        }
        // Cuts a read that would cross the stop. With a stop at 100 and reads of 64, the first
        // covers 0 to 64, the second is cut to 36 bytes, and the third starts at 100 and fails;
        // the one after that goes through.
        if (file.offset < stop.offset && file.offset + static_cast<long>(size) > stop.offset) {
            size = static_cast<std::size_t>(stop.offset - file.offset);
        }
    }
    const ssize_t n = inner_.read(fd, buffer, size);
    if (n > 0) file.offset += n;
    return n;
}

ssize_t FaultyCalls::write(int fd, const char* bytes, std::size_t size) {
    const std::string name = name_of(fd);
    act_before(Call::kWrite, name);
    if (fails(Call::kWrite, name)) return -1;
    if (space_left_ >= 0) {
        if (space_left_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        // A short write, as a filling disk gives: with 10 bytes left, a write of 16 stores 10 and
        // returns 10, and the caller's next write gets ENOSPC.
        if (static_cast<long>(size) > space_left_) size = static_cast<std::size_t>(space_left_);
    }
    about_to_note("write " + name);
    const ssize_t n = inner_.write(fd, bytes, size);
    if (n > 0 && space_left_ >= 0) space_left_ -= n;
    if (n > 0) note("write " + name);
    return n;
}

int FaultyCalls::fsync(int fd) {
    const std::string name = name_of(fd);
    act_before(Call::kFsync, name);
    if (fails(Call::kFsync, name)) return -1;
    about_to_note("fsync " + name);
    note("fsync " + name);
    // The journal has the fsync whether or not the real one is made, so tests of the order of
    // calls can skip the slow part.
    return really_sync_ ? inner_.fsync(fd) : 0;
}

int FaultyCalls::ftruncate(int fd, off_t length) {
    const std::string name = name_of(fd);
    act_before(Call::kTruncate, name);
    if (fails(Call::kTruncate, name)) return -1;
    about_to_note("truncate " + name);
    const int result = inner_.ftruncate(fd, length);
    if (result == 0) note("truncate " + name);
    return result;
}

int FaultyCalls::close(int fd) {
    auto it = open_.find(fd);
    std::string name;
    bool writing = false;
    if (it != open_.end()) {
        name = it->second.name;
        writing = it->second.writing;
        // Forgotten before the real close, since the system may hand the same number to the next
        // open.
        open_.erase(it);
    }
    act_before(Call::kClose, name);
    if (writing) about_to_note("close " + name);
    const int result = inner_.close(fd);
    // The injected failure comes after the real close, so the descriptor is released even when the
    // caller is told -1. Such a close is not journalled.
    if (fails(Call::kClose, name)) return -1;
    if (writing) note("close " + name);
    return result;
}

int FaultyCalls::fchmod(int fd, mode_t mode) {
    const std::string name = name_of(fd);
    act_before(Call::kChmod, name);
    if (fails(Call::kChmod, name)) return -1;
    return inner_.fchmod(fd, mode);
}

// Rules and actions go by the old name alone, while the journal entry holds both. It is written
// only if the rename succeeded.
int FaultyCalls::rename(const std::string& from, const std::string& to) {
    act_before(Call::kRename, leaf(from));
    if (fails(Call::kRename, leaf(from))) return -1;
    about_to_note("rename " + leaf(from) + " " + leaf(to));
    const int result = inner_.rename(from, to);
    if (result == 0) note("rename " + leaf(from) + " " + leaf(to));
    return result;
}

int FaultyCalls::link(const std::string& from, const std::string& to) {
    act_before(Call::kLink, leaf(from));
    if (fails(Call::kLink, leaf(from))) return -1;
    about_to_note("link " + leaf(from) + " " + leaf(to));
    const int result = inner_.link(from, to);
    if (result == 0) note("link " + leaf(from) + " " + leaf(to));
    return result;
}

int FaultyCalls::unlink(const std::string& path) {
    act_before(Call::kUnlink, leaf(path));
    if (fails(Call::kUnlink, leaf(path))) return -1;
    about_to_note("unlink " + leaf(path));
    const int result = inner_.unlink(path);
    if (result == 0) note("unlink " + leaf(path));
    return result;
}

// This call, like stat, lstat, lseek and list, can be failed and counted, but runs no actions and
// leaves no journal entry.
int FaultyCalls::fstat(int fd, struct stat& st) {
    if (fails(Call::kFstat, name_of(fd))) return -1;
    return inner_.fstat(fd, st);
}

int FaultyCalls::stat(const std::string& path, struct stat& st) {
    if (fails(Call::kStat, leaf(path))) return -1;
    return inner_.stat(path, st);
}

int FaultyCalls::lstat(const std::string& path, struct stat& st) {
    if (fails(Call::kLstat, leaf(path))) return -1;
    return inner_.lstat(path, st);
}

int FaultyCalls::mkdir(const std::string& path, mode_t mode) {
    act_before(Call::kMkdir, leaf(path));
    if (fails(Call::kMkdir, leaf(path))) return -1;
    about_to_note("mkdir " + leaf(path));
    const int result = inner_.mkdir(path, mode);
    if (result == 0) note("mkdir " + leaf(path));
    return result;
}

off_t FaultyCalls::lseek(int fd, off_t offset, int whence) {
    const std::string name = name_of(fd);
    if (fails(Call::kSeek, name)) return -1;
    const off_t at = inner_.lseek(fd, offset, whence);
    auto it = open_.find(fd);
    // Keeps the absolute position that lseek returns, whatever whence was, so that the stops of
    // fail_read_at() still hold after a seek.
    if (at >= 0 && it != open_.end()) it->second.offset = at;
    return at;
}

int FaultyCalls::list(const std::string& folder, std::vector<std::string>& names) {
    if (fails(Call::kList, ".")) return -1;
    return inner_.list(folder, names);
}

}  // namespace scoreloom::testing
