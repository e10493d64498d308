// The run loop: each screen returns where control goes next, and the loop goes there.
#include "shell/program.hpp"

#include "classes/add_students.hpp"
#include "classes/class_selection.hpp"
#include "classes/new_class.hpp"
#include "classes/roster.hpp"
#include "classes/save_data.hpp"
#include "examine/assignment_list.hpp"
#include "examine/examine_menu.hpp"
#include "examine/grade_sheet.hpp"
#include "examine/subject_list.hpp"
#include "grading/assignment_entry.hpp"
#include "grading/grade_entry.hpp"
#include "maintenance/backup.hpp"
#include "maintenance/file_maintenance.hpp"
#include "maintenance/marking_period.hpp"
#include "reports/class_reports.hpp"
#include "reports/grade_report.hpp"
#include "reports/report_menu.hpp"
#include "shell/app.hpp"
#include "shell/main_menu.hpp"
#include "shell/startup.hpp"

namespace scoreloom::shell {

// The names are string literals because the pointer is kept: run_program hands it to the console
// as its position, and the recovery's Running holds it and puts it back later. The switch has no
// default, so a compiler can warn about a destination without a name; "?" is left for a value
// outside those listed.
const char* dest_name(Dest d) {
    switch (d) {
        case Dest::kStartup:
            return "start-up";
        case Dest::kMainMenu:
            return "main menu";
        case Dest::kQuit:
            return "quit";
        case Dest::kClassSelection:
            return "class selection";
        case Dest::kAssignmentEntry:
            return "assignment entry";
        case Dest::kGradeEntry:
            return "grade entry";
        case Dest::kExamineMenu:
            return "examine menu";
        case Dest::kAddStudents:
            return "adding students";
        case Dest::kReportMenu:
            return "report menu";
        case Dest::kSaveData:
            return "save data";
        case Dest::kFileMaintenance:
            return "file maintenance";
        case Dest::kBackup:
            return "backup";
        case Dest::kNextMarkingPeriod:
            return "next marking period";
        case Dest::kMarkingPeriodSetup:
            return "marking period set-up";
        case Dest::kEraseAllClasses:
            return "erase all classes";
        case Dest::kClassList:
            return "class list";
        case Dest::kNewClass:
            return "new class";
        case Dest::kRoster:
            return "roster";
        case Dest::kClassGradeReport:
            return "grade report";
        case Dest::kSummaryReport:
            return "summary report";
        case Dest::kRosterReport:
            return "roster report";
        case Dest::kStudentGradeReport:
            return "student grade report";
        case Dest::kPrintOptions:
            return "print options";
        case Dest::kSummaryAverages:
            return "summary averages";
        case Dest::kGradeSheet:
            return "grade sheet";
        case Dest::kStudentRevision:
            return "student revision";
        case Dest::kAssignmentList:
            return "assignment list";
        case Dest::kSubjectList:
            return "subject list";
    }
    return "?";
}

namespace {

// Runs one screen to its end and passes on the destination it returns. A screen may also leave by
// throwing Transfer, which run_program catches, so code placed after a call here would not always
// run. A new destination needs a case here as well as in dest_name: without one it falls out of
// the switch and ends the program as kQuit does.
Dest dispatch(App& app, Dest d) {
    switch (d) {
        case Dest::kStartup:
            return startup(app);
        case Dest::kMainMenu:
            return main_menu(app);
        case Dest::kSaveData:
            return classes::save_data_to_disk(app);
        case Dest::kAssignmentEntry:
            return grading::assignment_entry(app);
        case Dest::kGradeEntry:
            return grading::grade_entry(app);
        case Dest::kClassSelection:
            return classes::class_selection_menu(app);
        case Dest::kClassList:
            return classes::class_list(app);
        case Dest::kNewClass:
            return classes::new_class(app);
        case Dest::kAddStudents:
            return classes::add_students(app);
        case Dest::kExamineMenu:
            return examine::examine_menu(app);
        case Dest::kSummaryAverages:
            return examine::summary_averages(app);
        case Dest::kRoster:
            return classes::roster(app);
        case Dest::kSubjectList:
            return examine::subject_list(app);
        case Dest::kStudentRevision:
            return classes::student_revision(app);
        case Dest::kGradeSheet:
            return examine::grade_sheet(app);
        case Dest::kAssignmentList:
            return examine::assignment_list(app);
        case Dest::kFileMaintenance:
            return maintenance::file_maintenance_menu(app);
        case Dest::kBackup:
            return maintenance::backup(app);
        case Dest::kNextMarkingPeriod:
            return maintenance::next_marking_period(app);
        case Dest::kMarkingPeriodSetup:
            return maintenance::marking_period_setup(app);
        case Dest::kEraseAllClasses:
            return maintenance::erase_all_classes(app);
        case Dest::kReportMenu:
            return reports::report_menu(app);
        case Dest::kPrintOptions:
            return reports::options_screen(app);
        case Dest::kClassGradeReport:
            return reports::class_grade_report(app);
        case Dest::kStudentGradeReport:
            return reports::student_grade_report(app);
        case Dest::kSummaryReport:
            return reports::summary_report(app);
        case Dest::kRosterReport:
            return reports::roster_report(app);
        case Dest::kQuit:
            break;
    }
    return Dest::kQuit;
}

// The screen as the program leaves it: cleared, in the colours it was drawn with last.
void clear_for_exit(platform::Console& console) {
    // The screen is changed first and presented last, so the terminal receives it already cleared
    // and with the cursor shown, even if the last screen had hidden the cursor.
    console.screen().clear();
    console.screen().show_cursor(true);
    console.terminal().present(console.screen());
}

}  // namespace

// Builds the console and the shared state for one run. App keeps references to the console and the
// settings, so the console is declared before it and destroyed after it. The drives are not a
// constructor argument and must be set before the loop starts.
Outcome run_program(platform::Terminal& terminal, platform::Disk& disk, platform::Printer& printer,
                    const platform::Settings& settings, const platform::Drives& drives) {
    platform::Console console(terminal);
    App app(console, disk, printer, settings);
    app.drives = drives;
    return run_program(app);
}

// Runs screens until one leads to kQuit. Transfer is caught inside the loop and only changes the
// destination; BreakExit and FatalError are caught outside it and end the run. Each way out clears
// the screen and returns its own kind of Outcome.
Outcome run_program(App& app, const std::function<void(App&)>& after_startup) {
    platform::Console& console = app.console;
    platform::Disk& disk = app.files.disk();
    Dest next = Dest::kStartup;
    try {
        while (next != Dest::kQuit) {
            // Set before the screen runs, so that the position names the screen at work if
            // something fails in it.
            console.set_position(dest_name(next));
            // next is overwritten by the dispatch, so the screen just run is remembered here for
            // the start-up test below.
            const Dest now = next;
            try {
                next = dispatch(app, next);
                // The hook runs after start-up has returned normally. If start-up leaves by
                // Transfer, this line is skipped and the hook is not called later unless kStartup
                // is dispatched again.
                if (now == Dest::kStartup && after_startup) after_startup(app);
            } catch (const Transfer& transfer) {
                // The throw has already unwound the screen, so its local objects are gone; a
                // Printout without end(), for example, has dropped its job. The loop then goes on
                // as if the screen had returned this destination.
                next = transfer.to;
            }
        }
        clear_for_exit(console);
        return Outcome{Outcome::Kind::kQuit, {}};
    } catch (const platform::BreakExit&) {
        // Unlike a normal quit, a break can come in the middle of an operation, so the disk's
        // unfinished work and the print job are given up before the screen is cleared. A Printout
        // unwound on the way here may have dropped the job already, so drop_print can be called
        // twice.
        disk.discard();
        app.files.drop_print();
        clear_for_exit(console);
        return Outcome{Outcome::Kind::kBreak, {}};
    } catch (const FatalError& fatal) {
        disk.discard();
        app.files.drop_print();
        clear_for_exit(console);
        // The message goes back to the caller in the Outcome and is not drawn on the console,
        // which has just been cleared.
        return Outcome{Outcome::Kind::kFatal, fatal_report(fatal.failure)};
    }
}

}  // namespace scoreloom::shell
