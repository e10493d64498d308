// The class directory: the start-up scan with its renumbering, the class list and the changes.
#include "classes/class_directory.hpp"

#include <stdexcept>

#include "record/class_scan.hpp"
#include "shell/app.hpp"
#include "shell/kit.hpp"
#include "shell/recovery.hpp"

namespace scoreloom::classes {

using shell::Place;

// Slots count from 1 and the array from 0, so the subject of slot count + 1 goes to index count.
// The count must be below kMaxClasses on entry.
void ClassDirectory::add(const std::string& subject) {
    entries[static_cast<std::size_t>(count)] = subject;
    ++count;
}

void ClassDirectory::rename(int slot, const std::string& subject) {
    entries[slot - 1] = subject;
}

// With 5 classes and slot 2, the subjects of slots 3 to 5 move to 2 to 4, the old fifth entry is
// cleared and the count becomes 4. The slot must be from 1 to the count.
void ClassDirectory::remove(int slot) {
    for (int s = slot; s < count; ++s)
        entries[s - 1] = entries[s];
    entries[count - 1].clear();
    --count;
}

// Clears the entries beyond the count as well, so that no old subject stays in the array.
void ClassDirectory::empty() {
    for (auto& e : entries)
        e.clear();
    count = 0;
}

namespace {

// The disk as the start-up scan sees it: every step runs through the gateway under the handler
// armed for the scan, which goes on after a class file that is not there; to the scan that is a
// probe failing with 53.
class ScanThroughGateway final : public platform::Disk {
  public:
    explicit ScanThroughGateway(shell::App& app) : app_(app) {}

    void probe(const std::string& name) override {
        // The gateway tells of a missing file by returning false, while the scan expects the
        // exception a disk would throw; this turns one into the other.
        if (!app_.files.probe(Place::kDirectoryOpen, name)) {
            throw platform::DiskFailure(platform::code::kFileNotFound, platform::DiskOp::kProbe,
                                        name);
        }
    }
    void open_read(const std::string& name) override { app_.files.open_read(Place::kOther, name); }
    std::string read_line() override {
        std::string line;
        // The text is copied inside the callback, because the view need not stay valid after it.
        // If the callback is not called, the line returned is empty.
        app_.files.read(Place::kOther, [&](std::string_view l) { line = l; });
        return line;
    }
    void create(const std::string& name, bool exclusive, int permissions) override {
        app_.files.create(Place::kOther, name, exclusive, permissions);
    }
    void write(std::string_view bytes) override { app_.files.write(Place::kOther, bytes); }
    void close() override { app_.files.close(Place::kOther); }
    // Goes to the disk behind the gateway and names no place, unlike the reads and writes around
    // it.
    void discard() override { app_.files.disk().discard(); }
    void rename(const std::string& from, const std::string& to) override {
        app_.files.rename(Place::kOther, from, to);
    }
    void remove(const std::string& name) override { app_.files.remove(Place::kOther, name); }
    void remove_class_files() override { app_.files.remove_class_files(Place::kOther); }
    void remove_leftovers() override { app_.files.remove_leftovers(); }
    std::string read_file(const std::string&) override {
        // Present only because the interface asks for it; a call means that the scan has changed
        // and needs a real reading step here.
        throw std::logic_error("the class file scan reads no whole file");
    }
    int permissions(const std::string& name) override { return app_.files.permissions(name); }

  private:
    shell::App& app_;
};

}  // namespace

// The handler is armed first, since the probes of the scan depend on it. The directory is emptied
// before the scan because the callback only appends: a second scan would otherwise list each class
// twice.
void scan_class_files(shell::App& app) {
    shell::arm(app, shell::Handler::kDirectoryBuild);
    app.directory.empty();
    app.record.subject.clear();
    ScanThroughGateway disk(app);
    renumber_class_files(disk, [&](const std::string& subject) { app.directory.add(subject); });
    app.record.subject.clear();
}

void draw_class_list(shell::App& app) {
    for (int k = 1; k <= app.directory.count; ++k) {
        // Two-digit numbers start one column further left, so that the units line up: class 9
        // stands on row 13 from column 30, class 10 on row 14 from column 29.
        app.console.locate(4 + k, k < 10 ? 30 : 29);
        app.console.write(shell::number_text(k));
        app.console.write(". ");
        app.console.write(app.directory.entry(k));
    }
}

// Draws nothing when there are classes, so a caller can ask before it draws its own frame.
bool no_classes_on_file(shell::App& app) {
    if (app.directory.count > 0) return false;
    shell::clear_screen(app);
    shell::standard_message(app, shell::Message::kNoClasses);
    shell::menu_pause(app);
    return true;
}

}  // namespace scoreloom::classes
