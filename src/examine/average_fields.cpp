// Writing averages and grades at the cursor, each field ending its line.
#include "examine/average_fields.hpp"

#include "ui/app.hpp"

namespace scoreloom::examine {

namespace {

void write_field(ui::App& app, const std::string& text) {
    app.console.write(text);
    app.console.line_end();
}

}  // namespace

void average_field(ui::App& app, const record::StudentAverage& result) {
    write_field(app, record::average_text(result));
}

void percent_field(ui::App& app, const record::StudentAverage& result) {
    write_field(app, record::percent_text(result));
}

void grade_field(ui::App& app, int assignment, int student) {
    write_field(app, record::grade_text(app.record.grade(assignment, student)));
}

}  // namespace scoreloom::examine
