// The disk: every file operation of the program, rooted in one directory, with failure codes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enum_table.hpp"

namespace scoreloom::platform {

// Failure codes of disk operations. The recovery tells apart 53 (a file missing), 58 (the file
// of a new class there already) and 61 (a full disk) and handles the others as "any other
// failure"; the fatal error report and the commands' messages say in words what each code of
// this list means.
namespace code {
inline constexpr int kUnreadableData = 13;  // a file's content is not what its place needs
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileExists = 58;  // creating a file that must not replace another
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kPermissionDenied = 70;  // also a write-protected (read-only) file system
inline constexpr int kDriveNotReady = 71;
// Any other path or file access error; also a name that holds no regular file (a folder, a
// FIFO, a device, a link to nothing).
inline constexpr int kAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace code

enum class DiskOp : std::uint8_t {
    kProbe,
    kOpenRead,
    kReadLine,
    kCreate,
    kWrite,
    kClose,
    kRename,
    kRemove,
    kRemoveClassFiles,
    kReadFile,
    kCount
};
inline constexpr int kDiskOpCount = static_cast<int>(kEnumCount<DiskOp>);

// What an operation does to its file, in words: "opening", "renaming" ...
const char* disk_op_name(DiskOp op);

// The permission bits that create gives by default: those of the file replaced.
inline constexpr int kPermissionsOfReplaced = -1;

// The failure code of a system error (an errno value).
int failure_code_of(int system_error);

struct DiskFailure : std::runtime_error {
    DiskFailure(int failure_code, DiskOp failed_op, std::string file)
        : std::runtime_error("disk failure " + std::to_string(failure_code)),
          code(failure_code),
          op(failed_op),
          name(std::move(file)) {}
    int code;
    DiskOp op;
    std::string name;
};

// One file is open at a time, as on the PC: opening or creating a file closes the one left open.
// A file created for writing takes the place of its name only when it is closed, so a failed or
// interrupted write never destroys the file it was to replace.
//
// Only regular files are read: a name that holds a folder, a FIFO or a device fails with 75, and
// opening never waits. A symbolic link is read as the file it points to, alike by probe and
// open_read; a link to nothing fails with 75. Writing never goes through a link: the new file
// replaces the link itself.
//
// A file written keeps the permission bits of the file it replaces (of the file a link in its
// place points to), so that a file the teacher made private stays private; a file under a new
// name gets 0666 less the umask, as the files of other programs do.
class Disk {
  public:
    virtual ~Disk() = default;

    // Fails with 53 when the file does not exist.
    virtual void probe(const std::string& name) = 0;
    // Looks for a file as probe does, but answers false, without an exception, where probe fails
    // with 53; any other failure is thrown as probe throws it. A scan passes over the names that
    // are not there this way.
    virtual bool present(const std::string& name);
    virtual void open_read(const std::string& name) = 0;
    // present, then open_read where it answers true: false, with nothing opened, for a file that
    // is not there; any failure of either is thrown as they throw it. A disk of this machine
    // does both in one open where it can (a scan of the class files opens each file it finds).
    virtual bool open_read_if_present(const std::string& name);
    // Reads the next line of the open file, without its line end (CR LF, CR or LF); of a line
    // longer than 4096 characters only the first 4096 are kept. Fails with 62 at the end. A read
    // that fails loses nothing: what was read of the line is kept, and the next call goes on
    // with the same line where the failure stopped it (also when it stopped between CR and LF).
    virtual std::string read_line() = 0;
    // Creates a file for writing. With exclusive set, closing it fails with 58 when the name is
    // taken by then, and nothing is replaced. The file gets the permission bits given (the
    // read, write and execute bits of owner, group and others); with kPermissionsOfReplaced,
    // those of the regular file that its name holds now, or those of a new file when it holds
    // none.
    virtual void create(const std::string& name, bool exclusive = false,
                        int permissions = kPermissionsOfReplaced) = 0;
    virtual void write(std::string_view bytes) = 0;
    // Closes the open file; a file being written is flushed to the disk and takes its name, and
    // the folder is flushed after it. Any failure of these steps is a failure of the close.
    virtual void close() = 0;
    // Drops the open file; a file being written is removed and replaces nothing.
    virtual void discard() = 0;
    virtual void rename(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& name) = 0;
    // Deletes every file whose name begins with CLASS and ends with .DAT (case as written), in
    // the order of their names. A link is deleted, not the file it points to; a folder of such a
    // name is left as it is.
    virtual void remove_class_files() = 0;
    // The same, but the files of the names kept stay. Only a disk of this machine has it.
    virtual void remove_class_files_except(const std::vector<std::string>& kept);
    // Deletes the temporary files a crash left behind: the disk's own, of a file being written
    // ("~" NAME ".NEW"), and those of the callers' own temporary names, a "~" and then anything
    // that ends in one of the ends given. They hold nothing a class needs, and a save removes its
    // own before it writes, so this never fails: what cannot be deleted stays.
    virtual void remove_leftovers(std::span<const std::string_view> other_ends) = 0;

