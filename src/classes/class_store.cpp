// Loading and saving the class record.
#include "classes/class_store.hpp"

#include "record/class_file.hpp"
#include "shell/app.hpp"
#include "shell/kit.hpp"

namespace scoreloom::classes {

using shell::Place;

bool GatewayLines::next(const std::function<void(std::string_view)>& parse) {
    return app_.files.read(place_, parse);
}

// The caller opens the file, but it is closed here, so the caller must not close it again.
void read_class_file(shell::App& app, Place place) {
    GatewayLines lines(app, place);
    read_class(lines, app.record, [&] {
        // For these two selections the screen is left as it stands, neither cleared nor written
        // on.
        if (app.examine_selection != shell::ExamineSelection::kSummaryAverages &&
            app.examine_selection != shell::ExamineSelection::kSubjects) {
            shell::clear_screen(app);
            shell::write_at(app, 12, 24, "NO RECORDS SHOWN FOR THIS CLASS");
        }
    });
    app.files.close(Place::kOther);
}

void load_class(shell::App& app) {
    const std::string name = class_file_name(app.record.loaded_slot);
    // Both are set before the file is opened, so they hold even when the opening is refused and
    // the function returns early.
    app.record.pending_count = 0;
    app.record.grades_recorded = 'Y';
    if (!app.files.open_read(Place::kLoadOpen, name)) return;
    read_class_file(app, Place::kLoadRead);
}

// The class is formatted whole and handed over in one write, then the file the caller created is
// closed.
void write_class_file(shell::App& app) {
    app.files.write(Place::kOther, format_class(app.record));
    app.files.close(Place::kOther);
}

void save_class(shell::App& app) {
    shell::hide_cursor(app);
    const std::string name = class_file_name(app.record.loaded_slot);
    // With no file created there is nothing to write or close, so the save ends here.
    if (!app.files.create(Place::kOther, name)) return;
    write_class_file(app);
}

}  // namespace scoreloom::classes
