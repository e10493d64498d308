// The printing option bar, the status row, pause and abort, the report's job and the end bars.
#include "reports/printing_controls.hpp"

#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::reports {

using ui::App;
using ui::Dest;
using ui::Place;
using ui::Role;

void printing_option_bar(App& app) {
    ui::hide_cursor(app);
    ui::rule(app, 23);
    app.console.locate(25, 18);
    ui::option_item(app, "PAUSE");
    app.console.write_repeated(' ', 15);
    ui::option_item(app, "RESUME");
    app.console.write_repeated(' ', 15);
    ui::option_item(app, "ABORT");
}

void printing_status(App& app) {
    app.console.locate(12, 37);
    ui::write_in(app, Role::kAlert, "PRINTING");
}

bool poll_abort(App& app) {
    const std::optional<platform::Key> key = app.console.poll_key();
    if (!key) return false;
    const char c = ui::upper(key->as_char());
    if (c == 'P') {
        ui::blank_row(app, 12);
        app.console.locate(12, 33);
        ui::write_in(app, Role::kAlert, "PRINTING SUSPENDED");
        app.console.wait_key();  // any key resumes, A included
        ui::blank_row(app, 12);
        printing_status(app);
        return false;
    }
    return c == 'A';
}

Printout::Printout(App& app) : app_(app) {
    app_.redraw_printing = [](App& a) {
        printing_option_bar(a);
        ui::blank_row(a, 12);
        printing_status(a);
    };
}

Printout::~Printout() {
    app_.redraw_printing = nullptr;
    if (!ended_) app_.files.drop_print();
}

void Printout::line(std::string_view text) {
    app_.files.print(Place::kPrint, text, true);
}

void Printout::full_line(std::string_view text) {
    app_.files.print(Place::kPrint, text, false);
}

void Printout::empty_lines(int n) {
    for (int i = 0; i < n; ++i)
        line();
}

void Printout::end() {
    app_.files.end_print(Place::kPrint);
    ended_ = true;
}

PrintLine& PrintLine::at(int column, std::string_view text) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (text_.size() < start) text_.resize(start, ' ');
    text_.replace(start, std::min(text.size(), text_.size() - start), text);
    return *this;
}

PrintLine& PrintLine::field_at(int column, std::string_view text) {
    if (column + static_cast<int>(text.size()) - 1 < 80) return at(column, text);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const int last = 79;
    const int start = std::min(column, last - static_cast<int>(text.size()) + 1);
    return at(std::max(start, 1), text);
}

int centred_column(std::size_t length) {
    const int twice = 80 - static_cast<int>(length);
    if (twice % 2 == 0) return twice / 2;
    const int below = (twice - 1) / 2;
    return below % 2 == 0 ? below : below + 1;
}

void finish_report(App& app, bool cancelled, Role completed_role) {
    app.console.locate(12, 34);
    if (cancelled) {
        ui::write_in(app, Role::kAlert, "REPORT CANCELLED");
    } else {
        ui::write_in(app, completed_role, "REPORT COMPLETED");
    }
    ui::hide_cursor(app);
    for (int row = 23; row <= 25; ++row)
        ui::blank_row(app, row);
}

namespace {

// Where an end bar stands: the rule row (the items are on the row below it), the column of its
// first item, that item, the blanks between the items and those before "SELECTION: ".
struct EndBar {
    int rule_row;
    int column;
    std::string_view first;
    int gap;
    int before_selection;
};

// Draws the bar, shows the cursor after "SELECTION: " and reads its key: the first item's letter
// leads to `first_leads_to`, S to the report menu, M to the main menu with no report pending; any
// other key beeps and another is read.
Dest end_bar(App& app, const EndBar& bar, Dest first_leads_to) {
    ui::rule(app, bar.rule_row);
    app.console.locate(bar.rule_row + 1, bar.column);
    ui::option_item(app, bar.first);
    app.console.write_repeated(' ', bar.gap);
    ui::option_item(app, "SUBMENU");
    app.console.write_repeated(' ', bar.gap);
    ui::option_item(app, "MENU");
    app.console.write_repeated(' ', bar.before_selection);
    ui::write_in(app, Role::kHighlight, "SELECTION: ");
    ui::show_cursor(app);
    for (;;) {
        const char key = ui::upper(ui::read_key(app));
        if (key == bar.first.front()) return first_leads_to;
        if (key == 'S') return Dest::kReportMenu;
        if (key == 'M') {
            app.pending_report = ui::PendingReport::kNone;
            return Dest::kMainMenu;
        }
        ui::beep(app);
    }
}

}  // namespace

std::optional<Dest> start_report(App& app, bool needs_grades) {
    ui::clear_screen(app);
    ui::frame(app, app.record.subject);
    if (needs_grades && app.record.assignment_count == 0) {
        ui::standard_message(app, ui::Message::kNoGrades);
        return report_end_bar(app);
    }
    printing_option_bar(app);
    return std::nullopt;
}

Dest report_end_bar(App& app) {
    return end_bar(
        app,
        {.rule_row = 24, .column = 13, .first = "ANOTHER CLASS", .gap = 8, .before_selection = 12},
        Dest::kClassList);
}

Dest one_student_end_bar(App& app) {
    return end_bar(
        app, {.rule_row = 22, .column = 10, .first = "ROSTER", .gap = 10, .before_selection = 13},
        Dest::kRoster);
}

}  // namespace scoreloom::reports
