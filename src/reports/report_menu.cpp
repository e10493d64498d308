// The report menu, and the options screen that sets the page option.
#include "reports/report_menu.hpp"

#include <iterator>
#include <string_view>

#include "reports/print_options.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::reports {

using namespace ui;

// The chosen number picks an entry from two parallel tables, and the entry stays in
// app.pending_report for the screen it leads to. A class that is not loaded, or has no students,
// gets a notice and goes back to the main menu with nothing pending.
Dest report_menu(App& app) {
    app.pending_report = PendingReport::kNone;
    clear_screen(app);
    frame(app, "PRINTED REPORTS");
    arm(app, Handler::kGeneral);
    const record::ClassRecord& r = app.record;
    if (!r.loaded() || r.student_count == 0) {
        standard_message(app, r.loaded() ? Message::kNoStudents : Message::kNoClassLoaded);
        menu_pause(app);
        return Dest::kMainMenu;
    }
    hide_cursor(app);
    static constexpr std::string_view kItems[] = {
        "1.  GRADES, ENTIRE CLASS",
        "2.  GRADES, ONE STUDENT",
        "3.  SUMMARY AVERAGES",
        "4.  ROSTER",
        "5.  OPTIONS",
        "6.  MENU",
    };
    static constexpr NumberedMenu kMenu{8, 2, 31, kItems, MenuRefusal::kAnswerCleared};
    static constexpr PendingReport kReports[] = {
        PendingReport::kClassGrades, PendingReport::kStudentGrades, PendingReport::kSummary,
        PendingReport::kRoster,      PendingReport::kOptions,       PendingReport::kNone,
    };
    // The answer to kItems indexes kReports, so a menu item added without its report would read
    // past the table. The order of the two is not checked here.
    static_assert(std::size(kReports) == std::size(kItems));
    // Menu numbers start at 1: answer 2 reads kReports[1], kStudentGrades.
    app.pending_report = kReports[numbered_menu(app, kMenu) - 1];
    switch (app.pending_report) {
        case PendingReport::kClassGrades:
            return Dest::kClassGradeReport;
        case PendingReport::kStudentGrades:
            // A class without assignments shows the same notice as item 1.
            return r.assignment_count == 0 ? Dest::kClassGradeReport : Dest::kRoster;
        case PendingReport::kSummary:
            return Dest::kSummaryReport;
        case PendingReport::kRoster:
            return Dest::kRosterReport;
        case PendingReport::kOptions:
            return Dest::kPrintOptions;
        case PendingReport::kNone:
            break;
    }
    return Dest::kMainMenu;
}

Dest options_screen(App& app) {
    clear_screen(app);
    frame(app, "OPTIONS");
    write_at(app, 6, 20, "OPTION APPLIES TO REPORT OF FULL CLASS ONLY");
    // The option is stored as zero or non-zero but shown as a menu number: 0 shows as 2, anything
    // else as 1.
    const int current = app.page_option == 0 ? 2 : 1;
    write_at(app, 18, 29, "CURRENT SELECTION:  ");
    app.console.write(number_text(current));
    static constexpr std::string_view kItems[] = {
        "1.  BEGIN EACH STUDENT AT TOP OF PAGE",
        "2.  PRINT EACH STUDENT CONSECUTIVELY (SAVES PAPER)",
    };
    static constexpr NumberedMenu kMenu{11, 3, 18, kItems, MenuRefusal::kCursorToAnswer};
    const int chosen = numbered_menu(app, kMenu);
    hide_cursor(app);
    // The label starts at column 29 and is 20 characters long, so column 49 overwrites the number
    // drawn before the menu.
    app.console.locate(18, 49);
    app.console.write(number_text(chosen));
    // Choosing the current setting again leaves the file untouched. Otherwise the option in memory
    // changes first, and the write reports no result back.
    if (chosen != current) {
        app.page_option = chosen == 1 ? 1 : 0;
        write_print_options(app, app.page_option);
    }
    return upper(option_bar(app, Bar::kSubmenu)) == 'S' ? Dest::kReportMenu : Dest::kMainMenu;
}

}  // namespace scoreloom::reports
