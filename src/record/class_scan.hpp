// The renumbering scan of the class files, run straight on a disk: the start-up scan (through the
// gateway) and `scoreloom import` (on the folder itself) both number the classes this way.
#pragma once

#include <functional>
#include <string>

#include "platform/disk.hpp"
#include "record/class_directory.hpp"
#include "record/class_record.hpp"

namespace scoreloom::record {

// Probes the class files of numbers 1 to 18 in order, renames each file found into the lowest
// free slot by the numbering rule (a file past the 17th is left alone) and reads the subject line
// the class list shows, which found is given, slot after slot. A file that is not there (a probe
// failing with 53: Disk::present false) is passed over; any other failure is thrown as it comes,
// the renames before it done and the file being read, if any, left open.
void renumber_class_files(platform::Disk& disk,
                          const std::function<void(const std::string& subject)>& found);

// The directory made anew from what the folder holds, by the same scan: after an operation that
// failed part-way through the class files. A record loaded from a class file that the scan
// moves follows it; one whose file is gone stays loaded under a slot that no class file holds
// (it is cleared, and loaded from no slot, when all 17 are taken).
void rescan_directory(platform::Disk& disk, ClassDirectory& directory, ClassRecord& record);

}  // namespace scoreloom::record
