// The roster of the loaded class in two columns, and the renaming and deleting of a student.
#include "classes/roster.hpp"

#include "record/averages.hpp"
#include "record/typed_values.hpp"
#include "shell/app.hpp"
#include "shell/class_files.hpp"
#include "shell/examine_keys.hpp"
#include "shell/field_editor.hpp"
#include "shell/kit.hpp"

namespace scoreloom::classes {

using namespace shell;

namespace {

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
        default:
            break;
    }
    blank_row(app, 25);
    student_number_prompt(app);
    const int count = app.record.student_count;
    const int digits = static_cast<int>(std::to_string(count).size());
    const std::string typed =
        enter_field(app, {FieldKind::kNumer, digits, 1, 1, count, RangeReaction::kSilent});
    app.chosen_student = static_cast<int>(record::typed_number(typed));
    app.last_key.clear();
    app.examine_selection = 0;
    if (key == 'C') return Dest::kStudentRevision;
    return app.pending_report == 2 ? Dest::kStudentGradeReport : Dest::kGradeSheet;
}

}  // namespace

Dest roster(App& app) {
    const record::ClassRecord& r = app.record;
    clear_screen(app);
    if (r.loaded()) roster_frame(app);
    if (!r.loaded() || r.student_count == 0) {
        standard_message(app, r.loaded() ? Message::kNoStudents : Message::kNoClassLoaded);
        return submenu_or_menu(app, option_bar(app, Bar::kSubmenu));
    }
    hide_cursor(app);
    use(app, Role::kNormal);
    const int first_page = std::min(r.student_count, 34);
    for (int j = 1; j <= first_page; ++j) {
        roster_entry(app, j, j <= 17 ? 4 + j : j - 13, j <= 17 ? 5 : 43);
    }
    if (r.student_count > 34) {
        option_bar(app, Bar::kExamineWithNext);
        const Dest to = roster_key(app, true);
        if (to != Dest::kRoster) return to;
        clear_screen(app);
        roster_frame(app);
        hide_cursor(app);
        for (int j = 35; j <= r.student_count; ++j)
            roster_entry(app, j, j - 29, 5);
    }
    option_bar(app, Bar::kExamine);
    return roster_key(app, false);
}

namespace {

Dest rename_student(App& app, int k) {
    record::ClassRecord& r = app.record;
    const std::string kept = r.name(k);
    for (;;) {
        hide_cursor(app);
        write_at(app, 16, 14, "ENTER NEW NAME OF STUDENT: ");
        use(app, Role::kHighlight);
        app.console.write_repeated(' ', 25);
        app.console.locate(16, 41);
        r.roster[k - 1] = enter_field(app, {FieldKind::kAlpha, 25, 0, 0, 0, RangeReaction::kNone});
        use(app, Role::kNormal);
        if (!r.name(k).empty()) {
            hide_cursor(app);
            save_class(app);
            return revision_accepted(app, "ROSTER", Dest::kRoster);
        }
        beep(app);
        write_at(app, 19, 30, "NOT A VALID ENTRY");
        option_bar(app, Bar::kRetry);
        const char key = upper(selection_prompt(app));
        if (key != 'R') {
            r.roster[k - 1] = kept;
            if (key == 'S') {
                app.last_key.clear();
                return Dest::kExamineMenu;
            }
            return Dest::kMainMenu;
        }
        app.last_key.clear();
        for (int row = 18; row <= 25; ++row)
            blank_row(app, row);
    }
}

Dest delete_student(App& app, int k) {
    show_cursor(app);
    write_at(app, 15, 14, "DELETE STUDENT (Y/N)? ");
    if (upper(read_yes_no(app)) == 'N') return Dest::kExamineMenu;
    clear_screen(app);
    beep(app);
    write_at(app, 13, 16, "DELETING STUDENT WILL ERASE ALL OF THE STUDENT'S RECORDS");
    if (upper(abort_or_proceed(app, 17, 15)) != 'P') {
        app.last_key.clear();
        return Dest::kExamineMenu;
    }
    hide_cursor(app);
    record::delete_student(app.record, k);
    save_class(app);
    return revision_accepted(app, "ROSTER", Dest::kRoster);
}

}  // namespace

Dest student_revision(App& app) {
    const int k = app.chosen_student;
    clear_screen(app);
    frame(app, "REIVSE OR DELETE STUDENT");
    write_at(app, 10, 14, "CURRENT NAME OF STUDENT: ");
    write_in(app, Role::kEmphasis, app.record.name(k));
    show_cursor(app);
    write_at(app, 12, 14, "CHANGE NAME OF STUDENT (Y/N)? ");
    const char answer = read_yes_no(app);
    write_at(app, 12, 44, std::string(1, answer));
    return upper(answer) == 'Y' ? rename_student(app, k) : delete_student(app, k);
}

}  // namespace scoreloom::classes
