// The files of `export --all`, written into one folder together and put in place as one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scoreloom::platform {
class FileCalls;
}

namespace scoreloom::cli {

// Every file is written beside its name first and flushed, and only when all are whole do they
// take their names, with one flush of the folder for all the renames. A failure, or an
// interrupt, before the renames leaves the folder as it was; one during the renames leaves the
// files renamed so far whole and the others as they were. No temporary file is left either way.
// The files are written through the file calls given, not through a Disk, which flushes the
// folder at every close.
class FolderWrite {
  public:
    // A failure: the file it concerns (empty for the folder itself) and its code.
    struct Failure {
        std::string name;
        int code;
    };

    FolderWrite(std::string dir, platform::FileCalls& calls);
    ~FolderWrite() { drop_temporaries(); }
    FolderWrite(const FolderWrite&) = delete;
    FolderWrite& operator=(const FolderWrite&) = delete;

    // Writes the file under its temporary name and leaves it open, not yet flushed. It gets the
    // permission bits of the regular file it is to replace (of the file a link there points to),
    // or 0666 less the umask when there is none, as every file the disk writes.
    void write(const std::string& name, std::string_view bytes);

    // Flushes and closes every file written. The writing back of all of them is started first, so
    // that the file system takes them in as one: the flush of the first then commits what all
    // need, and the others' flushes find little left to do (a third of the time, 17 classes on a
    // journalling disk). Starting is only a hint: what a flush keeps is the same without it.
    void flush_files();

    // Gives the next file its name; false when every file has it.
    bool rename_next();

    // The names that files have taken so far, in order.
    std::vector<std::string> renamed() const;

    // One flush of the folder for every rename. A folder the file system cannot flush, or that
    // may be written but not opened for reading, has nothing more to do.
    void flush_folder();

    // Closes and deletes the files that have not taken their names.
    void drop_temporaries();

  private:
    struct Pending {
        std::string name;
        int fd;
    };

    // The temporary name of a file being written: the class scan never takes it for a class.
    static std::string temporary_name(const std::string& name) { return "~" + name + ".NEW"; }

    std::string path(const std::string& name) const { return dir_ + name; }

    [[noreturn]] static void fail(const std::string& name);

    std::string dir_;
    platform::FileCalls& calls_;
    std::vector<Pending> pending_;
    std::size_t renamed_ = 0;
};

}  // namespace scoreloom::cli
