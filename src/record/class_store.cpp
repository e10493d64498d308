// Loading and saving the class record.
#include "record/class_store.hpp"

namespace scoreloom::record {

void load_class(ClassFiles& files, ClassRecord& record) {
    const std::string name = class_file_name(record.loaded_slot);
    record.pending_count = 0;
    record.grades_recorded = 'Y';
    files.disk.open_read(name);
    read_class_file(files, record);
}

void read_class_file(ClassFiles& files, ClassRecord& record) {
    read_class(files.lines, record, files.no_students);
    files.disk.close();
}

void save_class(ClassFiles& files, const ClassRecord& record) {
    files.before_save();
    const std::string name = class_file_name(record.loaded_slot);
    // Formatted once, so that the history and the class file get the same bytes.
    const std::string content = format_class(record);
    if (files.history) {
        ClassChange change;
        change.kind = files.change;
        change.file = name;
        change.after = content;
        // Reads the class file as it still stands, so it has to come before the create; if it
        // throws, the file has not been rewritten.
        files.history->record({change});
    }
    files.disk.create(name);
    files.disk.write(content);
    files.disk.close();
    // Reached only when the create, the write and the close did not throw; otherwise the entry
    // stays unmarked and is later judged by what the class file holds.
    if (files.history) files.history->commit();
}

void write_class_file(platform::Disk& disk, const ClassRecord& record) {
    disk.write(format_class(record));
    disk.close();
}

}  // namespace scoreloom::record
