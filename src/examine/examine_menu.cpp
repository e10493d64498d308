// The examine menu and the summary averages of the loaded class, eighteen students a screen.
#include "examine/examine_menu.hpp"

#include "examine/average_fields.hpp"
#include "shell/app.hpp"
#include "shell/examine_keys.hpp"
#include "shell/kit.hpp"
#include "shell/recovery.hpp"

namespace scoreloom::examine {

using namespace shell;

Dest examine_menu(App& app) {
    app.examine_selection = 0;
    app.pending_report = 0;
    clear_screen(app);
    frame(app, "EXAMINE DATA");
    arm(app, Handler::kGeneral);
    hide_cursor(app);
    write_at(app, 8, 31, "1.  SUMMARY AVERAGES");
    write_at(app, 10, 31, "2.  GRADES");
    write_at(app, 12, 31, "3.  ASSIGNMENTS");
    write_at(app, 14, 31, "4.  LIST OF SUBJECTS");
    write_at(app, 16, 31, "5.  RETURN TO MENU");
    menu_number_prompt(app);
    static constexpr Dest kLeadsTo[] = {Dest::kSummaryAverages, Dest::kRoster,
                                        Dest::kAssignmentList, Dest::kSubjectList};
    for (;;) {
        const int selection = digit_value(read_key(app));
        if (selection >= 1 && selection <= 4) {
            app.examine_selection = selection;
            return kLeadsTo[selection - 1];
        }
        if (selection == 5) return leave_to_main_menu(app);
        beep(app);
        app.console.locate(25, 60);
        app.console.write_repeated(' ', 19);
        app.console.locate(25, 60);
    }
}

namespace {

void summary_frame(App& app) {
    frame(app, "GRADE AVERAGES (%)   \xBA   SUBJECT: " + app.record.subject);
}

void summary_entry(App& app, int j) {
    const int p = (j - 1) % 18;
    const int row = 6 + 2 * (p % 9);
    const bool left = p < 9;
    const std::string label = record::number_label(j);
    app.console.locate(row, left ? 1 : 41);
    app.console.write(left && j < 10 ? " " + label : label);
    app.console.write(". ");
    app.console.write(app.record.name(j));
    app.console.locate(row, left ? 31 : 70);
    average_field(app, record::student_average(app.record, j));
}

}  // namespace

Dest summary_averages(App& app) {
    const record::ClassRecord& r = app.record;
    clear_screen(app);
    if (r.loaded()) summary_frame(app);
    if (r.student_count == 0 || r.assignment_count == 0) {
        standard_message(app, !r.loaded()            ? Message::kNoClassLoaded
                              : r.student_count == 0 ? Message::kNoStudents
                                                     : Message::kNoGrades);
        return submenu_or_menu(app, option_bar(app, Bar::kSubmenu));
    }
    hide_cursor(app);
    for (int j = 1; j <= r.student_count; ++j) {
        summary_entry(app, j);
        if ((j == 18 || j == 36) && j < r.student_count) {
            const char key = upper(option_bar(app, Bar::kNextScreen));
            if (key == 'M') return leave_to_main_menu(app);
            if (key == 'S') return Dest::kExamineMenu;
            clear_screen(app);
            summary_frame(app);
            hide_cursor(app);
        }
    }
    return submenu_or_menu(app, option_bar(app, Bar::kShortSubmenu));
}

}  // namespace scoreloom::examine
