// The list of subjects, with the renaming of a subject and the deletion of a class.
#include "examine/subject_list.hpp"

#include "record/class_changes.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/class_list.hpp"
#include "ui/examine_keys.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"
#include "ui/revise_or_delete.hpp"

namespace scoreloom::examine {

using namespace ui;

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
    GatewayHistory history(app, Place::kOther);
    files.files().history = &history.recording();
    record::rename_subject(files.files(), aside.files(), app.record, k, new_name,
                           [&] { rewritten = true; });
    app.before_recovery = nullptr;
}

Dest rename_subject(App& app, int k) {
    const std::string old_name = app.directory.entry(k);
    for (;;) {
        write_at(app, 16, 11, "ENTER NEW NAME OF SUBJECT: ");
        app.directory.rename(
            k,
            highlighted_field(app, 16, 38, {FieldKind::kAlpha, 40, 0, 0, 0, RangeReaction::kNone}));
        if (!app.directory.entry(k).empty()) break;
        const char key = invalid_entry_retry(app, 19, Role::kNormal, 18);
        if (key != 'R') {
            app.directory.rename(k, old_name);
            return key == 'S' ? Dest::kExamineMenu : leave_to_main_menu(app);
        }
    }
    rename_class_file(app, k, old_name);
    return revision_accepted(app, "SUBJECTS", Dest::kSubjectList);
}

Dest delete_subject(App& app, int k) {
    if (!deletion_confirmed(app, "SUBJECT", 11,
                            "DELETING CLASS WILL ERASE ALL RECORDS FOR THE CLASS")) {
        return Dest::kExamineMenu;
    }
    hide_cursor(app);
    GatewayDisk disk(app);
    GatewayHistory history(app, Place::kOther);
    record::delete_class(disk, app.directory, app.record, k, &history.recording());
    return revision_accepted(app, "SUBJECTS", Dest::kSubjectList);
}

Dest revise_or_delete(App& app, int k) {
    const bool rename =
        change_name_asked(app, "REVISE OR DELETE SUBJECT", "SUBJECT", app.directory.entry(k), 11);
    return rename ? rename_subject(app, k) : delete_subject(app, k);
}

}  // namespace

Dest subject_list(App& app) {
    if (app.directory.count == 0) app.examine_selection = ExamineSelection::kNone;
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
            enter_field(app, {FieldKind::kAsciiAlpha, 2, 0, 0, 0, RangeReaction::kNone});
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
