// The file maintenance menu and the confirmation bar of its destructive tasks.
#include "maintenance/file_maintenance.hpp"

#include <iterator>
#include <string_view>

#include "ui/app.hpp"
#include "ui/class_list.hpp"
#include "ui/kit.hpp"

namespace scoreloom::maintenance {

using namespace ui;

// Turns a menu answer into two results: the task left in app.maintenance_task and the screen
// returned to the caller. The stored task outlives this call, and the backup reads it at its end
// to choose between its completion message and the marking period set-up. It is therefore reset
// before the check for classes, so that an early return leaves no old task behind. The other
// functions are the shared opening and key prompt of the destructive screens.
Dest file_maintenance_menu(App& app) {
    clear_screen(app);
    app.maintenance_task = MaintenanceTask::kNone;
    if (no_classes_on_file(app)) return Dest::kMainMenu;
    frame(app, "FILE MAINTENANCE");
    hide_cursor(app);
    static constexpr std::string_view kItems[] = {
        "1.  BACK UP ALL CLASSES",
        "2.  SET UP NEXT MARKING PERIOD",
        "3.  ERASE ALL CLASSES",
        "4.  MENU",
    };
    static constexpr NumberedMenu kMenu{8, 3, 29, kItems, MenuRefusal::kCursorToAnswer};
    struct Item {
        MaintenanceTask task;
        Dest leads_to;
    };
    static constexpr Item kLeadsTo[] = {
        {MaintenanceTask::kBackup, Dest::kBackup},
        {MaintenanceTask::kNextMarkingPeriod, Dest::kNextMarkingPeriod},
        {MaintenanceTask::kEraseAllClasses, Dest::kEraseAllClasses},
        {MaintenanceTask::kNone, Dest::kMainMenu},
    };
    static_assert(std::size(kLeadsTo) == std::size(kItems));
    // Answers count from 1 and the table from 0: answer 2 picks kLeadsTo[1], the next marking
    // period.
    const Item& item = kLeadsTo[numbered_menu(app, kMenu) - 1];
    app.maintenance_task = item.task;
    return item.leads_to;
}

void caution(App& app, const char* title, int row) {
    clear_screen(app);
    frame(app, title);
    beep(app);
    // erase_all_classes later blanks this word by its position, so the column must match there.
    app.console.locate(row, 38);
    write_in(app, Role::kAlert, "CAUTION");
}

bool setup_confirmed(App& app) {
    app.console.locate(21, 15);
    option_item(app, "ABORT");
    app.console.write_repeated(' ', 10);
    option_item(app, "PROCEED WITH SETUP");
    app.console.write_repeated(' ', 10);
    write_in(app, Role::kHighlight, "SELECTION: ");
    show_cursor(app);
    if (upper(read_key(app)) == 'P') return true;
    app.last_key.clear();
    return false;
}

}  // namespace scoreloom::maintenance
