// The directory-build, load-and-save and general recovery handlers.
#include "ui/recovery.hpp"

#include <utility>

#include "record/print_options.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {

namespace {

bool is_printer_code(int code) {
    return code == 24 || code == 25 || code == 27 || code == 57 || code == 68;
}

std::string place_words(Place place) {
    switch (place) {
        case Place::kDirectoryOpen:
            return " while the class files were listed";
        case Place::kPrintOptionsOpen:
            return " while the print options were read";
        case Place::kLoadOpen:
        case Place::kLoadRead:
            return " while a class was loaded";
        case Place::kBackup:
            return " during the backup";
        case Place::kPrint:
            return " while a report printed";
        case Place::kNewClassFile:
            return " while a new class was written";
        case Place::kMarkingPeriod:
            return " while the classes were set up for the next marking period";
        case Place::kOther:
            break;
    }
    return {};
}

// What is wrong, in the teacher's words, and what the teacher can do about it.
std::pair<std::string, std::string> explanation(const Failure& f) {
    namespace code = platform::code;
    using platform::DiskOp;
    const std::string file = f.name.empty() ? std::string("the file") : f.name;
    const std::string again = " and start SCORELOOM again.";
    const std::string aside = "Move " + file + " out of this folder, or restore it from a backup," +
                              again + " The other classes are not touched.";
    switch (f.code) {
        case code::kUnreadableData:
        case code::kInputPastEnd:
            return {file + " is empty, cut short or damaged: it is not a file this program wrote.",
                    aside};
        case code::kAccessError:
            return {file + " is not a file the program can read: a folder, a link to nothing or " +
                        "another kind of file has that name.",
                    aside};
        case code::kPermissionDenied:
            if (f.op == DiskOp::kRename) {
                return {"The folder cannot be changed (it is read-only or write-protected), and " +
                            file + " has to be renumbered to close a gap in the class numbers.",
                        "Make the folder writable, or move " + file + " out of it," + again};
            }
            return {"The program is not allowed to use " + file +
                        ": the file or the folder is read-only or write-protected.",
                    "Make the folder and its files writable for you," + again};
        case code::kDiskFull:
            return {"The disk is full.", "Make room on the disk," + again};
        case code::kFileNotFound:
            return {file + " has gone from the folder.",
                    "Restore it from a backup if it is needed," + again};
        case code::kDriveNotReady:
            return {
                "The disk could not be read or written: the drive is not ready or reports an "
                "input/output error.",
                "Check the disk and its drive, restore from a backup a file that cannot be "
                "read," +
                    again};
        default:
            if (is_printer_code(f.code)) {
                return {"The printer stopped or is not there.",
                        "Check the printer, its paper and its cable," + again};
            }
            return {"The disk did not do what the program asked of it.",
                    "Check the disk and the folder," + again};
    }
}

}  // namespace

// Three lines: the code, the operation and the place; what is wrong; what the teacher can do.
std::string fatal_report(const Failure& f) {
    std::string what = f.printer ? "printing" : platform::disk_op_name(f.op);
    if (!f.name.empty()) what += " " + f.name;
    const auto [wrong, remedy] = explanation(f);
    return "scoreloom: fatal error " + std::to_string(f.code) + " " + what + place_words(f.place) +
           "\n" + wrong + "\n" + remedy;
}

void arm(App& app, Handler handler) {
    app.armed = handler;
}

void forget_loaded_class(App& app) {
    record::clear_class(app.record);
    app.record.loaded_slot = 0;
}

namespace {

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
    char key = upper(selection_prompt(app));
    for (;;) {
        switch (key) {
            case 'R':
                hide_cursor(app);
                for (int row = 22; row <= 25; ++row)
                    blank_row(app, row);
                if (app.redraw_printing) app.redraw_printing(app);
                return Resumption::kRepeat;
            case 'S':
                throw Transfer{Dest::kReportMenu};
            case 'M':
                app.pending_report = PendingReport::kNone;
                throw Transfer{Dest::kMainMenu};
            default:
                beep(app);
                key = upper(selection_prompt(app));
        }
    }
}

// Cases 3 and 4 of the general recovery end here, whatever operation failed.
[[noreturn]] void backup_recovery_ending(App& app, const Failure& f) {
    for (int row = 15; row <= 25; ++row)
        blank_row(app, row);
    const char key = retry_or_menu(app);
    app.backup_drive.clear();
    if (f.place == Place::kBackup) app.record.loaded_slot = app.backup_saved_slot;
    if (f.place == Place::kMarkingPeriod && app.set_up_committed) {
        // Every class's new content is staged: the set-up is finished, never begun again with a
        // backup, which would copy the classes set up already over the older backup. R finishes
        // it on the set-up's own screen; any other key finishes it here, and a failure then ends
        // the program, the staged files waiting for the next start.
        if (key == 'R') throw Transfer{Dest::kMarkingPeriodSetup};
        finish_set_up(app);
        app.maintenance_task = MaintenanceTask::kNone;
        throw Transfer{Dest::kMainMenu};
    }
    // The backup starts again in the task it served only when file maintenance itself failed:
    // after any other failure it is a plain backup, and a task given up is over.
    const bool maintenance = f.place == Place::kBackup || f.place == Place::kMarkingPeriod;
    if (key != 'R' || !maintenance) app.maintenance_task = MaintenanceTask::kNone;
    throw Transfer{key == 'R' ? Dest::kBackup : Dest::kMainMenu};
}

Resumption general_recovery(App& app, const Failure& f) {
    if (f.place == Place::kPrint && is_printer_code(f.code)) return printer_recovery(app, f);
    if (f.place == Place::kPrintOptionsOpen && f.code == platform::code::kFileNotFound) {
        try {
            record::create_print_options_file(app.files.disk());
        } catch (const platform::DiskFailure&) {
            // A full or read-only disk: no class is at stake, so the run starts with page
            // option 0 and the file is made at a later start.
            app.files.disk().discard();
        }
        app.page_option = 0;
        return Resumption::kContinue;
    }
    beep(app);
    blank_row(app, 14);
    if (f.code == platform::code::kDiskFull || f.code == platform::code::kFileNotFound) {
        app.console.locate(14, 23);
        write_in(app, Role::kAlert, "INSUFFICIENT SPACE ON DESTINATION DISK");
        // A copy missing after the backup's copy step: no partial backup is left on the
        // destination. Only the destination drive's folder is touched, never the working one.
        if (f.code == platform::code::kFileNotFound && f.place == Place::kBackup &&
            !app.backup_drive.empty()) {
            app.drives.disk(app.backup_drive[0]).remove_class_files();
        }
    } else {
        app.console.locate(14, 22);
        write_in(app, Role::kAlert, "PROBLEM WITH DESTINATION DRIVE OR DISK");
    }
    backup_recovery_ending(app, f);
}

Resumption load_and_save_recovery(App& app, const Failure& f) {
    clear_screen(app);
    beep(app);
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
    ~Running() {
        app.handling_failure = false;
        app.console.set_position(was);
    }
    App& app;
    const char* was;
};

}  // namespace

Resumption handle_failure(App& app, const Failure& f) {
    if (app.handling_failure) throw FatalError{f};
    Running running(app);
    try {
        if (app.before_recovery) {
            auto put_right = std::move(app.before_recovery);
            app.before_recovery = nullptr;
            put_right(app);
        }
        switch (app.armed) {
            case Handler::kDirectoryBuild:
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

}  // namespace scoreloom::ui
