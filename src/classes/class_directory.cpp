// The class directory: the start-up scan with its renumbering, the class list and the changes.
#include "classes/class_directory.hpp"

#include "classes/class_store.hpp"
#include "record/class_file.hpp"
#include "record/class_numbering.hpp"
#include "shell/app.hpp"
#include "shell/kit.hpp"
#include "shell/recovery.hpp"

namespace scoreloom::classes {

using shell::Place;

void ClassDirectory::add(const std::string& subject) {
    entries[static_cast<std::size_t>(count)] = subject;
    ++count;
}

void ClassDirectory::rename(int slot, const std::string& subject) {
    entries[slot - 1] = subject;
}

void ClassDirectory::remove(int slot) {
    for (int s = slot; s < count; ++s)
        entries[s - 1] = entries[s];
    entries[count - 1].clear();
    --count;
}

void ClassDirectory::empty() {
    for (auto& e : entries)
        e.clear();
    count = 0;
}

void scan_class_files(shell::App& app) {
    shell::arm(app, shell::Handler::kDirectoryBuild);
    app.directory.empty();
    app.record.subject.clear();
    ClassNumbering numbering;
    for (int k = 1; k <= kLastScannedFile; ++k) {
        const std::string name = class_file_name(k);
        if (!app.files.probe(Place::kDirectoryOpen, name)) continue;
        const int slot = numbering.take();
        if (slot == 0) continue;
        const std::string slot_name = class_file_name(slot);
        if (k != slot) app.files.rename(Place::kOther, name, slot_name);
        app.files.open_read(Place::kOther, slot_name);
        GatewayLines lines(app, Place::kOther);
        app.directory.add(read_listed_subject(lines));
        app.files.close(Place::kOther);
    }
    app.record.subject.clear();
}

void draw_class_list(shell::App& app) {
    for (int k = 1; k <= app.directory.count; ++k) {
        app.console.locate(4 + k, k < 10 ? 30 : 29);
        app.console.write(shell::number_text(k));
        app.console.write(". ");
        app.console.write(app.directory.entry(k));
    }
}

bool no_classes_on_file(shell::App& app) {
    if (app.directory.count > 0) return false;
    shell::clear_screen(app);
    shell::standard_message(app, shell::Message::kNoClasses);
    shell::menu_pause(app);
    return true;
}

}  // namespace scoreloom::classes
