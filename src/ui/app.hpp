// The program's shared state, handed to every screen: one class record, one directory, and the
// rest.
#pragma once

#include <functional>
#include <string>

#include "platform/console.hpp"
#include "platform/drives.hpp"
#include "platform/settings.hpp"
#include "record/class_directory.hpp"
#include "record/class_record.hpp"
#include "ui/gateway.hpp"

namespace scoreloom::ui {

enum class Handler { kNone, kDirectoryBuild, kLoadAndSave, kGeneral };

// The report being run: its item on the report menu, which has the same number.
enum class PendingReport {
    kNone = 0,
    kClassGrades = 1,    // grades, entire class
    kStudentGrades = 2,  // grades, one student
    kSummary = 3,        // summary averages
    kRoster = 4,         // roster
    kOptions = 5,        // the options screen
};

// The item chosen on the examine menu, with its number there.
enum class ExamineSelection {
    kNone = 0,
    kSummaryAverages = 1,
    kGrades = 2,
    kAssignments = 3,
    kSubjects = 4,
};

// The file maintenance task chosen last, with its number on the file maintenance menu.
enum class MaintenanceTask {
    kNone = 0,
    kBackup = 1,
    kNextMarkingPeriod = 2,
    kEraseAllClasses = 3,
};

struct App {
    App(platform::Console& c, platform::Disk& d, platform::Printer& p, const platform::Settings& s)
        : console(c), settings(s), files(*this, d, p) {}

    platform::Console& console;
    const platform::Settings& settings;
    Gateway files;

    bool monochrome = false;
    record::ClassRecord record;
    record::ClassDirectory directory;
    int page_option = 0;  // 1 or other non-zero: each grade sheet starts at the top of a page
    PendingReport pending_report = PendingReport::kNone;
    std::string last_key;  // empty, or the one character last read by a prompt or bar
    ExamineSelection examine_selection = ExamineSelection::kNone;
    int chosen_student = 0;  // the student picked on the roster screen

    Handler armed = Handler::kNone;
    // Set by an operation that must put things right before any handler's screen is shown; run
    // once, as the first of the handler's own steps.
    std::function<void(App&)> before_recovery;
    bool handling_failure = false;  // a handler is running: a further failure is fatal
    // What the printer recovery draws again under its message when the teacher retries: the
    // controls of the report being printed. Set by the report's job while it lasts.
    std::function<void(App&)> redraw_printing;

    // The backup's destination drive letter and the loaded slot it saved when it started.
    std::string backup_drive;
    int backup_saved_slot = 0;
    // Drives A, B and C, and the file maintenance task chosen last.
    platform::Drives drives;
    MaintenanceTask maintenance_task = MaintenanceTask::kNone;
    // The set-up of the next marking period has staged every class's new file and marked the
    // folder so: from then on it is finished, never undone nor begun again with a backup.
    bool set_up_committed = false;
};

}  // namespace scoreloom::ui
