// Adding students: names after the last student, excused from earlier assignments, saved at once.
#include "classes/add_students.hpp"

#include "classes/student_entry.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/kit.hpp"

namespace scoreloom::classes {

using namespace ui;

// Works in place on the loaded record, with new names after the old ones. The save comes only
// after "P", so until then the old count is all that is needed to go back.
Dest add_students(App& app) {
    record::ClassRecord& r = app.record;
    clear_screen(app);
    if (!r.loaded()) {
        standard_message(app, Message::kNoClassLoaded);
        menu_pause(app);
        return Dest::kMainMenu;
    }
    const int before = r.student_count;
    if (before == record::kMaxStudents) {
        clear_screen(app);
        frame(app, r.subject);
        write_at(app, 14, 17, "CLASS NOW CONTAINS MAXIMUM NUMBER OF STUDENTS (50)");
    } else {
        student_entry(app, EntryMode::kAdding, before + 1);
    }
    // A full class arrives here too, with its count unchanged, and shows both messages.
    if (r.student_count == before) {
        write_at(app, 13, 26, "NO NEW STUDENTS ADDED TO ROSTER");
        menu_pause(app);
        return Dest::kMainMenu;
    }
    write_at(app, 12, 26, "CONFIRM ADDITION OF NEW STUDENTS");
    hide_cursor(app);
    char key = proceed_or_delete(app, "ELETE NEW STUDENTS");
    while (key != 'P') {
        if (key == 'D') {
            // Lowering the count is the whole undo: with 20 students before and 3 typed, it goes
            // from 23 back to 20.
            r.student_count = before;
            return Dest::kMainMenu;
        }
        beep(app);
        key = upper(read_key(app));
    }
    // Covers only the new students, 21 to 23 in that example, and must come before the save to be
    // in the file.
    for (int j = before + 1; j <= r.student_count; ++j) {
        for (int i = 1; i <= r.assignment_count; ++i)
            r.grade(i, j) = record::kExcused;
    }
    save_class(app);
    for (int row = 12; row <= 25; ++row)
        blank_row(app, row);
    write_at(app, 12, 22, "NEW STUDENTS ARE NOW INCLUDED IN ROSTER");
    return upper(option_bar(app, Bar::kRosterOrMenu)) == 'R' ? Dest::kRoster : Dest::kMainMenu;
}

}  // namespace scoreloom::classes
