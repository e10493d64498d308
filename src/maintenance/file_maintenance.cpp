// The file maintenance menu and the confirmation bar of its destructive tasks.
#include "maintenance/file_maintenance.hpp"

#include "shell/app.hpp"
#include "shell/class_list.hpp"
#include "shell/kit.hpp"

namespace scoreloom::maintenance {

using namespace shell;

Dest file_maintenance_menu(App& app) {
    clear_screen(app);
    app.maintenance_task = 0;
    if (no_classes_on_file(app)) return Dest::kMainMenu;
    frame(app, "FILE MAINTENANCE");
    hide_cursor(app);
    write_at(app, 8, 29, "1.  BACK UP ALL CLASSES");
    write_at(app, 11, 29, "2.  SET UP NEXT MARKING PERIOD");
    write_at(app, 14, 29, "3.  ERASE ALL CLASSES");
    write_at(app, 17, 29, "4.  MENU");
    menu_number_prompt(app);
    for (;;) {
        const int task = digit_value(read_key(app));
        if (task >= 1 && task <= 4) app.maintenance_task = task;
        switch (task) {
            case 1:
                return Dest::kBackup;
            case 2:
                return Dest::kNextMarkingPeriod;
            case 3:
                return Dest::kEraseAllClasses;
            case 4:
                return Dest::kMainMenu;
            default:
                beep(app);
                app.console.locate(25, 60);
        }
    }
}

void caution(App& app, const char* title, int row) {
    clear_screen(app);
    frame(app, title);
    beep(app);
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
