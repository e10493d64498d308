// The report menu, and the options screen that sets the page option.
#include "reports/report_menu.hpp"

#include "reports/print_options.hpp"
#include "shell/app.hpp"
#include "shell/kit.hpp"
#include "shell/recovery.hpp"

namespace scoreloom::reports {

using namespace shell;

Dest report_menu(App& app) {
    app.pending_report = 0;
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
    write_at(app, 8, 31, "1.  GRADES, ENTIRE CLASS");
    write_at(app, 10, 31, "2.  GRADES, ONE STUDENT");
    write_at(app, 12, 31, "3.  SUMMARY AVERAGES");
    write_at(app, 14, 31, "4.  ROSTER");
    write_at(app, 16, 31, "5.  OPTIONS");
    write_at(app, 18, 31, "6.  MENU");
    menu_number_prompt(app);
    for (;;) {
        const int choice = digit_value(read_key(app));
        if (choice >= 1 && choice <= 5) app.pending_report = choice;
        switch (choice) {
            case 1:
                return Dest::kClassGradeReport;
            case 2:
                // A class without assignments shows the same notice as item 1.
                return r.assignment_count == 0 ? Dest::kClassGradeReport : Dest::kRoster;
            case 3:
                return Dest::kSummaryReport;
            case 4:
                return Dest::kRosterReport;
            case 5:
                return Dest::kPrintOptions;
            case 6:
                app.pending_report = 0;
                return Dest::kMainMenu;
            default:
                beep(app);
                app.console.locate(25, 60);
                app.console.write_repeated(' ', 19);
                app.console.locate(25, 60);
        }
    }
}

Dest options_screen(App& app) {
    clear_screen(app);
    frame(app, "OPTIONS");
    write_at(app, 6, 20, "OPTION APPLIES TO REPORT OF FULL CLASS ONLY");
    write_at(app, 11, 18, "1.  BEGIN EACH STUDENT AT TOP OF PAGE");
    write_at(app, 14, 18, "2.  PRINT EACH STUDENT CONSECUTIVELY (SAVES PAPER)");
    const int current = app.page_option == 0 ? 2 : 1;
    write_at(app, 18, 29, "CURRENT SELECTION:  ");
    app.console.write(number_text(current));
    menu_number_prompt(app);
    int chosen = 0;
    while (chosen == 0) {
        chosen = digit_value(read_key(app));
        if (chosen != 1 && chosen != 2) {
            chosen = 0;
            beep(app);
            app.console.locate(25, 60);
        }
    }
    hide_cursor(app);
    app.console.locate(18, 49);
    app.console.write(number_text(chosen));
    if (chosen != current) {
        app.page_option = chosen == 1 ? 1 : 0;
        write_print_options(app, app.page_option);
    }
    return upper(option_bar(app, Bar::kSubmenu)) == 'S' ? Dest::kReportMenu : Dest::kMainMenu;
}

}  // namespace scoreloom::reports
