// The renumbering scan of the class files.
#include "record/class_scan.hpp"

#include "record/class_file.hpp"
#include "record/class_numbering.hpp"

namespace scoreloom::record {

namespace {

// The scan; found is told each class's subject and the number of the file it was found under.
void scan(platform::Disk& disk,
          const std::function<void(const std::string& subject, int number)>& found) {
    ClassNumbering numbering;
    for (int k = 1; k <= kLastScannedFile; ++k) {
        const std::string name = class_file_name(k);
        if (!disk.open_read_if_present(name)) continue;
        const int slot = numbering.take();
        if (slot == 0) {
            disk.close();
            continue;
        }
        if (k != slot) {
            // The file takes the first free number, and is read under it.
            const std::string slot_name = class_file_name(slot);
            disk.close();
            disk.rename(name, slot_name);
            disk.open_read(slot_name);
        }
        DiskLines lines(disk);
        found(read_listed_subject(lines), k);
        disk.close();
    }
}

}  // namespace

void renumber_class_files(platform::Disk& disk,
                          const std::function<void(const std::string& subject)>& found) {
    scan(disk, [&](const std::string& subject, int) { found(subject); });
}

void rescan_directory(platform::Disk& disk, ClassDirectory& directory, ClassRecord& record) {
    directory.empty();
    int follows = 0;
    scan(disk, [&](const std::string& subject, int number) {
        directory.add(subject);
        if (number == record.loaded_slot) follows = directory.count;
    });
    if (record.loaded_slot == 0) return;
    if (follows != 0) {
        record.loaded_slot = follows;
    } else if (record.loaded_slot <= directory.count) {
        // Its file is gone and another class's file has its number now: a save must not write
        // over that file.
        if (directory.count < kMaxClasses) {
            record.loaded_slot = directory.count + 1;
        } else {
            clear_class(record);
            record.loaded_slot = 0;
        }
    }
}

}  // namespace scoreloom::record
