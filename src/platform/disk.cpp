// What every disk shares: the names of the operations, the class pattern, and the failure codes of
// the system's errors.
#include "platform/disk.hpp"

#include <cerrno>
#include <stdexcept>

namespace scoreloom::platform {

const char* disk_op_name(DiskOp op) {
    switch (op) {
        case DiskOp::kProbe:
            return "looking for";
        case DiskOp::kOpenRead:
            return "opening";
        case DiskOp::kReadLine:
            return "reading";
        case DiskOp::kCreate:
            return "creating";
        case DiskOp::kWrite:
            return "writing";
        case DiskOp::kClose:
            return "closing";
        case DiskOp::kRename:
            return "renaming";
        case DiskOp::kRemove:
            return "deleting";
        case DiskOp::kRemoveClassFiles:
            return "deleting the class files in";
        case DiskOp::kReadFile:
            return "copying";
    }
    return "using";
}

void Disk::remove_class_files_except(const std::vector<std::string>&) {
    throw std::logic_error("this disk cannot keep some class files while it deletes the others");
}

std::vector<std::string> Disk::list_folder(const std::string& folder) {
    throw DiskFailure(code::kAccessError, DiskOp::kProbe, folder);
}

void Disk::make_folder(const std::string& name) {
    throw DiskFailure(code::kAccessError, DiskOp::kCreate, name);
}

std::uint64_t Disk::file_size(const std::string& name) {
    throw DiskFailure(code::kAccessError, DiskOp::kProbe, name);
}

std::string Disk::read_part(const std::string& name, std::uint64_t, std::size_t) {
    throw DiskFailure(code::kAccessError, DiskOp::kReadLine, name);
}

void Disk::write_at(const std::string& name, std::uint64_t, std::string_view, int) {
    throw DiskFailure(code::kAccessError, DiskOp::kWrite, name);
}

bool matches_class_pattern(std::string_view name) {
    return name.size() >= 9 && name.substr(0, 5) == "CLASS" &&
           name.substr(name.size() - 4) == ".DAT";
}

int failure_code_of(int err) {
    switch (err) {
        case ENOENT:
            return code::kFileNotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return code::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return code::kPermissionDenied;
        case EEXIST:
        case ENOTEMPTY:
            return code::kFileExists;
        case ENOTDIR:
        case ENAMETOOLONG:
            return code::kPathNotFound;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case ESTALE:
        case ETIMEDOUT:
            return code::kDriveNotReady;
        default:
            // EISDIR, ELOOP, EBADF, EMFILE and the rest: the name cannot be used as a file.
            return code::kAccessError;
    }
}

}  // namespace scoreloom::platform