    // The permission bits of the regular file under the name (a link is followed), for a file
    // that is to take its place or be its copy; kPermissionsOfReplaced when there is none or it
    // cannot be looked at. This never fails and leaves an open file open.
    virtual int permissions(const std::string& name) = 0;

    // Whole files, for the backup's copies: the bytes of a regular file exactly as they are (of
    // at most kLargestWholeFile bytes; a larger file fails with 13). Closes any file left open.
    virtual std::string read_file(const std::string& name) = 0;

    // Files that grow at their end, in a folder of the disk (the grade history). A disk without
    // folders (a drive) fails each of these with 75.
    //
    // The names in the folder, sorted; a folder that is not there fails with 53.
    virtual std::vector<std::string> list_folder(const std::string& folder);
    // Makes the folder, with the permission bits of a new folder; one that is there already is
    // no failure, and a file of that name fails with 58. The disk's own folder is flushed after.
    virtual void make_folder(const std::string& name);
    // The size of a regular file (a link followed), in bytes.
    virtual std::uint64_t file_size(const std::string& name);
    // At most length bytes of a regular file from the offset on (fewer at its end).
    virtual std::string read_part(const std::string& name, std::uint64_t offset,
                                  std::size_t length);
    // Cuts the file at the offset and writes the bytes there, flushed to the disk before this
    // returns. Only a file of at least offset bytes is written (a shorter one fails with 13); a
    // file that is not there is made when the offset is 0, with the permission bits given (as
    // create takes them), and its folder flushed after it. A link in its place is refused (75).
    // A write that fails cuts the file back at the offset, as far as the disk lets it, so that
    // nothing of the bytes stays.
    virtual void write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                          int permissions = kPermissionsOfReplaced);

    // Makes the changes of the folder's names so far hold on the device, for a disk that leaves
    // them to this (Flushing::kFiles); on any other disk it does nothing.
    virtual void flush_folder() {}
    // A disk whose readiness is a look at the system (a drive: its folder) looks once and relies
    // on that until a failure; this makes the next operation look again, at the start of each
    // step of the work, since a disk can be taken out between them.
    virtual void look_again() {}
};

inline bool Disk::present(const std::string& name) {
    try {
        probe(name);
    } catch (const DiskFailure& f) {
        if (f.code == code::kFileNotFound) return false;
        throw;
    }
    return true;
}

inline bool Disk::open_read_if_present(const std::string& name) {
    if (!present(name)) return false;
    open_read(name);
    return true;
}

inline constexpr std::size_t kLargestWholeFile = 16u << 20;

// True for the names that remove_class_files deletes.
bool matches_class_pattern(std::string_view name);

class FileCalls;

// What a disk of this machine flushes to the device before an operation is done.
enum class Flushing : std::uint8_t {
    kNothing,  // nothing: a disk that need not outlast a crash
    kFiles,    // each file written, before it takes its name; the folder only at flush_folder()
    kAll,      // each file written, and the folder after every change of its names
};

// The disk of this machine, rooted in a directory, making its calls through calls (the system's
// by default). A durable disk flushes each file it writes before the file takes its name, and
// the folder after every change of its names (Flushing::kAll; Flushing::kNothing otherwise).
std::unique_ptr<Disk> make_posix_disk(std::string base_directory, bool durable = true);
std::unique_ptr<Disk> make_posix_disk(std::string base_directory, bool durable, FileCalls& calls);
std::unique_ptr<Disk> make_posix_disk(std::string base_directory, Flushing flushing,
                                      FileCalls& calls);

}  // namespace scoreloom::platform
