// Reading the keys of the bars the examine screens share.
#include "ui/examine_keys.hpp"

#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {

// Turns the keys of the examine screens' bars into the next destination or a checked letter,
// beeping and reading again until a key fits. Both bars that offer M leave through one function,
// which resets the examine selection.
Dest leave_to_main_menu(App& app) {
    app.examine_selection = ExamineSelection::kNone;
    return Dest::kMainMenu;
}

Dest submenu_or_menu(App& app, char key) {
    for (;;) {
        switch (upper(key)) {
            case 'S':
                return Dest::kExamineMenu;
            case 'M':
                return leave_to_main_menu(app);
            default:
                beep(app);
                key = read_key(app);
        }
    }
}

Dest revision_accepted(App& app, const char* word, Dest examine) {
    revision_accepted_bar(app, word);
    for (;;) {
        switch (upper(selection_prompt(app))) {
            case 'E':
                return examine;
            case 'S':
                return Dest::kExamineMenu;
            case 'M':
                // M alone empties last_key; E and S leave it as it stands.
                app.last_key.clear();
                return leave_to_main_menu(app);
            default:
                beep(app);
        }
    }
}

char page_choice(App& app, std::string_view letters) {
    char key = selection_prompt(app);
    while (key == 0 || letters.find(upper(key)) == std::string_view::npos) {
        beep(app);
        app.console.locate(25, 51);
        key = read_key(app);
        // Refused keys are stored too, since the loop tests a key only after this.
        app.last_key.assign(1, key);
    }
    return upper(key);
}

}  // namespace scoreloom::ui
