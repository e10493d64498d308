// The roster of the loaded class in two columns, and the renaming and deleting of a student.
#include "classes/roster.hpp"

#include "record/averages.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/examine_keys.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"
#include "ui/revise_or_delete.hpp"

namespace scoreloom::classes {

using namespace ui;

namespace {

// Shows the roster of the loaded class and carries one student from the selection prompt to a
// revision. The roster screen draws the names, then the key handler turns a key into the next
// destination; for C and E it first stores the typed number in app.chosen_student. The revision
// reads that number later, so a selection has to come before it. Renaming and deleting change
// app.record in memory first and then save the class.
void roster_frame(App& app) {
    frame(app, "STUDENTS   \xBA   SUBJECT: " + app.record.subject);
}

void roster_entry(App& app, int j, int row, int col) {
    const std::string label = record::number_label(j);
    app.console.locate(row, col);
    app.console.write(j < 10 ? " " + label : label);
    app.console.write(". ");
    app.console.write(app.record.name(j));
}

// The keys of the examine bars, read at the selection prompt; N only on a first page that has a
// second, where it returns Dest::kRoster.
Dest roster_key(App& app, bool next_offered) {
    const char key = page_choice(app, next_offered ? "ECSMN" : "ECSM");
    switch (key) {
        case 'S':
            return Dest::kExamineMenu;
        case 'M':
            app.last_key.clear();
            return leave_to_main_menu(app);
        case 'N':
            return Dest::kRoster;
        // E and C break out of the switch, since both need a student number before they can lead
        // anywhere.
        default:
            break;
    }
    blank_row(app, 25);
    student_number_prompt(app);
    const int count = app.record.student_count;
    // The field is as wide as the largest valid number: 7 students give one digit, 34 give two.
    const int digits = static_cast<int>(std::to_string(count).size());
    const std::string typed =
        enter_field(app, {FieldKind::kNumer, digits, 1, 1, count, RangeReaction::kSilent});
    app.chosen_student = static_cast<int>(record::typed_number(typed));
    app.last_key.clear();
    app.examine_selection = ExamineSelection::kNone;
    if (key == 'C') return Dest::kStudentRevision;
    return app.pending_report == PendingReport::kStudentGrades ? Dest::kStudentGradeReport
                                                               : Dest::kGradeSheet;
}

}  // namespace

Dest roster(App& app) {
    const record::ClassRecord& r = app.record;
    clear_screen(app);
    if (r.loaded()) roster_frame(app);
    // An unloaded class and an empty one share this exit, but the frame above is drawn only for a
    // loaded class, whose subject it shows.
    if (!r.loaded() || r.student_count == 0) {
        standard_message(app, r.loaded() ? Message::kNoStudents : Message::kNoClassLoaded);
        return submenu_or_menu(app, option_bar(app, Bar::kSubmenu));
    }
    hide_cursor(app);
    use(app, Role::kNormal);
    const int first_page = std::min(r.student_count, 34);
    for (int j = 1; j <= first_page; ++j) {
        // Both columns use rows 5 to 21: student 17 lands on row 21 of the left column, student 18
        // on row 18 - 13 = 5 of the right one.
        roster_entry(app, j, j <= 17 ? 4 + j : j - 13, j <= 17 ? 5 : 43);
    }
    if (r.student_count > 34) {
        option_bar(app, Bar::kExamineWithNext);
        const Dest to = roster_key(app, true);
        // Here kRoster means that N was pressed, so the second page is drawn in this same call;
        // another destination is passed on.
        if (to != Dest::kRoster) return to;
        clear_screen(app);
        roster_frame(app);
        hide_cursor(app);
        // The second page is one column: student 35 goes to row 6 and student 50 to row 21.
        for (int j = 35; j <= r.student_count; ++j)
            roster_entry(app, j, j - 29, 5);
    }
    option_bar(app, Bar::kExamine);
    return roster_key(app, false);
}

namespace {

Dest rename_student(App& app, int k) {
    record::ClassRecord& r = app.record;
    // The editor's result goes straight into the roster, so the old name is kept for an abandoned
    // rename.
    const std::string kept = r.name(k);
    for (;;) {
        hide_cursor(app);
        write_at(app, 16, 14, "ENTER NEW NAME OF STUDENT: ");
        r.roster[k - 1] =
            highlighted_field(app, 16, 41, {FieldKind::kAlpha, 25, 0, 0, 0, RangeReaction::kNone});
        if (!r.name(k).empty()) {
            hide_cursor(app);
            save_class(app);
            return revision_accepted(app, "ROSTER", Dest::kRoster);
        }
        const char key = invalid_entry_retry(app, 19, Role::kNormal, 18);
        if (key != 'R') {
            // The roster holds the rejected empty name at this point; without this line it would
            // stay in the loaded class after leaving.
            r.roster[k - 1] = kept;
            if (key == 'S') {
                app.last_key.clear();
                return Dest::kExamineMenu;
            }
            return Dest::kMainMenu;
        }
        app.last_key.clear();
    }
}

Dest delete_student(App& app, int k) {
    if (!deletion_confirmed(app, "STUDENT", 14,
                            "DELETING STUDENT WILL ERASE ALL OF THE STUDENT'S RECORDS")) {
        return Dest::kExamineMenu;
    }
    hide_cursor(app);
    // The qualifier picks the record's function, not the one being defined here. The save has to
    // follow it, so that the file gets the shortened roster.
    record::delete_student(app.record, k);
    save_class(app);
    return revision_accepted(app, "ROSTER", Dest::kRoster);
}

}  // namespace

Dest student_revision(App& app) {
    const int k = app.chosen_student;
    const bool rename =
        change_name_asked(app, "REIVSE OR DELETE STUDENT", "STUDENT", app.record.name(k), 14);
    return rename ? rename_student(app, k) : delete_student(app, k);
}

}  // namespace scoreloom::classes
