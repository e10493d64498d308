// The grade sheet of one student on the printer, and the two grade reports built from it.
#include "reports/grade_report.hpp"

#include "record/averages.hpp"
#include "reports/printing_controls.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::reports {

using namespace ui;

namespace {

constexpr int kPageLines = 66;

std::string assignment_line(const record::ClassRecord& r, int i, int j) {
    const record::Assignment& a = r.assignment(i);
    const std::string label = record::number_label(i);
    PrintLine line;
    line.at(4 - static_cast<int>(label.size()), label)
        .at(4, ".  ")
        .at(7, a.date)
        .at(18, a.description)
        .at(60, "[X" + record::number_label(static_cast<int>(a.weight)) + "]");
    const long grade = r.grade(i, j);
    if (grade > record::kExcused) {
        line.field_at(72, record::grade_text(grade));
    } else {
        line.at(70, "NO GRADE");
    }
    return line.text();
}

// Prints the sheet of student j; false when the teacher aborted during it.
bool print_sheet(App& app, Printout& out, int j) {
    const record::ClassRecord& r = app.record;
    out.empty_lines(3);
    printing_status(app);
    printing_option_bar(app);
    out.line(" STUDENT NO. " + record::number_label(j) + ":  " + r.name(j));
    out.line();
    out.line(" SUBJECT:  " + r.subject);
    out.empty_lines(2);
    out.line(PrintLine().at(57, "WEIGHTING").text());
    out.line(
        PrintLine().at(9, "DATE").at(28, "ASSIGNMENT").at(59, "FACTOR").at(71, "GRADE").text());
    out.line();
    int count = 11;
    for (int i = 1; i <= r.assignment_count; ++i) {
        out.line(assignment_line(r, i, j));
        ++count;
        if (poll_abort(app)) return false;
    }
    const record::StudentAverage average = record::student_average(r, j);
    out.line();
    out.line(" AVERAGE IS " + record::percent_text(average));
    out.line();
    out.line(std::string(80, '-'));  // fills the line, so its own end gives an empty line
    count += 5;
    if (app.page_option != 0) out.empty_lines(kPageLines - count);
    return true;
}

// Blanks row 12 and shows the completion message, then the bar that follows.
void finish(App& app, bool cancelled) {
    blank_row(app, 12);
    finish_report(app, cancelled, Role::kHighlight);
}

}  // namespace

Dest class_grade_report(App& app) {
    if (const auto notice = start_report(app, true)) return *notice;
    Printout out(app);
    bool cancelled = false;
    for (int j = 1; j <= app.record.student_count && !cancelled; ++j)
        cancelled = !print_sheet(app, out, j);
    out.end();
    finish(app, cancelled);
    return report_end_bar(app);
}

Dest student_grade_report(App& app) {
    // A class without assignments (loaded after A NOTHER CLASS) gets the notice here too.
    if (const auto notice = start_report(app, true)) return *notice;
    arm(app, Handler::kGeneral);
    Printout out(app);
    const bool cancelled = !print_sheet(app, out, app.chosen_student);
    out.end();
    finish(app, cancelled);
    return one_student_end_bar(app);
}

}  // namespace scoreloom::reports
