// The list of subjects, with the renaming of a subject and the deletion of a class.
#include "examine/subject_list.hpp"

#include "record/class_changes.hpp"
#include "record/typed_values.hpp"
#include "shell/app.hpp"
#include "shell/class_files.hpp"
#include "shell/class_list.hpp"
#include "shell/examine_keys.hpp"
#include "shell/field_editor.hpp"
#include "shell/kit.hpp"

namespace scoreloom::examine {

using namespace shell;

namespace {

// Gives subject k its new name in its class file, keeping the loaded class as it was.
void rename_class_file(App& app, int k, const std::string& old_name) {
    const std::string new_name = app.directory.entry(k);
    bool rewritten = false;

    // Should anything fail before the end, the loaded class comes back as it was before the
    // rename (the same class that TEMPFILE.DAT holds), with its slot, and the directory keeps
    // the name that the class file still has. Nothing here touches the disk but the removal of
    // TEMPFILE.DAT, which is left alone should that fail too: it is no class file.
    const record::ClassRecord before = app.record;
    app.before_recovery = [&](App& a) {
        a.record = before;
        if (!rewritten) a.directory.rename(k, old_name);
        try {
            a.files.disk().remove(record::kAsideFile);
        } catch (const platform::DiskFailure&) {
        }
    };
    GatewayClassFiles files(app, Place::kLoadOpen, Place::kLoadRead);
    GatewayClassFiles aside(app, Place::kOther, Place::kOther);
    record::rename_subject(files.files(), aside.files(), app.record, k, new_name,
                           [&] { rewritten = true; });
    app.before_recovery = nullptr;
}

Dest rename_subject(App& app, int k) {
    const std::string old_name = app.directory.entry(k);
    for (;;) {
        write_at(app, 16, 11, "ENTER NEW NAME OF SUBJECT: ");
        use(app, Role::kHighlight);
        app.console.write_repeated(' ', 40);
        app.console.locate(16, 38);
        app.directory.rename(
            k, enter_field(app, {FieldKind::kAlpha, 40, 0, 0, 0, RangeReaction::kNone}));
        use(app, Role::kNormal);
        if (!app.directory.entry(k).empty()) break;
        beep(app);
        write_at(app, 19, 30, "NOT A VALID ENTRY");
        option_bar(app, Bar::kRetry);
        const char key = upper(selection_prompt(app));
        if (key != 'R') {
            app.directory.rename(k, old_name);
            return key == 'S' ? Dest::kExamineMenu : leave_to_main_menu(app);
        }
        for (int row = 18; row <= 25; ++row)
            blank_row(app, row);
    }
    rename_class_file(app, k, old_name);
    return revision_accepted(app, "SUBJECTS", Dest::kSubjectList);
}

Dest delete_subject(App& app, int k) {
    write_at(app, 15, 11, "DELETE SUBJECT (Y/N)? ");
    if (upper(read_yes_no(app)) == 'N') return Dest::kExamineMenu;
    clear_screen(app);
    beep(app);
    write_at(app, 13, 16, "DELETING CLASS WILL ERASE ALL RECORDS FOR THE CLASS");
    if (upper(abort_or_proceed(app, 17, 15)) != 'P') {
        app.last_key.clear();
        return Dest::kExamineMenu;
    }
    hide_cursor(app);
    GatewayDisk disk(app);
    record::delete_class(disk, app.directory, app.record, k);
    return revision_accepted(app, "SUBJECTS", Dest::kSubjectList);
}

Dest revise_or_delete(App& app, int k) {
    clear_screen(app);
    frame(app, "REVISE OR DELETE SUBJECT");
    write_at(app, 10, 11, "CURRENT NAME OF SUBJECT: ");
    write_in(app, Role::kEmphasis, app.directory.entry(k));
    show_cursor(app);
    write_at(app, 12, 11, "CHANGE NAME OF SUBJECT (Y/N)? ");
    const char answer = read_yes_no(app);
    write_at(app, 12, 41, std::string(1, answer));
    return upper(answer) == 'Y' ? rename_subject(app, k) : delete_subject(app, k);
}

}  // namespace

Dest subject_list(App& app) {
    if (app.directory.count == 0) app.examine_selection = 0;
    if (no_classes_on_file(app)) return Dest::kMainMenu;
    clear_screen(app);
    hide_cursor(app);
    frame(app, "DIRECTORY OF CLASSES");
    draw_class_list(app);
    option_bar(app, Bar::kChange);
    const char key = page_choice(app, "CSM");
    if (key == 'S') return Dest::kExamineMenu;
    if (key == 'M') return leave_to_main_menu(app);
    for (;;) {
        subject_number_prompt(app);
        const std::string typed =
            enter_field(app, {FieldKind::kAlpha, 2, 0, 0, 0, RangeReaction::kNone});
        if (number_check(app, typed, 2, 1, app.directory.count) == NumberCheck::kNeg) {
            return revise_or_delete(app, static_cast<int>(record::typed_number(typed)));
        }
        for (int row = 22; row <= 25; ++row)
            blank_row(app, row);
        option_bar(app, Bar::kRetry);
        char retry = upper(selection_prompt(app));
        while (retry != 'R') {
            if (retry == 'S') return Dest::kExamineMenu;
            if (retry == 'M') return leave_to_main_menu(app);
            beep(app);
            retry = upper(selection_prompt(app));
        }
        hide_cursor(app);
        blank_row(app, 25);
    }
}

}  // namespace scoreloom::examine
