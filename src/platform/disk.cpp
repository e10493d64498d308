// What every disk shares: the names of the operations, the class pattern, and the failure codes of
// the system's errors.
#include "platform/disk.hpp"

#include <cerrno>
#include <stdexcept>

namespace scoreloom::platform {

namespace {

// Words for an operation come from a table indexed by its enumerator, and failure codes from one
// switch over errno values. The Disk methods defined here are refusals: a disk that does not
// override them throws and touches nothing.
struct DiskOpRow {
    DiskOp op;
    const char* words;
};
constexpr EnumTable<DiskOp, DiskOpRow> kDiskOps = {{
    {DiskOp::kProbe, "looking for"},
    {DiskOp::kOpenRead, "opening"},
    {DiskOp::kReadLine, "reading"},
    {DiskOp::kCreate, "creating"},
    {DiskOp::kWrite, "writing"},
    {DiskOp::kClose, "closing"},
    {DiskOp::kRename, "renaming"},
    {DiskOp::kRemove, "deleting"},
    {DiskOp::kRemoveClassFiles, "deleting the class files in"},
    {DiskOp::kReadFile, "copying"},
}};
// The enum fixes the array's size, so a missing last row would be zero-filled: its op would be
// kProbe (0) where 9 is expected.
static_assert(rows_match_enum(kDiskOps, &DiskOpRow::op));

}  // namespace

const char* disk_op_name(DiskOp op) {
    const DiskOpRow* row = row_of(kDiskOps, op);
    return row != nullptr ? row->words : "using";
}

// A logic_error is not a DiskFailure, so handlers of disk failures, such as the backup's
// remove_other_copies, let it through.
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
    // The 5 and 4 characters may not overlap, so CLASS.DAT is the shortest match. Testing the size
    // first also keeps size() - 4 from wrapping round.
    return name.size() >= 9 && name.substr(0, 5) == "CLASS" &&
           name.substr(name.size() - 4) == ".DAT";
}

int failure_code_of(int err) {
    switch (err) {
        case ENOENT:
            return code::kFileNotFound;
        case ENOSPC:
        // A used-up quota counts as a full disk, the code on which back_up_files turns to copying
        // in place.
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
