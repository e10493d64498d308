// Reading a class file straight from a disk, with no screen and no recovery: for the readers that
// run outside the program's screens. A failure is given back as the reason in words.
#pragma once

#include <string>

#include "platform/disk.hpp"
#include "record/class_record.hpp"
#include "record/failure_words.hpp"

namespace scoreloom::record {

struct ClassReading {
    std::string subject;  // as the class list shows it: the first 40 characters of the first line
    ClassRecord record;   // as Load class leaves it; meaningful only when nothing failed
    std::string failure;  // empty when the whole class was read; else the reason in words
    bool read() const { return failure.empty(); }
};

// Reads the class file of that name by the reading rules, as Load class does after Clear class.
// Only reads: nothing on the disk is changed.
ClassReading read_class_on_disk(platform::Disk& disk, const std::string& name);

// The reason for a failure in words, with the file's name; line is the line being read (0 when
// the failure is not a read).
std::string failure_in_words(const platform::DiskFailure& failure, const std::string& name,
                             int line);

}  // namespace scoreloom::record
