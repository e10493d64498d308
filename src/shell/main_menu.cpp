// The main menu: nine items and one key.
#include "shell/main_menu.hpp"

#include <array>

#include "shell/app.hpp"
#include "shell/kit.hpp"
#include "shell/recovery.hpp"

namespace scoreloom::shell {

Dest main_menu(App& app) {
    static constexpr std::array<const char*, 9> kItems{
        "1.  SELECT CLASS",      "2.  ENTER ASSIGNMENTS", "3.  ENTER GRADES",
        "4.  EXAMINE DATA",      "5.  ADD NEW STUDENTS",  "6.  PRINT REPORTS",
        "7.  SAVE DATA TO DISK", "8.  FILE MAINTENANCE",  "9.  QUIT",
    };
    static constexpr std::array<Dest, 9> kLeadsTo{
        Dest::kClassSelection, Dest::kAssignmentEntry, Dest::kGradeEntry,
        Dest::kExamineMenu,    Dest::kAddStudents,     Dest::kReportMenu,
        Dest::kSaveData,       Dest::kFileMaintenance, Dest::kQuit,
    };

    clear_screen(app);
    hide_cursor(app);
    arm(app, Handler::kGeneral);
    frame(app, "SCORELOOM");
    app.last_key.clear();
    // No report survives the main menu: a roster reached from here later shows a grade sheet
    // instead of printing one.
    app.pending_report = 0;
    if (app.record.pending_count == 0) app.record.grades_recorded = 'Y';
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        write_at(app, 6 + 2 * static_cast<int>(i), 31, kItems[i]);
    }
    menu_number_prompt(app);
    for (;;) {
        const int selection = digit_value(read_key(app));
        if (selection >= 1) return kLeadsTo[static_cast<std::size_t>(selection - 1)];
        beep(app);
    }
}

}  // namespace scoreloom::shell
