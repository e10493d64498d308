// The class selection menu, the class list with its retry bar, and "CLASS NOW LOADED INTO MEMORY".
#include "classes/class_selection.hpp"

#include <iterator>
#include <string_view>

#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/class_list.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::classes {

using namespace ui;

Dest class_selection_menu(App& app) {
    clear_screen(app);
    frame(app, "CLASS SELECTION MENU");
    static constexpr std::string_view kItems[] = {
        "1. CREATE NEW CLASS",
        "2. SELECT CLASS",
        "3. RETURN TO MENU",
    };
    static constexpr NumberedMenu kMenu{9, 2, 31, kItems, MenuRefusal::kBeep};
    // In the order of kItems. The assertion below compares only the lengths, so moving an item
    // means moving its destination too.
    static constexpr Dest kLeadsTo[] = {Dest::kNewClass, Dest::kClassList, Dest::kMainMenu};
    static_assert(std::size(kLeadsTo) == std::size(kItems));
    // The menu answers with the item's number, counted from 1: item 2 reads index 1, kClassList.
    return kLeadsTo[numbered_menu(app, kMenu) - 1];
}

namespace {

// The confirmation after loading, with the roster-or-menu bar.
Dest class_now_loaded(App& app) {
    const record::ClassRecord& r = app.record;
    clear_screen(app);
    write_at(app, 10, 29, "CLASS NOW LOADED INTO MEMORY");
    write_at(app, 14, 29, "SUBJECT:  ");
    write_in(app, Role::kEmphasis, r.subject);
    write_at(app, 16, 29, "NUMBER OF STUDENTS:    ");
    app.console.write(number_text(r.student_count));
    write_at(app, 18, 29, "NUMBER OF ASSIGNMENTS: ");
    app.console.write(number_text(r.assignment_count));
    char key = upper(option_bar(app, Bar::kRosterOrMenu));
    // Only "R" and "M" leave the loop; another key beeps and is asked for again, without drawing
    // the bar anew.
    for (;;) {
        if (key == 'R') {
            app.last_key.clear();
            return Dest::kRoster;
        }
        if (key == 'M') return Dest::kMainMenu;
        beep(app);
        key = upper(read_key(app));
    }
}

// Reads the number of the class to retrieve: 1 to the class count, or 0 for none.
int read_class_choice(App& app) {
    rule(app, 23);
    app.console.show_cursor(false);
    app.console.locate(25, 25);
    write_in(app, Role::kHighlight, "ENTER NUMBER OF CLASS TO RETRIEVE: ");
    const std::string typed =
        enter_field(app, {FieldKind::kNumer, 2, 0, 0, app.directory.count, RangeReaction::kSilent});
    return static_cast<int>(record::typed_number(typed));
}

}  // namespace

// Chooses a class, loads it, then goes where pending_report says. A report that needs a class can
// thus send the teacher through this list and start as soon as the class is in memory.
Dest class_list(App& app) {
    clear_screen(app);
    hide_cursor(app);
    if (no_classes_on_file(app)) return Dest::kMainMenu;
    frame(app, "CLASSES ON FILE");
    draw_class_list(app);
    // In force for the choice and the load; the general handler is armed again once the load has
    // returned.
    arm(app, Handler::kLoadAndSave);
    int choice = read_class_choice(app);
    // Zero stands for no class, so it leads to the retry bar: "R" asks for the number again, "S"
    // goes to the class selection menu and "M" to the main menu.
    while (choice == 0) {
        beep(app);
        blank_row(app, 23);
        option_bar(app, Bar::kRetry);
        blank_row(app, 25);
        char key = upper(selection_prompt(app));
        while (key != 'R' && key != 'S' && key != 'M') {
            beep(app);
            key = upper(read_key(app));
        }
        if (key != 'R') {
            // Leaving without a class gives up the waiting report; otherwise the next class chosen
            // here would start it instead of being confirmed.
            app.pending_report = PendingReport::kNone;
            return key == 'S' ? Dest::kClassSelection : Dest::kMainMenu;
        }
        // Removes the retry bar and its prompt before the number is asked for again.
        for (int row : {22, 23, 25})
            blank_row(app, row);
        choice = read_class_choice(app);
    }

    // Emptied first, so that nothing of the class before is in the record when the load begins.
    // The slot is set before the load, which is handed only app and has to find the class there.
    record::clear_class(app.record);
    app.record.loaded_slot = choice;
    load_class(app);
    arm(app, Handler::kGeneral);
    // With a report waiting, the confirmation screen is skipped and the loop goes straight to that
    // report.
    switch (app.pending_report) {
        case PendingReport::kClassGrades:
            return Dest::kClassGradeReport;
        case PendingReport::kSummary:
            return Dest::kSummaryReport;
        case PendingReport::kRoster:
            return Dest::kRosterReport;
        default:
            return class_now_loaded(app);
    }
}

}  // namespace scoreloom::classes
