// The page keys and the assignment number shared by the grade sheet and the assignment list.
#include "examine/assignment_pages.hpp"

#include "record/typed_values.hpp"
#include "shell/app.hpp"
#include "shell/field_editor.hpp"
#include "shell/kit.hpp"

namespace scoreloom::examine {

using namespace shell;

char page_choice(App& app, std::string_view letters) {
    char key = selection_prompt(app);
    while (key == 0 || letters.find(upper(key)) == std::string_view::npos) {
        beep(app);
        app.console.locate(25, 51);
        key = read_key(app);
        app.last_key.assign(1, key);
    }
    return upper(key);
}

int choose_assignment(App& app, int max_digits) {
    blank_row(app, 25);
    assignment_number_prompt(app);
    const long count = app.record.assignment_count;
    return static_cast<int>(record::typed_number(
        enter_field(app, {FieldKind::kNumer, max_digits, 1, 1, count, RangeReaction::kSilent})));
}

void single_rule(App& app, int row) {
    app.console.locate(row, 1);
    app.console.write_repeated(kSingleHorizontal, 80);
}

}  // namespace scoreloom::examine
