// Grade entry: the checks before it, one screen per student and the grades it stores.
#include "grading/grade_entry.hpp"

#include <algorithm>
#include <string>

#include "record/averages.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/field_editor.hpp"
#include "ui/kit.hpp"

namespace scoreloom::grading {

using ui::App;
using ui::Dest;

namespace {

// A full batch of 13 starting here ends at row 22.
constexpr int kFirstRow = 10;
constexpr int kGradeColumn = 65;

// Shows why there is nothing to enter, if there is a reason; true when one was shown.
bool refused(App& app) {
    const record::ClassRecord& r = app.record;
    if (!r.loaded()) {
        ui::standard_message(app, ui::Message::kNoClassLoaded);
    } else if (r.pending_count == 0 || r.grades_recorded == 'Y') {
        // Grade entry leaves pending_count as it is, so the 'Y' mark is what keeps a finished
        // batch from being entered again.
        ui::write_at(app, 12, 15, "NO NEW ASSIGNMENTS HAVE BEEN ENTERED FOR THIS CLASS");
    } else {
        return false;
    }
    ui::menu_pause(app);
    return true;
}

void draw_student(App& app, int student) {
    ui::clear_screen(app);
    ui::frame(app, app.record.subject);
    app.console.locate(4, 12);
    ui::write_in(app, ui::Role::kHighlight,
                 "ENTER 'X' IF STUDENT WAS EXCUSED FROM ASSIGNMENT OR TEST");
    ui::write_at(app, 6, 24, "STUDENT NO. ");
    app.console.write(ui::number_text(student));
    app.console.write(": ");
    app.console.write(app.record.name(student));
}

void draw_heading(App& app) {
    const std::string bar(1, static_cast<char>(ui::kDoubleVertical));
    // Starting at column 13, this puts the bars at columns 19 and 62, so the descriptions written
    // from column 21 and the grade field at column 65 fall under their headings.
    ui::write_at(app, 8, 13,
                 "NO.   " + bar + std::string(17, ' ') + "ASSIGNMENT" + std::string(15, ' ') + bar +
                     " GRADE");
    app.console.locate(9, 10);
    app.console.write_repeated(ui::kDoubleHorizontal, 60);
}

}  // namespace

// Goes through the students in order and, for each, through the waiting assignments, storing every
// grade in the loaded record as soon as it is typed. There is no key to skip a student here; the
// loops run to the end and the main menu follows.
Dest grade_entry(App& app) {
    ui::clear_screen(app);
    if (refused(app)) return Dest::kMainMenu;
    record::ClassRecord& r = app.record;
    const ui::FieldSettings grade{ui::FieldKind::kGrade, 3, 1, 0, 999, ui::RangeReaction::kMessage};
    const int last = r.assignment_count;
    // The waiting batch is the tail of the assignment list. With 8 assignments and 3 pending,
    // first is 8 - 3 + 1 = 6. The max keeps the start at 1 should pending_count exceed the total.
    const int first = std::max(1, last - r.pending_count + 1);
    for (int j = 1; j <= r.student_count; ++j) {
        draw_student(app, j);
        // Set inside the loop, so a class without students keeps its earlier mark.
        r.grades_recorded = 'Y';
        draw_heading(app);
        for (int i = first, row = kFirstRow; i <= last; ++i, ++row) {
            const std::string label = record::number_label(i);
            ui::write_at(app, row, 15 - static_cast<int>(label.size()), label);
            ui::write_at(app, row, 21, r.assignment(i).description);
            app.console.locate(row, kGradeColumn);
            // The assignment comes first and the student second, as everywhere r.grade is used;
            // swapping them would store the grade under another pair.
            r.grade(i, j) = record::typed_grade(ui::enter_field(app, grade));
        }
    }
    ui::menu_pause(app);
    return Dest::kMainMenu;
}

}  // namespace scoreloom::grading
