// The drives: folders that stand in for the disks in drives A, B and C.
#include "platform/drives.hpp"

#include <sys/stat.h>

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

bool same_folder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

class DriveDisk final : public Disk {
  public:
    DriveDisk(std::string folder, std::string working_folder, bool durable)
        : folder_(std::move(folder)), working_(std::move(working_folder)) {
        if (!folder_.empty()) files_ = make_posix_disk(folder_, durable);
    }

    void probe(const std::string& name) override { ready(DiskOp::kProbe, name).probe(name); }
    void open_read(const std::string& name) override {
        ready(DiskOp::kOpenRead, name).open_read(name);
    }
    std::string read_line() override { return ready(DiskOp::kReadLine, "").read_line(); }
    void create(const std::string& name, bool exclusive, int permissions) override {
        ready(DiskOp::kCreate, name).create(name, exclusive, permissions);
    }
    void write(std::string_view bytes) override { ready(DiskOp::kWrite, "").write(bytes); }
    void close() override { ready(DiskOp::kClose, "").close(); }
    void discard() override {
        if (files_) files_->discard();
    }
    void rename(const std::string& from, const std::string& to) override {
        ready(DiskOp::kRename, from).rename(from, to);
    }
    void remove(const std::string& name) override { ready(DiskOp::kRemove, name).remove(name); }
    void remove_class_files() override {
        ready(DiskOp::kRemoveClassFiles, folder_).remove_class_files();
    }
    std::string read_file(const std::string& name) override {
        return ready(DiskOp::kReadFile, name).read_file(name);
    }
    // A drive that is not ready has no file to look at.
    int permissions(const std::string& name) override {
        struct stat st {};
        if (!files_ || ::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            same_folder(folder_, working_)) {
            return kPermissionsOfReplaced;
        }
        return files_->permissions(name);
    }
    // Leftovers on a drive are only ever the backup's own temporary copies; a drive that is not
    // ready has none to remove.
    void remove_leftovers(std::span<const std::string_view> other_ends) override {
        struct stat st {};
        if (files_ && ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            !same_folder(folder_, working_)) {
            files_->remove_leftovers(other_ends);
        }
    }

  private:
    // The folder's disk, when the drive holds one; a file left open on a drive that has gone
    // away is dropped.
    Disk& ready(DiskOp op, const std::string& name) {
        struct stat st {};
        if (!files_ || ::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            if (files_) files_->discard();
            throw DiskFailure(code::kDriveNotReady, op, name);
        }
        if (same_folder(folder_, working_)) {
            files_->discard();
            throw DiskFailure(code::kAccessError, op, name);
        }
        return *files_;
    }

    std::string folder_;
    std::string working_;
    std::unique_ptr<Disk> files_;
};

}  // namespace

std::unique_ptr<Disk> make_drive_disk(std::string folder, std::string working_folder,
                                      bool durable) {
    return std::make_unique<DriveDisk>(std::move(folder), std::move(working_folder), durable);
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

}  // namespace

bool copy_file(Disk& from, Disk& to, const std::string& name) {
    std::string bytes;
    try {
        bytes = from.read_file(name);
    } catch (const DiskFailure&) {
        return drop_copy(to, name);
    }
    try {
        // The copy is as private as the class file it copies.
        to.create(name, false, from.permissions(name));
        to.write(bytes);
        to.close();
        if (to.read_file(name) == bytes) return true;
    } catch (const DiskFailure&) {
        to.discard();
    }
    return drop_copy(to, name);
}

}  // namespace scoreloom::platform
