// Typing student names, one row each, on screens of sixteen.
#include "classes/student_entry.hpp"

#include "record/class_record.hpp"
#include "ui/app.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"

namespace scoreloom::classes {

using namespace ui;

namespace {

// Reads student names row by row straight into the roster and sets the student count when the run
// ends, then leaves a cleared, framed screen for the caller. A separate prompt draws the option
// line and returns one key in upper case.
void entry_heading(App& app) {
    clear_screen(app);
    frame(app, app.record.subject);
    app.console.locate(4, 18);
    write_in(app, Role::kHighlight, "ENTER NAME OF STUDENT OR PRESS RETURN TO QUIT");
    write_at(app, 5, 21, "(MAXIMUM OF 25 CHARACTERS, 50 STUDENTS)");
}

}  // namespace

void student_entry(App& app, EntryMode mode, int first) {
    record::ClassRecord& r = app.record;
    entry_heading(app);
    int row = 7;
    // The first number must lie in 1 to 50: k indexes the roster directly, and the end is tested
    // by equality.
    for (int k = first;; ++k) {
        std::string label = "STUDENT NO. " + std::to_string(k) + (k < 10 ? ":  " : ": ");
        write_at(app, row, 10, label);
        write_at(app, row, 26, "\xBA" + std::string(26, ' ') + "\xBA");
        app.console.locate(row, 27);
        r.roster[k - 1] = enter_field(app, {FieldKind::kAlpha, 25, 0, 0, 0, RangeReaction::kNone});
        if (r.roster[k - 1].empty()) {
            // Student k got no name, so the count stops before it: adding from 31 and pressing
            // Return at once leaves 30.
            r.student_count = k - 1;
            break;
        }
        if (k == record::kMaxStudents) {
            r.student_count = record::kMaxStudents;
            break;
        }
        // Names fill rows 7 to 22; reaching row 23 starts a fresh screen at row 7.
        if (++row == 23) {
            entry_heading(app);
            row = 7;
        }
    }
    clear_screen(app);
    frame(app, r.subject);
    if (mode == EntryMode::kAdding && r.student_count == record::kMaxStudents) {
        write_at(app, 14, 17, "CLASS NOW CONTAINS MAXIMUM NUMBER OF STUDENTS (50)");
    }
}

char proceed_or_delete(App& app, const char* delete_rest) {
    rule(app, 23);
    app.console.locate(25, 15);
    option_item(app, "PROCEED");
    app.console.write_repeated(' ', 10);
    write_in(app, Role::kHighlight, "D");
    app.console.write(delete_rest);
    app.console.write_repeated(' ', 10);
    write_in(app, Role::kHighlight, "SELECTION: ");
    show_cursor(app);
    return upper(read_key(app));
}

}  // namespace scoreloom::classes
