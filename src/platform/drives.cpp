// The drives: folders that stand in for the disks in drives A, B and C.
#include "platform/drives.hpp"

#include <sys/stat.h>

#include "platform/file_calls.hpp"

namespace scoreloom::platform {

int drive_index(char letter) {
    switch (letter) {
        case 'A':
        case 'a':
            return 0;
        case 'B':
        case 'b':
            return 1;
        case 'C':
        case 'c':
            return 2;
        default:
            return -1;
    }
}

namespace {

// Both paths name one existing folder, looked at through the calls given.
bool same_folder(FileCalls& calls, const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {};
    struct stat sb {};
    if (calls.stat(a, sa) != 0 || calls.stat(b, sb) != 0) return false;
    return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool same_folder(const std::string& a, const std::string& b) {
    return same_folder(system_file_calls(), a, b);
}

namespace {

class DriveDisk final : public Disk {
    // Runs the operation on the folder's disk once the folder has been looked at. A failure
    // makes the folder looked at again at once: a drive whose folder has gone is not ready,
    // whatever the operation itself made of it.
    template <class Op>
    auto on_disk(DiskOp op, const std::string& name, Op&& act) {
        if (!looked_) {
            look(op, name);
            looked_ = true;
        }
        try {
            return act(*files_);
        } catch (const DiskFailure&) {
            looked_ = false;
            look(op, name);
            throw;
        }
    }

    // The drive holds a disk (its folder is there) that is not the working folder; a file left
    // open on a drive that has gone away is dropped.
    void look(DiskOp op, const std::string& name) {
        struct stat st {};
        if (!files_ || calls_.stat(folder_, st) != 0 || !S_ISDIR(st.st_mode)) {
            if (files_) files_->discard();
            throw DiskFailure(code::kDriveNotReady, op, name);
        }
        struct stat work {};
        if (!working_.empty() && calls_.stat(working_, work) == 0 && st.st_dev == work.st_dev &&
            st.st_ino == work.st_ino) {
            files_->discard();
            throw DiskFailure(code::kAccessError, op, name);
        }
    }

  public:
    DriveDisk(std::string folder, std::string working_folder, bool durable, FileCalls& calls)
        : folder_(std::move(folder)), working_(std::move(working_folder)), calls_(calls) {
        if (!folder_.empty()) {
            files_ =
                make_posix_disk(folder_, durable ? Flushing::kFiles : Flushing::kNothing, calls_);
        }
    }

    void probe(const std::string& name) override {
        on_disk(DiskOp::kProbe, name, [&](Disk& d) { d.probe(name); });
    }
    void open_read(const std::string& name) override {
        on_disk(DiskOp::kOpenRead, name, [&](Disk& d) { d.open_read(name); });
    }
    std::string read_line() override {
        return on_disk(DiskOp::kReadLine, "", [&](Disk& d) { return d.read_line(); });
    }
    void create(const std::string& name, bool exclusive, int permissions) override {
        on_disk(DiskOp::kCreate, name, [&](Disk& d) { d.create(name, exclusive, permissions); });
    }
    void write(std::string_view bytes) override {
        on_disk(DiskOp::kWrite, "", [&](Disk& d) { d.write(bytes); });
    }
    void close() override {
        on_disk(DiskOp::kClose, "", [&](Disk& d) { d.close(); });
    }
    void discard() override {
        if (files_) files_->discard();
    }
    void rename(const std::string& from, const std::string& to) override {
        on_disk(DiskOp::kRename, from, [&](Disk& d) { d.rename(from, to); });
    }
    void remove(const std::string& name) override {
        on_disk(DiskOp::kRemove, name, [&](Disk& d) { d.remove(name); });
    }
    // No partial backup is left, even after a power cut: the folder is flushed after them.
    void remove_class_files() override {
        on_disk(DiskOp::kRemoveClassFiles, folder_, [&](Disk& d) {
            d.remove_class_files();
            d.flush_folder();
        });
    }
    void remove_class_files_except(const std::vector<std::string>& kept) override {
        on_disk(DiskOp::kRemoveClassFiles, folder_,
                [&](Disk& d) { d.remove_class_files_except(kept); });
    }
    std::string read_file(const std::string& name) override {
        return on_disk(DiskOp::kReadFile, name, [&](Disk& d) { return d.read_file(name); });
    }
    // A drive that is not ready has no file to look at.
    int permissions(const std::string& name) override {
        try {
            return on_disk(DiskOp::kProbe, name, [&](Disk& d) { return d.permissions(name); });
        } catch (const DiskFailure&) {
            return kPermissionsOfReplaced;
        }
    }
    // Leftovers on a drive are only ever a backup's own temporary copies; a drive that is not
    // ready has none to remove.
    void remove_leftovers(std::span<const std::string_view> other_ends) override {
        try {
            on_disk(DiskOp::kRemove, "", [&](Disk& d) { d.remove_leftovers(other_ends); });
        } catch (const DiskFailure&) {
        }
    }
    void flush_folder() override {
        on_disk(DiskOp::kClose, "", [](Disk& d) { d.flush_folder(); });
    }
    void look_again() override { looked_ = false; }

  private:
    std::string folder_;
    std::string working_;
    FileCalls& calls_;
    std::unique_ptr<Disk> files_;
    bool looked_ = false;
};

}  // namespace

std::unique_ptr<Disk> make_drive_disk(std::string folder, std::string working_folder,
                                      bool durable) {
    return make_drive_disk(std::move(folder), std::move(working_folder), durable,
                           system_file_calls());
}

std::unique_ptr<Disk> make_drive_disk(std::string folder, std::string working_folder, bool durable,
                                      FileCalls& calls) {
    return std::make_unique<DriveDisk>(std::move(folder), std::move(working_folder), durable,
                                       calls);
}

Disk& Drives::disk(char letter) const {
    static const std::unique_ptr<Disk> no_disk = make_drive_disk("", "", false);
    const int i = drive_index(letter);
    if (i < 0 || disks[static_cast<std::size_t>(i)] == nullptr) return *no_disk;
    return *disks[static_cast<std::size_t>(i)];
}

bool Drives::is_working_folder(char letter) const {
    const int i = drive_index(letter);
    return i >= 0 && same_folder(folders[static_cast<std::size_t>(i)], working_folder);
}

namespace {

// Leaves no file under the name on the destination: a missing copy is found missing, never
// taken for the copy that could not be made. Always false.
bool drop_copy(Disk& to, const std::string& name) {
    try {
        to.remove(name);
    } catch (const DiskFailure&) {
        // Nothing there, or a drive that has gone away: either way no copy.
    }
    return false;
}

// copy_file, answering the code of the failure that stopped the copy (13 for a copy that reads
// back otherwise), or 0 when the copy is in place.
int copied(Disk& from, Disk& to, const std::string& name, const std::string& as) {
    std::string bytes;
    try {
        bytes = from.read_file(name);
    } catch (const DiskFailure& f) {
        drop_copy(to, as);
        return f.code;
    }
    int failure = code::kUnreadableData;
    try {
        // The copy is as private as the class file it copies.
        to.create(as, false, from.permissions(name));
        to.write(bytes);
        to.close();
        if (to.read_file(as) == bytes) return 0;
    } catch (const DiskFailure& f) {
        to.discard();
        failure = f.code;
    }
    drop_copy(to, as);
    return failure;
}

// A drive without room for the new copies beside the older ones: the staged copies go, and each
// file is copied over its older copy in turn, which needs room for one more file only. A copy
// that cannot be made is missing and those after it are not made.
bool back_up_in_place(Disk& from, Disk& to, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        drop_copy(to, staged_copy_name(name));
    for (const std::string& name : names) {
        if (copied(from, to, name, name) != 0) return false;
    }
    return true;
}

// A backup is exactly the files it copied: no class of an older backup comes back with it. A
// file that will not go stays, as it would have before.
void remove_other_copies(Disk& to, const std::vector<std::string>& names) {
    try {
        to.remove_class_files_except(names);
    } catch (const DiskFailure&) {
    }
}

}  // namespace

bool copy_file(Disk& from, Disk& to, const std::string& name) {
    return copied(from, to, name, name) == 0;
}

bool copy_file(Disk& from, Disk& to, const std::string& name, const std::string& as) {
    return copied(from, to, name, as) == 0;
}

std::string staged_copy_name(const std::string& name) {
    return "~" + name + ".NEW";
}

bool back_up_files(Disk& from, Disk& to, const std::vector<std::string>& names) {
    to.remove_leftovers({});
    const std::size_t count = names.size();
    std::size_t staged = 0;
    int stopped = 0;
    while (staged < count &&
           (stopped = copied(from, to, names[staged], staged_copy_name(names[staged]))) == 0)
        ++staged;
    if (stopped == code::kDiskFull) {
        if (!back_up_in_place(from, to, names)) return false;
        remove_other_copies(to, names);
        return true;
    }
    // Each copy takes its name only once every copy is there.
    std::size_t placed = 0;
    if (staged == count) {
        for (; placed < count; ++placed) {
            try {
                to.rename(staged_copy_name(names[placed]), names[placed]);
            } catch (const DiskFailure&) {
                break;
            }
        }
    }
    if (placed < count) {
        // The copy that could not be made or put in place is missing, not its older copy; those
        // after it are not put in place.
        const std::size_t missing = staged < count ? staged : placed;
        for (std::size_t i = placed; i < staged; ++i)
            drop_copy(to, staged_copy_name(names[i]));
        drop_copy(to, names[missing]);
        return false;
    }
    remove_other_copies(to, names);
    return true;
}

}  // namespace scoreloom::platform
