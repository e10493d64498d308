// Load, Read, Save and Write class: the class record to and from its class file, on a disk.
#pragma once

#include <functional>

#include "platform/disk.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "record/history.hpp"

namespace scoreloom::record {

// The class files as these operations use them: the disk they are on, the lines of the file open
// there, and what the caller shows along the way.
struct ClassFiles {
    platform::Disk& disk;
    LineSource& lines;
    // Called when a class being read has no students; the rest of it is not read.
    std::function<void()> no_students = [] {};
    // Called before a save creates its file.
    std::function<void()> before_save = [] {};
    // The grade history a save records its change in before it writes (none: not recorded),
    // and what made the change.
    HistoryRecording* history = nullptr;
    ChangeKind change = ChangeKind::kRevised;
};

// Load class: replaces the record's content with the class file of its loaded slot (the caller
// has cleared the record); the pending count is 0 and grades are recorded unless the file says
// otherwise.
void load_class(ClassFiles& files, ClassRecord& record);
// Read class: the reading steps of Load class on the file open on the disk, then its close.
void read_class_file(ClassFiles& files, ClassRecord& record);
// Save class: rewrites the class file of the record's loaded slot from the record; with a
// history, the change is recorded first and marked landed after.
void save_class(ClassFiles& files, const ClassRecord& record);
// Write class: the writing steps of Save class on the file created on the disk, then its close.
void write_class_file(platform::Disk& disk, const ClassRecord& record);

}  // namespace scoreloom::record
