// The questions and the confirmation that the revise-or-delete screens share.
#include "ui/revise_or_delete.hpp"

#include <string>

#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {

// Puts yes-or-no questions on the screen and turns the key pressed into a bool. change_name_asked
// draws its head and leaves the answer to asked_yes, while deletion_confirmed reads two keys
// itself and needs P as the second, in either case.
bool asked_yes(App& app, int row, int col, std::string_view question) {
    show_cursor(app);
    write_at(app, row, col, question);
    const char answer = read_yes_no(app);
    write_at(app, row, col + static_cast<int>(question.size()), std::string(1, answer));
    return upper(answer) == 'Y';
}

bool change_name_asked(App& app, std::string_view title, std::string_view noun,
                       std::string_view name, int col) {
    clear_screen(app);
    frame(app, title);
    write_at(app, 10, col, "CURRENT NAME OF " + std::string(noun) + ": ");
    write_in(app, Role::kEmphasis, name);
    return asked_yes(app, 12, col, "CHANGE NAME OF " + std::string(noun) + " (Y/N)? ");
}

bool deletion_confirmed(App& app, std::string_view noun, int col, std::string_view warning) {
    show_cursor(app);
    write_at(app, 15, col, "DELETE " + std::string(noun) + " (Y/N)? ");
    // Here anything but N goes on to the warning, whereas asked_yes takes nothing but Y as a yes.
    if (upper(read_yes_no(app)) == 'N') return false;
    clear_screen(app);
    beep(app);
    write_at(app, 13, 16, warning);
    if (upper(abort_or_proceed(app, 17, 15)) == 'P') return true;
    app.last_key.clear();
    return false;
}

}  // namespace scoreloom::ui
