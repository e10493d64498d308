// Drives A, B and C, the backup's destinations: each a folder that a setting names.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.hpp"

namespace scoreloom::platform {

inline constexpr int kDriveCount = 3;

// 0, 1 or 2 for the letters A, B and C in either case; -1 for anything else.
int drive_index(char letter);

// True when both paths name one existing folder (the same device and inode), whatever way
// they are written.
bool same_folder(const std::string& a, const std::string& b);

// The disk in a drive: the files of the folder, under the program's fixed names. Every
// operation fails with 71 (drive not ready: no disk in the drive) while the folder is not set,
// does not exist or is not a folder, and with 75 when it is the working folder itself, so that
// nothing done on a drive ever touches the program's own files. A folder that cannot be written
// behaves as a write-protected disk, a full file system as a full disk.
//
// The folder is looked at by the first operation after look_again() (or after a failure) and
// not again before the next: a step of the backup looks once. An operation that fails looks at
// once whether the folder has gone, and then fails with 71. A durable drive flushes every file
// it writes; its folder is flushed by flush_folder(), and after its class files are deleted.
std::unique_ptr<Disk> make_drive_disk(std::string folder, std::string working_folder,
                                      bool durable = true);
std::unique_ptr<Disk> make_drive_disk(std::string folder, std::string working_folder, bool durable,
                                      FileCalls& calls);

// What the program has of drives A, B and C.
struct Drives {
    std::array<Disk*, kDriveCount> disks{};  // nullptr: a drive with no disk in it
    std::array<std::string, kDriveCount> folders{};
    std::string working_folder = ".";

    // The disk of a drive letter; a drive without one gets a disk that is never ready.
    Disk& disk(char letter) const;
    // True when the drive's folder is the working folder.
    bool is_working_folder(char letter) const;
};

// Copies a file from one disk to another under the same name, or under the name as, byte for
// byte and with its permission bits: the copy is written safely (a temporary file, flushed, put
// in place), then read back and compared. A copy that cannot be made or that differs is not left
// under the name, nor is an older file of that name. True when the copy is in place and equal.
bool copy_file(Disk& from, Disk& to, const std::string& name);
bool copy_file(Disk& from, Disk& to, const std::string& name, const std::string& as);

// The name under which a backup's copy of the file waits on its drive until every copy is there.
std::string staged_copy_name(const std::string& name);

// The backup's copies of the files named, from one disk to another, so that a backup cut short
// before its copies take their names leaves the older copies as they were, and each file on the
// other disk is at any moment whole (an older copy or a new one; a kill while the copies take
// their names can leave some of each, and the staged copies not yet in place): first the
// temporary files a backup left there go; then every file is copied under its staged name
// (copy_file) and only when all are there does each take its name; then the files of the
// CLASS*.DAT pattern that are not among the names go. When a copy cannot be made the others are
// not put in place, and no file is left under the name of that copy, so that it is found
// missing. A drive that fills up before every copy is staged has no room for the new backup
// beside the older one: the staged copies go and each file is copied over its older copy in turn
// instead (a kill can then leave copies of both backups). Reports nothing: false when any copy
// is not in place. The folder is not flushed here: whether that fails is the caller's to tell.
bool back_up_files(Disk& from, Disk& to, const std::vector<std::string>& names);

}  // namespace scoreloom::platform
