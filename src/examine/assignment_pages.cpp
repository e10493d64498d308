// The assignment number and the rule shared by the grade sheet and the assignment list.
#include "examine/assignment_pages.hpp"

#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"

namespace scoreloom::examine {

using namespace ui;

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
