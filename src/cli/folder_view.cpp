// The looking disk: names mapped to the files underneath, writes refused.
#include "cli/folder_view.hpp"

namespace scoreloom::cli {

namespace {

// Names pass through two tables in memory, moved_ for names given and gone_ for names given up,
// before a call reaches the disk underneath; creating, writing and deleting throw
// kPermissionDenied instead. actual() does that lookup, so a rename shows at once in the later
// calls that use it.
[[noreturn]] void refuse(platform::DiskOp op, const std::string& name) {
    throw platform::DiskFailure(platform::code::kPermissionDenied, op, name);
}

}  // namespace

void FolderView::probe(const std::string& name) {
    disk_.probe(actual(name, DiskOp::kProbe));
}

void FolderView::open_read(const std::string& name) {
    disk_.open_read(actual(name, DiskOp::kOpenRead));
}

void FolderView::rename(const std::string& from, const std::string& to) {
    // Resolved first so that renames chain: after A to B and B to C, C stands for file A.
    const std::string was = actual(from, DiskOp::kRename);
    // A failure thrown here leaves both tables unchanged.
    disk_.probe(was);
    moved_[to] = was;
    moved_.erase(from);
    gone_.insert(from);
    // Keeps a name that is taken again from standing in both tables.
    gone_.erase(to);
}

void FolderView::create(const std::string& name, bool, int) {
    refuse(DiskOp::kCreate, name);
}

void FolderView::write(std::string_view) {
    refuse(DiskOp::kWrite, "");
}

void FolderView::remove(const std::string& name) {
    refuse(DiskOp::kRemove, name);
}

void FolderView::remove_class_files() {
    refuse(DiskOp::kRemoveClassFiles, "");
}

std::string FolderView::read_file(const std::string& name) {
    return disk_.read_file(actual(name, DiskOp::kReadFile));
}

int FolderView::permissions(const std::string& name) {
    try {
        return disk_.permissions(actual(name, DiskOp::kProbe));
    } catch (const platform::DiskFailure&) {
        return platform::kPermissionsOfReplaced;  // renamed away: no file there
    }
}

std::string FolderView::actual(const std::string& name, DiskOp op) const {
    if (const auto m = moved_.find(name); m != moved_.end()) return m->second;
    if (gone_.count(name) != 0) {
        throw platform::DiskFailure(platform::code::kFileNotFound, op, name);
    }
    return name;
}

}  // namespace scoreloom::cli
