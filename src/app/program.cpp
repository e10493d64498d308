// The run loop: each screen returns where control goes next, and the loop goes there.
#include "app/program.hpp"

#include "app/main_menu.hpp"
#include "app/startup.hpp"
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
#include "platform/enum_table.hpp"
#include "reports/class_reports.hpp"
#include "reports/grade_report.hpp"
#include "reports/report_menu.hpp"
#include "ui/app.hpp"

namespace scoreloom::app {

using ui::App;
using ui::Dest;

namespace {

// A destination's name, for reports of where the program stood, and its screen (none for
// kQuit, which ends the run loop).
struct Destination {
    Dest dest;
    const char* name;
    // The whole contract between the loop and a screen: it gets the shared state and gives back
    // the next destination.
    Dest (*screen)(App&);
};

// A new destination needs its row here, at the place its enumerator has in Dest; the assertion
// below stops the build otherwise.
constexpr platform::EnumTable<Dest, Destination> kDestinations{{
    {Dest::kStartup, "start-up", startup},
    {Dest::kMainMenu, "main menu", main_menu},
    {Dest::kQuit, "quit", nullptr},
    {Dest::kClassSelection, "class selection", classes::class_selection_menu},
    {Dest::kAssignmentEntry, "assignment entry", grading::assignment_entry},
    {Dest::kGradeEntry, "grade entry", grading::grade_entry},
    {Dest::kExamineMenu, "examine menu", examine::examine_menu},
    {Dest::kAddStudents, "adding students", classes::add_students},
    {Dest::kReportMenu, "report menu", reports::report_menu},
    {Dest::kSaveData, "save data", classes::save_data_to_disk},
    {Dest::kFileMaintenance, "file maintenance", maintenance::file_maintenance_menu},
    {Dest::kBackup, "backup", maintenance::backup},
    {Dest::kNextMarkingPeriod, "next marking period", maintenance::next_marking_period},
    {Dest::kMarkingPeriodSetup, "marking period set-up", maintenance::marking_period_setup},
    {Dest::kEraseAllClasses, "erase all classes", maintenance::erase_all_classes},
    {Dest::kClassList, "class list", classes::class_list},
    {Dest::kNewClass, "new class", classes::new_class},
    {Dest::kRoster, "roster", classes::roster},
    {Dest::kClassGradeReport, "grade report", reports::class_grade_report},
    {Dest::kSummaryReport, "summary report", reports::summary_report},
    {Dest::kRosterReport, "roster report", reports::roster_report},
    {Dest::kStudentGradeReport, "student grade report", reports::student_grade_report},
    {Dest::kPrintOptions, "print options", reports::options_screen},
    {Dest::kSummaryAverages, "summary averages", examine::summary_averages},
    {Dest::kGradeSheet, "grade sheet", examine::grade_sheet},
    {Dest::kStudentRevision, "student revision", classes::student_revision},
    {Dest::kAssignmentList, "assignment list", examine::assignment_list},
    {Dest::kSubjectList, "subject list", examine::subject_list},
}};
static_assert(platform::rows_match_enum(kDestinations, &Destination::dest),
              "one row for each destination, in the order of Dest");

// Shows the destination's screen and returns where it leads.
Dest dispatch(App& app, Dest d) {
    const Destination* row = platform::row_of(kDestinations, d);
    // A value with no row, or a row with no screen, gives kQuit, so the loop ends in the ordinary
    // way instead of calling through a null pointer.
    return row != nullptr && row->screen != nullptr ? row->screen(app) : Dest::kQuit;
}

}  // namespace

// The result is never null: a value outside the table gives "?". The names are string literals, so
// the pointer stays valid for the whole run.
const char* dest_name(Dest d) {
    const Destination* row = platform::row_of(kDestinations, d);
    return row != nullptr ? row->name : "?";
}

namespace {

// The screen as the program leaves it: cleared, in the colours it was drawn with last.
void clear_for_exit(platform::Console& console) {
    console.screen().clear();
    console.screen().show_cursor(true);
    // Comes last because it hands the console's screen to the terminal: the clearing and the
    // cursor change must already be in it.
    console.terminal().present(console.screen());
}

}  // namespace

// The console and the App live on this call's stack and end with the run; the terminal, disk and
// printer belong to the caller and must outlast it.
Outcome run_program(platform::Terminal& terminal, platform::Disk& disk, platform::Printer& printer,
                    const platform::Settings& settings, const platform::Drives& drives) {
    platform::Console console(terminal);
    App app(console, disk, printer, settings);
    // Set before the loop starts, so that the drives are in the shared state when the first screen
    // runs.
    app.drives = drives;
    return run_program(app);
}

// Each screen returns before the next is called, so the stack does not grow however long the
// teacher moves about. A screen either returns a destination or throws: a Transfer keeps the loop
// going, while BreakExit and FatalError end it.
Outcome run_program(App& app, const std::function<void(App&)>& after_startup) {
    platform::Console& console = app.console;
    platform::Disk& disk = app.files.disk();
    Dest next = Dest::kStartup;
    try {
        while (next != Dest::kQuit) {
            // Set before the screen runs, so that a report made during it names this screen and
            // not the one before.
            console.set_position(dest_name(next));
            // Kept because the dispatch overwrites next, while the test after it asks which screen
            // has just run.
            const Dest now = next;
            try {
                next = dispatch(app, next);
                // Reached only when start-up returns normally; a Transfer out of it skips the
                // call. At this point now is kStartup and next is already kMainMenu. The call is
                // inside the inner try, so a Transfer thrown by after_startup also chooses the
                // next screen.
                if (now == Dest::kStartup && after_startup) after_startup(app);
            } catch (const ui::Transfer& transfer) {
                // The throw left next at the abandoned screen, so without this line the same
                // screen would run again. This handler is inside the loop and the run goes on; the
                // two below are outside it.
                next = transfer.to;
            }
        }
        clear_for_exit(console);
        return Outcome{Outcome::Kind::kQuit, {}};
    } catch (const platform::BreakExit&) {
        // The disk and the print job are dealt with before the terminal is touched, so trouble in
        // clearing the screen cannot keep them from being dropped.
        disk.discard();
        app.files.drop_print();
        clear_for_exit(console);
        return Outcome{Outcome::Kind::kBreak, {}};
    } catch (const ui::FatalError& fatal) {
        disk.discard();
        app.files.drop_print();
        clear_for_exit(console);
        // The report is returned and not drawn, since the screen has just been cleared; showing it
        // is left to the caller.
        return Outcome{Outcome::Kind::kFatal, ui::fatal_report(fatal.failure)};
    }
}

}  // namespace scoreloom::app
