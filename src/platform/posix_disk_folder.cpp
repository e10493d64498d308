// The disk's folder operations: renaming and removing files, listing, making and flushing folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix_disk.hpp"

namespace scoreloom::platform {

namespace {

// The names of files that are written beside a class file before they take its place: a save's
// "~NAME.NEW", and those of the callers, "~" and a name with one of their ends. Left behind, they
// hold nothing a class needs.
bool is_temporary_name(const std::string& name, std::span<const std::string_view> other_ends) {
    const auto temporary_with = [&](std::string_view end) {
        return name.size() > end.size() + 1 && name.front() == '~' && name.ends_with(end);
    };
    return temporary_with(".NEW") ||
           std::any_of(other_ends.begin(), other_ends.end(), temporary_with);
}

}  // namespace

void PosixDisk::rename(const std::string& from, const std::string& to) {
    close_any();
    if (sys_.rename(path(from), path(to)) != 0) fail(errno, DiskOp::kRename, from);
    sync_folder(DiskOp::kRename, from);
}

void PosixDisk::remove(const std::string& name) {
    close_any();
    if (sys_.unlink(path(name)) != 0) fail(errno, DiskOp::kRemove, name);
    sync_folder(DiskOp::kRemove, name);
}

void PosixDisk::remove_class_files_except(const std::vector<std::string>& kept) {
    close_any();
    std::vector<std::string> names;
    if (sys_.list(folder_, names) != 0) fail(errno, DiskOp::kRemoveClassFiles, base_);
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        if (!matches_class_pattern(n)) continue;
        if (std::find(kept.begin(), kept.end(), n) != kept.end()) continue;
        // A folder is no class file and stays; a link goes, never the file it points to.
        struct stat st {};
        if (sys_.lstat(path(n), st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (sys_.unlink(path(n)) != 0 && errno != ENOENT) {
            fail(errno, DiskOp::kRemoveClassFiles, n);
        }
    }
    sync_folder(DiskOp::kRemoveClassFiles, base_);
}

void PosixDisk::remove_leftovers(std::span<const std::string_view> other_ends) {
    close_any();
    std::vector<std::string> names;
    if (sys_.list(folder_, names) != 0) return;
    bool removed = false;
    for (const auto& n : names) {
        struct stat st {};
        if (!is_temporary_name(n, other_ends) || sys_.lstat(path(n), st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        removed = sys_.unlink(path(n)) == 0 || removed;
    }
    if (!removed || flushing_ != Flushing::kAll) return;
    try {
        sync_folder(DiskOp::kRemove, "");
    } catch (const DiskFailure&) {
        // Nothing of a class depends on these names being gone for good.
    }
}

void PosixDisk::flush_folder() {
    close_any();
    if (flushing_ != Flushing::kNothing) flush_folder_now(DiskOp::kClose, "");
}

std::vector<std::string> PosixDisk::list_folder(const std::string& folder) {
    close_any();
    std::vector<std::string> names;
    struct stat st {};
    if (sys_.stat(path(folder), st) != 0) fail(errno, DiskOp::kProbe, folder);
    if (!S_ISDIR(st.st_mode)) fail(ENOTDIR, DiskOp::kProbe, folder);
    if (sys_.list(path(folder), names) != 0) fail(errno, DiskOp::kProbe, folder);
    std::sort(names.begin(), names.end());
    return names;
}

void PosixDisk::make_folder(const std::string& name) {
    close_any();
    if (sys_.mkdir(path(name), 0777) != 0) {
        const int err = errno;
        struct stat st {};
        if (err == EEXIST && sys_.stat(path(name), st) == 0 && S_ISDIR(st.st_mode)) return;
        fail(err, DiskOp::kCreate, name);
    }
    sync_folder(DiskOp::kCreate, name);
}

}  // namespace scoreloom::platform
