// The main menu: nine items and one key.
#include "app/main_menu.hpp"

#include <array>
#include <iterator>
#include <string_view>

#include "ui/app.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::app {

using namespace ui;

Dest main_menu(App& app) {
    static constexpr std::string_view kItems[] = {
        "1.  SELECT CLASS",      "2.  ENTER ASSIGNMENTS", "3.  ENTER GRADES",
        "4.  EXAMINE DATA",      "5.  ADD NEW STUDENTS",  "6.  PRINT REPORTS",
        "7.  SAVE DATA TO DISK", "8.  FILE MAINTENANCE",  "9.  QUIT",
    };
    static constexpr NumberedMenu kMenu{6, 2, 31, kItems, MenuRefusal::kBeep};
    static constexpr std::array<Dest, std::size(kItems)> kLeadsTo{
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
    app.pending_report = PendingReport::kNone;
    if (app.record.pending_count == 0) app.record.grades_recorded = 'Y';
    return kLeadsTo[static_cast<std::size_t>(numbered_menu(app, kMenu) - 1)];
}

}  // namespace scoreloom::app
