// Deleting a class and renaming a subject, on the class files of a disk.
#include "record/class_changes.hpp"

namespace scoreloom::record {

// Keeps the numbered class files, the directory entries and record.loaded_slot in step while a
// class is deleted or given another subject. A deletion takes the file away first and then closes
// the gap from the bottom up. A subject change uses the one record as its work area, so it must
// first move the loaded class out of it and bring it back afterwards.
void delete_class(platform::Disk& disk, ClassDirectory& directory, ClassRecord& record, int slot,
                  HistoryRecording* history) {
    const int count = directory.count;
    if (history) {
        std::vector<ClassChange> changes(1);
        changes[0].kind = ChangeKind::kDeleted;
        changes[0].file = class_file_name(slot);
        for (int j = slot; j < count; ++j) {
            ClassChange moved;
            moved.kind = ChangeKind::kMoved;
            moved.file = class_file_name(j + 1);
            moved.after = history->content(moved.file);
            moved.moved_to = class_file_name(j);
            if (moved.after) changes.push_back(moved);
        }
        history->record(changes);
    }
    disk.remove(class_file_name(slot));
    if (record.loaded_slot == slot) {
        clear_class(record);
        record.loaded_slot = 0;
    }
    // Ascending order is needed: each file takes the name that the step before has freed. With 5
    // classes and slot 3, file 4 becomes 3, then 5 becomes 4, and entry 5 is blanked after the
    // loop.
    for (int j = slot; j < count; ++j) {
        disk.rename(class_file_name(j + 1), class_file_name(j));
        directory.rename(j, directory.entry(j + 1));
        if (record.loaded_slot == j + 1) record.loaded_slot = j;
    }
    directory.rename(count, "");
    directory.count = count - 1;
    if (history) history->commit();
}

void rename_subject(ClassFiles& files, ClassFiles& aside, ClassRecord& record, int slot,
                    const std::string& subject, const std::function<void()>& rewritten) {
    const int loaded = record.loaded_slot;
    const bool held_aside = record.loaded() && record.student_count >= 1 && loaded != slot;
    // Worked out before the record is cleared and loaded again, because the student count then
    // belongs to the other class.
    const bool had_students = record.loaded() && record.student_count >= 1;
    if (held_aside) {
        aside.disk.create(kAsideFile);
        write_class_file(aside.disk, record);
    }
    clear_class(record);
    record.loaded_slot = slot;
    load_class(files, record);
    record.subject = subject;
    save_class(files, record);
    rewritten();
    record.loaded_slot = loaded;
    if (held_aside) {
        clear_class(record);
        aside.disk.open_read(kAsideFile);
        read_class_file(aside, record);
        aside.disk.remove(kAsideFile);
    }
    if (!had_students) clear_class(record);
}

}  // namespace scoreloom::record
