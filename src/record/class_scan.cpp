// The renumbering scan of the class files.
#include "record/class_scan.hpp"

#include "record/class_file.hpp"
#include "record/class_numbering.hpp"

namespace scoreloom::record {

void renumber_class_files(platform::Disk& disk,
                          const std::function<void(const std::string& subject)>& found) {
    ClassNumbering numbering;
    for (int k = 1; k <= kLastScannedFile; ++k) {
        const std::string name = class_file_name(k);
        try {
            disk.probe(name);
        } catch (const platform::DiskFailure& f) {
            if (f.code == platform::code::kFileNotFound) continue;
            throw;
        }
        const int slot = numbering.take();
        if (slot == 0) continue;
        const std::string slot_name = class_file_name(slot);
        if (k != slot) disk.rename(name, slot_name);
        disk.open_read(slot_name);
        DiskLines lines(disk);
        found(read_listed_subject(lines));
        disk.close();
    }
}

}  // namespace scoreloom::record
