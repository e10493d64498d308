// Creating a class: subject, source of the names, student entry or copy, confirmation, the file.
#include "classes/new_class.hpp"

#include "classes/student_entry.hpp"
#include "record/class_file.hpp"
#include "record/history.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/class_list.hpp"
#include "ui/field_editor.hpp"
#include "ui/gateway_disk.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::classes {

using namespace ui;

namespace {

// Leaves the creation with no class loaded. The whole record is emptied, not only the subject:
// names typed or copied must never reach a class file through a later save.
Dest abandon(App& app, Dest to) {
    record::clear_class(app.record);
    app.record.loaded_slot = 0;
    return to;
}

// Reads the subject on row 12 into the record; false when the teacher leaves.
bool read_subject(App& app, Dest& leave) {
    for (;;) {
        write_at(app, 12, 10, "NAME OF SUBJECT: ");
        app.record.subject =
            highlighted_field(app, 12, 27, {FieldKind::kAlpha, 40, 0, 0, 0, RangeReaction::kNone});
        arm(app, Handler::kLoadAndSave);
        if (!app.record.subject.empty()) return true;
        const char key = invalid_entry_retry(app, 15, Role::kNormal, 15);
        if (key != 'R') {
            leave = key == 'S' ? Dest::kClassSelection : Dest::kMainMenu;
            return false;
        }
    }
}

enum class Source { kKeyboard, kAnotherClass };

// The source menu below the subject; false when the teacher leaves.
bool read_source(App& app, Source& source, Dest& leave) {
    rule(app, 15);
    write_at(app, 17, 25, "1. ENTER STUDENTS FROM KEYBOARD");
    write_at(app, 19, 25, "2. ENTER NAMES FROM ANOTHER CLASS");
    write_at(app, 21, 25, "3. ABORT PROCESS - RETURN TO MENU");
    for (;;) {
        hide_cursor(app);
        rule(app, 24);
        switch (digit_value(selection_prompt(app))) {
            case 1:
                source = Source::kKeyboard;
                return true;
            case 2:
                source = Source::kAnotherClass;
                return true;
            case 3:
                leave = Dest::kMainMenu;
                return false;
            default:
                break;
        }
        beep(app);
        blank_row(app, 24);
        option_bar(app, Bar::kRetry);
        char key = upper(selection_prompt(app));
        while (key != 'R' && key != 'S' && key != 'M') {
            beep(app);
            key = upper(read_key(app));
        }
        if (key != 'R') {
            leave = key == 'S' ? Dest::kClassSelection : Dest::kMainMenu;
            return false;
        }
        for (int row = 22; row <= 25; ++row)
            blank_row(app, row);
    }
}

// Copies the roster of a class on file; false when that class has no students (it is then
// the loaded class) and the creation ends there.
bool copy_roster(App& app) {
    const std::string kept_subject = app.record.subject;
    clear_screen(app);
    hide_cursor(app);
    frame(app, "SELECT CLASS CONTAINING THE NAMES TO BE ENTERED");
    draw_class_list(app);
    rule(app, 24);
    selection_prompt_before_number(app);
    const int count = app.directory.count;
    const int slot = static_cast<int>(record::typed_number(enter_field(
        app, {FieldKind::kNumer, count >= 10 ? 3 : 2, 1, 1, count, RangeReaction::kSilent})));
    app.record.loaded_slot = slot;
    // Read like a load: a failed read never leads to a save over the class the names come from.
    if (app.files.open_read(Place::kLoadOpen, record::class_file_name(slot))) {
        GatewayLines lines(app, Place::kLoadRead);
        record::read_roster(lines, app.record);
        app.files.close(Place::kOther);
    }
    if (app.record.student_count == 0) {
        clear_screen(app);
        standard_message(app, Message::kNoStudents);
        rule(app, 23);
        app.console.locate(25, 27);
        show_cursor(app);
        write_in(app, Role::kHighlight, "PRESS ANY KEY TO CONTINUE");
        read_key(app);
        return false;
    }
    app.record.subject = kept_subject;
    clear_screen(app);
    return true;
}

Dest establish(App& app) {
    record::ClassRecord& r = app.record;
    const int slot = app.directory.count + 1;
    app.directory.add(r.subject);
    r.loaded_slot = slot;
    // A new class never replaces a file that is there, whatever it holds. The grade history
    // has it first, in a log of its own.
    const std::string name = record::class_file_name(slot);
    const std::string content = record::format_new_class(r);
    GatewayHistory history(app, Place::kOther);
    record::ClassChange made;
    made.kind = record::ChangeKind::kNewClass;
    made.file = name;
    made.after = content;
    made.new_class = true;
    history.recording().record({made});
    if (app.files.create(Place::kNewClassFile, name, true) &&
        app.files.write(Place::kNewClassFile, content) && app.files.close(Place::kNewClassFile)) {
        history.recording().commit();
    }
    clear_screen(app);
    write_at(app, 10, 29, "NEW CLASS NOW ESTABLISHED");
    write_at(app, 14, 29, "SUBJECT:  ");
    app.console.write(r.subject);
    write_at(app, 16, 29, "NUMBER OF STUDENTS:  ");
    app.console.write(number_text(r.student_count));
    menu_pause(app);
    return Dest::kMainMenu;
}

}  // namespace

Dest new_class(App& app) {
    if (app.directory.count == record::kMaxClasses) {
        clear_screen(app);
        beep(app);
        write_at(app, 11, 32, "LIMIT OF 17 CLASSES");
        write_at(app, 13, 21, "MAXIMUM NUMBER OF CLASSES ALREADY EXISTS");
        menu_pause(app);
        return Dest::kMainMenu;
    }
    record::clear_class(app.record);

    clear_screen(app);
    app.console.locate(5, 35);
    write_in(app, Role::kEmphasis, "CLASS NO.  " + std::to_string(app.directory.count + 1));
    Dest leave = Dest::kMainMenu;
    if (!read_subject(app, leave)) return abandon(app, leave);

    Source source = Source::kKeyboard;
    if (!read_source(app, source, leave)) return abandon(app, leave);

    if (source == Source::kAnotherClass) {
        if (app.directory.count == 0) {
            // Nothing to copy from: the list would have no number to accept.
            if (no_classes_on_file(app)) return abandon(app, Dest::kMainMenu);
        }
        if (!copy_roster(app)) return Dest::kClassSelection;
    } else {
        for (;;) {
            student_entry(app, EntryMode::kCreation, 1);
            if (app.record.student_count > 0) break;
            write_at(app, 12, 10, "CANNOT ESTABLISH NEW CLASS WITHOUT ENTERING NAMES OF STUDENTS");
            beep(app);
            option_bar(app, Bar::kRetry);
            const char key = upper(selection_prompt(app));
            if (key == 'S') return abandon(app, Dest::kClassSelection);
            if (key != 'R') return abandon(app, Dest::kMainMenu);
        }
    }

    write_at(app, 12, 25, "CONFIRM ESTABLISHMENT OF NEW CLASS");
    hide_cursor(app);
    if (app.record.student_count == record::kMaxStudents) {
        write_at(app, 14, 18, "CLASS CONTAINS MAXIMUM NUMBER OF STUDENTS (50)");
    }
    char key = proceed_or_delete(app, "ELETE NEW CLASS");
    for (;;) {
        if (key == 'P') return establish(app);
        if (key == 'D') return abandon(app, Dest::kMainMenu);
        beep(app);
        key = upper(read_key(app));
    }
}

}  // namespace scoreloom::classes
