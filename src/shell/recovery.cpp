// The directory-build, load-and-save and general recovery handlers.
#include "shell/recovery.hpp"

#include "reports/print_options.hpp"
#include "reports/printing_controls.hpp"
#include "shell/app.hpp"
#include "shell/kit.hpp"

namespace scoreloom::shell {

// Joins the code, the operation, the file name if there is one, and a phrase for the place. A
// printer failure with code 27 at kPrint and no name gives "scoreloom: fatal error 27 printing
// while a report printed"; kOther adds no phrase.
std::string fatal_report(const Failure& f) {
    std::string place;
    switch (f.place) {
        case Place::kDirectoryOpen:
            place = " while the class files were listed";
            break;
        case Place::kPrintOptionsOpen:
            place = " while the print options were read";
            break;
        case Place::kLoadOpen:
        case Place::kLoadRead:
            place = " while a class was loaded";
            break;
        case Place::kBackup:
            place = " during the backup";
            break;
        case Place::kPrint:
            place = " while a report printed";
            break;
        case Place::kNewClassFile:
            place = " while a new class was written";
            break;
        case Place::kOther:
            break;
    }
    std::string what = f.printer ? "printing" : platform::disk_op_name(f.op);
    if (!f.name.empty()) what += " " + f.name;
    return "scoreloom: fatal error " + std::to_string(f.code) + " " + what + place;
}

// One handler is armed at a time and stays armed until the next call, so a screen that needs a
// different one must arm it before its first file operation.
void arm(App& app, Handler handler) {
    app.armed = handler;
}

// The slot is reset with the record, so that the emptied record is no longer tied to the file it
// came from.
void forget_loaded_class(App& app) {
    classes::clear_class(app.record);
    app.record.loaded_slot = 0;
}

namespace {

// Codes that lead to the printer's own recovery. Another code raised at kPrint gets the general
// recovery's disk messages instead.
bool is_printer_code(int code) {
    return code == 24 || code == 25 || code == 27 || code == 57 || code == 68;
}

// Callers compare the key with 'R' alone; anything else takes them to the main menu.
char retry_or_menu(App& app) {
    return upper(option_bar(app, Bar::kRetryOrMenu));
}

// General recovery, case 1: the printer stopped while a report printed.
Resumption printer_recovery(App& app, const Failure& f) {
    beep(app);
    hide_cursor(app);
    for (int row = 22; row <= 25; ++row)
        blank_row(app, row);
    app.console.locate(12, 31);
    write_in(app, Role::kAlert, f.code == 27 ? "PRINTER OUT OF PAPER" : "PRINTER NOT AVAILABLE");
    option_bar(app, Bar::kRetry);
    // A refused key beeps and is asked for again, so the loop is left by R, S or M.
    char key = upper(selection_prompt(app));
    for (;;) {
        switch (key) {
            case 'R':
                // The recovery's message and bar are replaced by the printing controls before the
                // failed operation is repeated, so PAUSE and ABORT are on the screen again while
                // the report goes on.
                hide_cursor(app);
                for (int row = 22; row <= 25; ++row)
                    blank_row(app, row);
                reports::printing_option_bar(app);
                blank_row(app, 12);
                reports::printing_status(app);
                return Resumption::kRepeat;
            case 'S':
                // The throw abandons the report. The pending item can stay set, since report_menu
                // clears it on entry.
                throw Transfer{Dest::kReportMenu};
            case 'M':
                app.pending_report = 0;
                throw Transfer{Dest::kMainMenu};
            default:
                beep(app);
                key = upper(selection_prompt(app));
        }
    }
}

// Cases 3 and 4 of the general recovery end here, whatever operation failed.
[[noreturn]] void backup_recovery_ending(App& app, const Failure& f) {
    // Starts below row 14, which holds the message just written.
    for (int row = 15; row <= 25; ++row)
        blank_row(app, row);
    const char key = retry_or_menu(app);
    app.backup_drive.clear();
    // Restored only for a failure of the backup itself: after any other, the saved slot may be
    // left from an earlier backup and would tie the loaded class to the wrong file.
    if (f.place == Place::kBackup) app.record.loaded_slot = app.backup_saved_slot;
    throw Transfer{key == 'R' ? Dest::kBackup : Dest::kMainMenu};
}

// The two cases that can resume are tested first. Everything else shows a message and ends in
// backup_recovery_ending, which always throws, so no return follows it.
Resumption general_recovery(App& app, const Failure& f) {
    if (f.place == Place::kPrint && is_printer_code(f.code)) return printer_recovery(app, f);
    if (f.place == Place::kPrintOptionsOpen && f.code == platform::code::kFileNotFound) {
        reports::create_print_options_file(app);
        return Resumption::kContinue;
    }
    beep(app);
    blank_row(app, 14);
    if (f.code == platform::code::kDiskFull || f.code == platform::code::kFileNotFound) {
        app.console.locate(14, 23);
        write_in(app, Role::kAlert, "INSUFFICIENT SPACE ON DESTINATION DISK");
    } else {
        app.console.locate(14, 22);
        write_in(app, Role::kAlert, "PROBLEM WITH DESTINATION DRIVE OR DISK");
    }
    backup_recovery_ending(app, f);
}

Resumption load_and_save_recovery(App& app, const Failure& f) {
    clear_screen(app);
    beep(app);
    // Declining a retry falls through to the end of the function, where this decides whether the
    // class is forgotten: after a failed load it is, after a failed save it stays in memory.
    const bool loading = f.place == Place::kLoadOpen || f.place == Place::kLoadRead;
    if (f.place == Place::kNewClassFile && f.code == platform::code::kFileExists) {
        // The new class's slot holds a file already: it stays as it is, the class is not
        // established, and nothing that follows may write over that file.
        app.directory.remove(app.directory.count);
        forget_loaded_class(app);
        app.console.locate(14, 22);
        write_in(app, Role::kAlarm, "PROBLEM WITH DESTINATION DRIVE OR DISK");
        throw Transfer{retry_or_menu(app) == 'R' ? Dest::kClassSelection : Dest::kMainMenu};
    }
    if (f.code == platform::code::kDiskFull) {
        app.console.locate(14, 35);
        write_in(app, Role::kAlarm, "DISK FULL");
        if (retry_or_menu(app) == 'R') {
            app.last_key.clear();
            throw Transfer{Dest::kSaveData};
        }
    } else if (f.place == Place::kLoadOpen) {
        app.console.locate(12, 30);
        write_in(app, Role::kAlarm, "PROBLEM WITH DISK DRIVE");
        if (retry_or_menu(app) == 'R') {
            app.last_key.clear();
            clear_screen(app);
            return Resumption::kRepeat;
        }
    } else {
        app.console.locate(14, 22);
        write_in(app, Role::kAlarm, "PROBLEM WITH DESTINATION DRIVE OR DISK");
        if (retry_or_menu(app) == 'R') {
            app.last_key.clear();
            // A failed read is repeated where it stopped; any other operation that gets here
            // starts again from the save screen.
            if (f.place == Place::kLoadRead) return Resumption::kRepeat;
            throw Transfer{Dest::kSaveData};
        }
    }
    // A load given up half-way must not leave a partial class that a save would write over the
    // file it came from.
    if (loading) forget_loaded_class(app);
    throw Transfer{Dest::kMainMenu};
}

// Marks a handler as running while it runs, so that a failure of its own steps is fatal.
struct Running {
    explicit Running(App& a) : app(a), was(a.console.position()) {
        app.handling_failure = true;
        app.console.set_position("recovery");
    }
    // Runs on a Transfer too. If the flag stayed set, the next failure on any screen would be
    // fatal.
    ~Running() {
        app.handling_failure = false;
        app.console.set_position(was);
    }
    App& app;
    const char* was;
};

}  // namespace

// Returns how the failed operation should resume, or throws: Transfer to go to another screen,
// FatalError to end the program.
Resumption handle_failure(App& app, const Failure& f) {
    // Tested before Running is built, because a second Running would clear the flag on its way out
    // while the first handler was still at work.
    if (app.handling_failure) throw FatalError{f};
    Running running(app);
    try {
        if (app.before_recovery) {
            // Taken out of the App before it is called, so that it runs once even if it throws.
            auto put_right = std::move(app.before_recovery);
            app.before_recovery = nullptr;
            put_right(app);
        }
        switch (app.armed) {
            case Handler::kDirectoryBuild:
                // Finding no file is an ordinary result while the directory is built, so the build
                // goes on; other failures under this handler are fatal.
                if (f.place == Place::kDirectoryOpen && f.code == platform::code::kFileNotFound) {
                    return Resumption::kContinue;
                }
                break;
            case Handler::kGeneral:
                return general_recovery(app, f);
            case Handler::kLoadAndSave:
                return load_and_save_recovery(app, f);
            case Handler::kNone:
                break;
        }
    } catch (const platform::DiskFailure& own) {
        // A handler's own file step failed: nothing is left to recover it.
        throw FatalError{Failure{own.code, Place::kOther, own.op, own.name}};
    }
    throw FatalError{f};
}

}  // namespace scoreloom::shell
