// The assignment list, the three revision questions, deletion closing the gap, save and confirm.
#include "examine/assignment_list.hpp"

#include <string>

#include "examine/assignment_pages.hpp"
#include "record/averages.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/examine_keys.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"
#include "ui/revise_or_delete.hpp"

namespace scoreloom::examine {

using namespace ui;

namespace {

// The first page takes rows 7 to 21; later ones take a row less, 7 to 20.
constexpr int kFirstPage = 15;
constexpr int kNextPages = 14;
constexpr int kFirstRow = 7;

// Draws the headings on the row given and the rule on the next, so the rows of assignments must
// start at least two below. The bars mark the column edges that list_row writes between.
void list_head(App& app, int row) {
    const std::string bar(1, static_cast<char>(kDoubleVertical));
    write_at(app, row, 1, "NO.");
    write_at(app, row, 7, bar);
    write_at(app, row, 11, "DATE");
    write_at(app, row, 19, bar);
    write_at(app, row, 36, "ASSIGNMENT");
    write_at(app, row, 65, bar);
    write_at(app, row, 70, "WEIGHT");
    single_rule(app, row + 1);
}

// The frame titled with the subject, the headings on row 5 and the line on row 6.
void list_page(App& app) {
    frame(app, app.record.subject);
    hide_cursor(app);
    list_head(app, 5);
}

// One assignment: its number and "." from column 1, the date from date_col, the description and
// the weight.
void list_row(App& app, int row, int i, int date_col) {
    const record::Assignment& a = app.record.assignment(i);
    write_at(app, row, 1, (i < 10 ? " " : "") + record::number_label(i) + ".");
    write_at(app, row, date_col, a.date);
    write_at(app, row, 23, a.description);
    write_at(app, row, 70, "[" + number_text(a.weight) + "]");
}

// The class is written before the confirmation is shown, so callers must have finished changing
// the record.
Dest save_and_confirm(App& app) {
    save_class(app);
    return revision_accepted(app, "ASSIGNMENTS", Dest::kAssignmentList);
}

// Reached when all three revision questions were answered no. Two answers stand before the
// deletion, and the record is untouched until both are given.
Dest offer_deletion(App& app, int a) {
    clear_screen(app);
    hide_cursor(app);
    list_page(app);
    show_cursor(app);
    write_at(app, 11, 29, "DELETE ASSIGNMENT (Y/N)? ");
    const char answer = read_yes_no(app);
    if (upper(answer) == 'N') return Dest::kExamineMenu;
    write_at(app, 11, 54, std::string(1, answer));
    beep(app);
    app.console.locate(14, 4);
    write_in(app, Role::kEmphasis,
             "DELETING ASSIGNMENT WILL ERASE THIS ASSIGNMENT AND THE GRADES EARNED ON IT");
    app.console.locate(15, 27);
    write_in(app, Role::kEmphasis, "FOR ALL STUDENTS IN THIS CLASS");
    // Only P deletes; any other answer goes back to the examine menu with nothing changed or
    // saved.
    if (upper(abort_or_proceed(app, 17, 15)) != 'P') return Dest::kExamineMenu;
    hide_cursor(app);
    record::delete_assignment(app.record, a);
    return save_and_confirm(app);
}

// Asks for a new description until one is typed, unless the teacher leaves; true when typed.
bool new_description(App& app, record::Assignment& assignment, Dest& leave) {
    // Each try is stored straight into the record, even an empty one, so the old text is kept to
    // put back if the teacher leaves.
    const std::string kept = assignment.description;
    for (;;) {
        hide_cursor(app);
        write_at(app, 14, 14, "ENTER NEW DESCRIPTION: ");
        assignment.description = highlighted_field(
            app, 14, 38, {FieldKind::kAlpha, static_cast<int>(record::kDescriptionLength)});
        if (!assignment.description.empty()) return true;
        const char key = invalid_entry_retry(app, 17, Role::kEmphasis, 14);
        // R asks again, S leads to the examine menu, and any other key goes through
        // leave_to_main_menu.
        if (key != 'R') {
            assignment.description = kept;
            leave = key == 'S' ? Dest::kExamineMenu : leave_to_main_menu(app);
            return false;
        }
    }
}

Dest revise_assignment(App& app, int a) {
    // A reference into the class itself: each answer below changes the record at once, and
    // save_and_confirm then writes it.
    record::Assignment& assignment = app.record.assignment(a);
    clear_screen(app);
    frame(app, "REVISE OR DELETE ASSIGNMENT");
    list_head(app, 4);
    list_row(app, 7, a, 9);
    single_rule(app, 8);

    // Set by a yes, not by comparing values: typing the same date again still counts as a revision
    // and is saved.
    bool revised = false;
    if (asked_yes(app, 10, 14, "CHANGE DATE (Y/N)? ")) {
        revised = true;
        hide_cursor(app);
        write_at(app, 11, 14, "ENTER REVISED DATE (MM/DD/YY): ");
        assignment.date = highlighted_field(
            app, 11, 46, {FieldKind::kAlpha, static_cast<int>(record::kDateLength)});
    }
    if (asked_yes(app, 13, 14, "CHANGE DESCRIPTION OF ASSIGNMENT (Y/N)? ")) {
        revised = true;
        Dest leave = Dest::kExamineMenu;
        if (!new_description(app, assignment, leave)) return leave;
    }
    if (asked_yes(app, 16, 14, "CHANGE WEIGHTING FACTOR (Y/N)? ")) {
        revised = true;
        hide_cursor(app);
        write_at(app, 17, 14, "ENTER NEW WEIGHTING FACTOR (1 TO 50): ");
        // The limits 1 and 50 given to the field repeat those in the prompt, so change them
        // together.
        assignment.weight = record::typed_number(highlighted_field(
            app, 17, 52, {FieldKind::kNumer, 2, 1, 1, 50, RangeReaction::kMessage}));
    }
    // One yes is enough to save and skip the deletion; it is offered only after three noes.
    return revised ? save_and_confirm(app) : offer_deletion(app, a);
}

// Takes the key chosen under the list: S and M leave, and whatever remains is taken as the choice
// to change an assignment.
Dest after_choice(App& app, char choice) {
    if (choice == 'S') return Dest::kExamineMenu;
    if (choice == 'M') return leave_to_main_menu(app);
    // The entry is as wide as the highest number: 9 assignments need one digit, 12 need two.
    const int digits = static_cast<int>(std::to_string(app.record.assignment_count).size());
    return revise_assignment(app, choose_assignment(app, digits));
}

}  // namespace

Dest assignment_list(App& app) {
    const record::ClassRecord& r = app.record;
    clear_screen(app);
    hide_cursor(app);
    if (r.loaded()) frame(app, r.subject);
    // The loaded test comes first and also picks the message, so the student count matters only
    // for a class that is there.
    if (!r.loaded() || r.student_count == 0) {
        standard_message(app, r.loaded() ? Message::kNoStudents : Message::kNoClassLoaded);
        return submenu_or_menu(app, option_bar(app, Bar::kSubmenu));
    }
    if (r.assignment_count == 0) {
        write_at(app, 12, 18, "NO ASSIGNMENTS HAVE BEEN ENTERED FOR THIS CLASS");
        return submenu_or_menu(app, option_bar(app, Bar::kSubmenu));
    }
    hide_cursor(app);
    list_head(app, 5);
    for (int i = 1, row = kFirstRow; i <= r.assignment_count; ++i, ++row) {
        list_row(app, row, i, 10);
        // True at assignments 15, 29, 43 and so on: the first page's 15, then each 14 more.
        const bool page_full = i >= kFirstPage && (i - kFirstPage) % kNextPages == 0;
        // When the last assignment just fills a page, as the 29th of 29, the loop ends and the bar
        // below appears without a choice of a next page.
        if (!page_full || i == r.assignment_count) continue;
        option_bar(app, Bar::kChangeAndNext);
        const char choice = page_choice(app, "CNSM");
        // Any choice but N ends the listing here, so the assignments on later pages are never
        // drawn.
        if (choice != 'N') return after_choice(app, choice);
        clear_screen(app);
        list_page(app);
        // One less than the first row, because the loop's own step adds it back before the next
        // assignment is written.
        row = kFirstRow - 1;
    }
    option_bar(app, Bar::kChange);
    return after_choice(app, page_choice(app, "CSM"));
}

}  // namespace scoreloom::examine
