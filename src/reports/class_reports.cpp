// The summary averages report and the class roster report, each filling whole pages.
#include "reports/class_reports.hpp"

#include "record/averages.hpp"
#include "reports/printing_controls.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::reports {

using namespace ui;

namespace {

constexpr int kPageLines = 66;
constexpr int kRowsInColumn = 25;
constexpr int kFirstPageStudents = 26;

// The label of student j right-aligned in two columns from a column, then ".  " and the name.
void student_at(PrintLine& line, int column, const record::ClassRecord& r, int j) {
    const std::string label = record::number_label(j);
    line.at(column + 2 - static_cast<int>(label.size()), label)
        .at(column + 2, ".  ")
        .at(column + 5, r.name(j));
}

std::string summary_row(const record::ClassRecord& r, int row) {
    PrintLine line;
    if (r.student_count <= kRowsInColumn) {
        student_at(line, 25, r, row);
        line.field_at(56, record::average_text(record::student_average(r, row)));
        return line.text();
    }
    student_at(line, 1, r, row);
    line.field_at(31, record::average_text(record::student_average(r, row)));
    const int right = kRowsInColumn + row;
    if (right <= r.student_count) {
        student_at(line, 41, r, right);
        line.field_at(71, record::average_text(record::student_average(r, right)));
    }
    return line.text();
}

// Heading lines 1 to 10: the title from its column on line 4, the subject centred on line 7.
void print_heading(Printout& out, int column, std::string_view title, const std::string& subject) {
    out.empty_lines(3);
    out.line(PrintLine().at(column, title).text());
    out.empty_lines(2);
    out.line(PrintLine().at(centred_column(subject.size()), subject).text());
    out.empty_lines(3);
}

// The end of both reports: the page filled from its line count, the job ended, the completion
// message in alert colours and the report end bar.
Dest fill_page_and_finish(App& app, Printout& out, int count, bool cancelled) {
    out.empty_lines(kPageLines - count);
    out.end();
    finish_report(app, cancelled, Role::kAlert);
    return report_end_bar(app);
}

}  // namespace

Dest summary_report(App& app) {
    if (const auto notice = start_report(app, true)) return *notice;
    const record::ClassRecord& r = app.record;
    Printout out(app);
    print_heading(out, 32, "SUMMARY AVERAGES", r.subject);
    int count = 10;
    printing_status(app);
    const int rows = std::min(r.student_count, kRowsInColumn);
    bool cancelled = false;
    for (int row = 1; row <= rows; ++row) {
        out.line(summary_row(r, row));
        if (poll_abort(app)) {
            cancelled = true;
            ++count;
            break;
        }
        out.line();
        count += 2;
    }
    return fill_page_and_finish(app, out, count, cancelled);
}

Dest roster_report(App& app) {
    start_report(app, false);
    const record::ClassRecord& r = app.record;
    Printout out(app);
    const std::string rule(80, '-');
    print_heading(out, 34, "CLASS ROSTER", r.subject);
    printing_status(app);
    out.full_line(rule);
    int count = 11;
    bool cancelled = false;
    for (int j = 1; j <= r.student_count && !cancelled; ++j) {
        PrintLine line;
        student_at(line, 1, r, j);
        for (int column = 32; column <= 80; column += 4)
            line.at(column, "|");
        out.full_line(line.text());
        if (poll_abort(app)) {
            cancelled = true;
            ++count;  // the empty line that ends the cancelled report
        }
        out.full_line(rule);
        count += 2;
        if (j == kFirstPageStudents && j < r.student_count && !cancelled) {
            out.empty_lines(6);
            out.full_line(rule);
            count = 4;
        }
    }
    if (cancelled) out.line();
    return fill_page_and_finish(app, out, count, cancelled);
}

}  // namespace scoreloom::reports
