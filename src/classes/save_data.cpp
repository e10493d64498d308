// SAVE DATA TO DISK: the counts of the loaded class, the save and its confirmation.
#include "classes/save_data.hpp"

#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::classes {

using namespace ui;

// Shows the student and assignment counts of the loaded class, saves it and confirms, then returns
// to the main menu; with no class loaded it shows a message instead.
Dest save_data_to_disk(App& app) {
    clear_screen(app);
    if (!app.record.loaded()) {
        standard_message(app, Message::kNoClassLoaded);
        menu_pause(app);
        return Dest::kMainMenu;
    }
    arm(app, Handler::kLoadAndSave);
    frame(app, app.record.subject);
    write_at(app, 10, 15, "NUMBER OF STUDENTS: ");
    app.console.write(number_text(app.record.student_count));
    hide_cursor(app);
    write_at(app, 13, 15, "NUMBER OF ASSIGNMENTS: ");
    app.console.write(number_text(app.record.assignment_count));
    save_class(app, record::ChangeKind::kSaved);
    // Written after save_class has returned, so an exception thrown by the save would leave the
    // screen without this confirmation.
    write_at(app, 18, 27, "DATA IS NOW SAVED TO DISK");
    menu_pause(app);
    return Dest::kMainMenu;
}

}  // namespace scoreloom::classes
