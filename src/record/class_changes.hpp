// Changes to the classes on file: deleting a class with the class files above it renumbered, and
// renaming a subject in its class file while the loaded class waits in TEMPFILE.DAT.
#pragma once

#include <functional>
#include <string>

#include "platform/disk.hpp"
#include "record/class_directory.hpp"
#include "record/class_record.hpp"
#include "record/class_store.hpp"

namespace scoreloom::record {

// Where the subject rename holds the loaded class while another class file is rewritten.
inline constexpr const char* kAsideFile = "TEMPFILE.DAT";

// Deletes the class file of the slot; each class above it moves down one slot (its file renamed,
// then its directory entry) and the directory loses one entry. A record loaded from the deleted
// class is cleared and no longer loaded; one loaded from a class that moves follows its file.
// Each entry, and the loaded slot, moves only once its file has its new name, so that a rename
// that fails half-way never leaves the loaded slot naming another class's file.
// With a history, the deletion and each renumbering are recorded first and marked landed after.
void delete_class(platform::Disk& disk, ClassDirectory& directory, ClassRecord& record, int slot,
                  HistoryRecording* history = nullptr);

// Gives the class file of the slot the subject: the class is loaded from files, its subject
// changed and saved there. The loaded class comes back as it was, with its slot: when it has
// students and is another class, it is held aside in kAsideFile (through aside) meanwhile and read
// back from it, and the file removed; a class without students is left cleared. rewritten is
// called once the class file holds the new subject.
void rename_subject(ClassFiles& files, ClassFiles& aside, ClassRecord& record, int slot,
                    const std::string& subject, const std::function<void()>& rewritten);

}  // namespace scoreloom::record
