// The examine menu and the summary averages of the loaded class, eighteen students a screen.
#include "examine/examine_menu.hpp"

#include <iterator>
#include <string_view>

#include "examine/average_fields.hpp"
#include "ui/app.hpp"
#include "ui/examine_keys.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::examine {

using namespace ui;

// Clears the selection and the pending report on entry, then turns the typed item number into a
// table entry. The entry names both the screen to open and the selection to record in
// app.examine_selection. This function only reports the next destination; the caller has to go
// there.
Dest examine_menu(App& app) {
    app.examine_selection = ExamineSelection::kNone;
    app.pending_report = PendingReport::kNone;
    clear_screen(app);
    frame(app, "EXAMINE DATA");
    arm(app, Handler::kGeneral);
    hide_cursor(app);
    static constexpr std::string_view kItems[] = {
        "1.  SUMMARY AVERAGES", "2.  GRADES",         "3.  ASSIGNMENTS",
        "4.  LIST OF SUBJECTS", "5.  RETURN TO MENU",
    };
    static constexpr NumberedMenu kMenu{8, 2, 31, kItems, MenuRefusal::kAnswerCleared};
    struct Item {
        ExamineSelection selection;
        Dest leads_to;
    };
    static constexpr Item kLeadsTo[] = {
        {ExamineSelection::kSummaryAverages, Dest::kSummaryAverages},
        {ExamineSelection::kGrades, Dest::kRoster},
        {ExamineSelection::kAssignments, Dest::kAssignmentList},
        {ExamineSelection::kSubjects, Dest::kSubjectList},
        {ExamineSelection::kNone, Dest::kMainMenu},
    };
    // The answer indexes kLeadsTo by position, so the two tables must keep the same order and
    // length. The assertion checks only the length. Answer 3 reads kLeadsTo[2], which leads to the
    // assignment list.
    static_assert(std::size(kLeadsTo) == std::size(kItems));
    const Item& item = kLeadsTo[numbered_menu(app, kMenu) - 1];
    // Returning here, before the selection is written, leaves it at kNone for item 5.
    if (item.leads_to == Dest::kMainMenu) return leave_to_main_menu(app);
    app.examine_selection = item.selection;
    return item.leads_to;
}

namespace {

void summary_frame(App& app) {
    frame(app, "GRADE AVERAGES (%)   \xBA   SUBJECT: " + app.record.subject);
}

void summary_entry(App& app, int j) {
    // Students 1 to 9 of a screen go down the left half on every second row, 10 to 18 down the
    // right. For j = 12, p is 11, so the row is 6 + 2 * 2 = 10 on the right; j = 19 starts again
    // at row 6 on the left.
    const int p = (j - 1) % 18;
    const int row = 6 + 2 * (p % 9);
    const bool left = p < 9;
    const std::string label = record::number_label(j);
    app.console.locate(row, left ? 1 : 41);
    app.console.write(left && j < 10 ? " " + label : label);
    app.console.write(". ");
    app.console.write(app.record.name(j));
    app.console.locate(row, left ? 31 : 70);
    average_field(app, record::student_average(app.record, j));
}

}  // namespace

Dest summary_averages(App& app) {
    const record::ClassRecord& r = app.record;
    clear_screen(app);
    if (r.loaded()) summary_frame(app);
    // A class without students or assignments has no averages to list. The message below tests the
    // causes in order, so a missing class is named before missing students, and those before
    // missing grades.
    if (r.student_count == 0 || r.assignment_count == 0) {
        standard_message(app, !r.loaded()            ? Message::kNoClassLoaded
                              : r.student_count == 0 ? Message::kNoStudents
                                                     : Message::kNoGrades);
        return submenu_or_menu(app, option_bar(app, Bar::kSubmenu));
    }
    hide_cursor(app);
    for (int j = 1; j <= r.student_count; ++j) {
        summary_entry(app, j);
        // The stop comes after a full screen only when more students follow. A class of exactly 18
        // goes straight to the closing bar, while one of 19 stops once. Any key but M and S turns
        // the page.
        if ((j == 18 || j == 36) && j < r.student_count) {
            const char key = upper(option_bar(app, Bar::kNextScreen));
            if (key == 'M') return leave_to_main_menu(app);
            if (key == 'S') return Dest::kExamineMenu;
            clear_screen(app);
            summary_frame(app);
            hide_cursor(app);
        }
    }
    return submenu_or_menu(app, option_bar(app, Bar::kShortSubmenu));
}

}  // namespace scoreloom::examine
