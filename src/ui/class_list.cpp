// Drawing the class list from the directory.
#include "ui/class_list.hpp"

#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {

// Shows the directory as a numbered list, one class to a row, and answers an empty directory with
// a message.
void draw_class_list(App& app) {
    for (int k = 1; k <= app.directory.count; ++k) {
        // Two-digit numbers start one column further left, so the periods line up.
        app.console.locate(4 + k, k < 10 ? 30 : 29);
        app.console.write(number_text(k));
        app.console.write(". ");
        app.console.write(app.directory.entry(k));
    }
}

bool no_classes_on_file(App& app) {
    if (app.directory.count > 0) return false;
    clear_screen(app);
    standard_message(app, Message::kNoClasses);
    menu_pause(app);
    return true;
}

}  // namespace scoreloom::ui
