// The student grade sheet: pages of fourteen assignments, the average line and grade revision.
#include "examine/grade_sheet.hpp"

#include <algorithm>
#include <string>

#include "examine/assignment_pages.hpp"
#include "examine/average_fields.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/examine_keys.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"

namespace scoreloom::examine {

using namespace ui;

namespace {

// Fourteen rows from row 7 end at row 20, which leaves row 21 free for the average line. A change
// to either constant must keep that gap.
constexpr int kRowsPerPage = 14;
constexpr int kFirstRow = 7;

// "SUBJECT: ", the subject, the bar and "STUDENT: " with the name. When that is longer than a
// frame shows, the subject is shortened: on this screen the student's name matters most.
std::string sheet_title(const App& app, int student) {
    const std::string head = "SUBJECT: ";
    const std::string tail = "   \xBA   STUDENT: " + app.record.name(student);
    std::string subject = app.record.subject;
    // The sizes are unsigned, so the inner min keeps the subtraction from wrapping round when the
    // fixed text and the name alone exceed the limit; room is then 0 and the subject disappears.
    // With a name of 20 characters the fixed part takes 9 + 16 + 20 = 45, and the subject gets
    // what is left of kLongestTitle.
    const std::size_t room = kLongestTitle - std::min(kLongestTitle, head.size() + tail.size());
    if (subject.size() > room) subject.resize(room);
    return head + subject + tail;
}

// The frame, the column headings on row 5 and the line under them.
void sheet_head(App& app, int student) {
    frame(app, sheet_title(app, student));
    hide_cursor(app);
    const std::string bar(1, static_cast<char>(kDoubleVertical));
    write_at(app, 5, 1, "NO.");
    write_at(app, 5, 5, bar);
    write_at(app, 5, 9, "DATE");
    write_at(app, 5, 16, bar);
    write_at(app, 5, 33, "ASSIGNMENT");
    write_at(app, 5, 59, bar);
    write_at(app, 5, 61, "WEIGHT");
    write_at(app, 5, 68, bar);
    write_at(app, 5, 69, "  GRADE  (%)");
    single_rule(app, 6);
}

void sheet_row(App& app, int row, int i, int student) {
    const record::Assignment& a = app.record.assignment(i);
    const std::string label = record::number_label(i);
    // The blank before numbers below 10 keeps the units digits and the points in line with the
    // two-digit numbers.
    write_at(app, row, 1, (i < 10 ? " " : "") + label + ".   ");
    write_at(app, row, 7, a.date);
    write_at(app, row, 19, a.description);
    write_at(app, row, 62, "[" + number_text(a.weight) + "]");
    app.console.locate(row, 72);
    grade_field(app, i, student);
}

// Shows the student, the assignment and the present grade, and asks before changing anything. N
// goes back to the examine menu with the record untouched; otherwise the new grade is stored, the
// class saved and the roster comes next. Both student and a must be valid numbers of the loaded
// class, since they are used here without a check.
Dest revise_grade(App& app, int student, int a) {
    record::ClassRecord& r = app.record;
    clear_screen(app);
    frame(app, sheet_title(app, student));
    hide_cursor(app);
    write_at(app, 6, 23, "STUDENT: ");
    write_in(app, Role::kEmphasis, r.name(student));
    write_at(app, 8, 23, "ASSIGNMENT: ");
    write_in(app, Role::kEmphasis, r.assignment(a).description);
    write_at(app, 10, 23, "CURRENT GRADE: ");
    const long current = r.grade(a, student);
    // Every stored value at or below kExcused shows as the excused text, so such a value never
    // appears as a number.
    write_in(
        app, Role::kEmphasis,
        current <= record::kExcused ? std::string(record::kExcusedText) : number_text(current));
    show_cursor(app);
    write_at(app, 14, 23, "CHANGE GRADE (Y/N)? ");
    const char answer = read_yes_no(app);
    if (upper(answer) == 'N') return Dest::kExamineMenu;
    // The question starts at column 23 and is 20 characters long, so the answer is echoed at
    // column 43, right after it.
    write_at(app, 14, 43, std::string(1, answer));

    hide_cursor(app);
    write_at(app, 16, 23, "ENTER REVISED GRADE: ");
    use(app, Role::kHighlight);
    app.console.write_repeated(' ', 3);
    // Writing the three highlighted blanks moved the cursor past the field, so it goes back to
    // column 44, where the 21-character prompt from column 23 ends.
    app.console.locate(16, 44);
    const std::string typed =
        enter_field(app, {FieldKind::kGrade, 3, 1, 0, 999, RangeReaction::kSilent});
    use(app, Role::kNormal);
    // r.grade gives access to the stored grade itself, so this changes the loaded class. It must
    // come before save_class, or the file would keep the old grade.
    r.grade(a, student) = record::typed_grade(typed);
    save_class(app);
    return revision_accepted(app, "GRADES", Dest::kRoster);
}

// With no assignments: the short submenu bar, drawn again after every other key.
Dest no_assignments(App& app) {
    standard_message(app, Message::kNoGrades);
    for (;;) {
        switch (upper(option_bar(app, Bar::kShortSubmenu))) {
            case 'S':
                return Dest::kExamineMenu;
            case 'M':
                return leave_to_main_menu(app);
            default:
                beep(app);
        }
    }
}

}  // namespace

// Draws the rows page by page, stopping after each full page that has a successor, and shows the
// average only once the last row is out. Both stops put their key in choice, and the single switch
// at the end acts on it.
Dest grade_sheet(App& app) {
    const record::ClassRecord& r = app.record;
    const int student = app.chosen_student;
    app.pending_report = PendingReport::kNone;
    clear_screen(app);
    hide_cursor(app);
    // Only the roster opens the sheet, with a student of the class.
    if (student < 1 || student > r.student_count) return Dest::kExamineMenu;
    sheet_head(app, student);
    if (r.assignment_count == 0) return no_assignments(app);

    // Zero means that no key has asked to leave the listing. It is also the loop's condition, so
    // another value ends the listing early and skips the average.
    char choice = 0;
    for (int i = 1; i <= r.assignment_count && choice == 0; ++i) {
        sheet_row(app, kFirstRow + (i - 1) % kRowsPerPage, i, student);
        // With 28 assignments the sheet stops after 14 but not after 28, because the last page
        // ends with the average and its own bar. The row number wraps in the same step: assignment
        // 15 is back on row 7.
        if (i % kRowsPerPage != 0 || i == r.assignment_count) continue;
        option_bar(app, Bar::kChangeAndNext);
        choice = page_choice(app, "CNSM");
        if (choice == 'N') {
            // N only turns the page, so choice goes back to zero; otherwise the loop would end
            // here and the switch would take N for a change.
            choice = 0;
            clear_screen(app);
            sheet_head(app, student);
        }
    }
    if (choice == 0) {
        app.console.locate(21, 16);
        hide_cursor(app);
        app.console.write("AVERAGE FOR THIS STUDENT ON ALL ASSIGNMENTS: ");
        percent_field(app, record::student_average(r, student));
        option_bar(app, Bar::kRosterAndChange);
        choice = page_choice(app, "RCSM");
    }
    switch (choice) {
        case 'R':
            return Dest::kRoster;
        case 'S':
            return Dest::kExamineMenu;
        case 'M':
            return leave_to_main_menu(app);
        default:
            // C from either bar arrives here. The number may be that of any assignment of the
            // class, not just one on the page in view.
            return revise_grade(app, student, choose_assignment(app, 2));
    }
}

}  // namespace scoreloom::examine
