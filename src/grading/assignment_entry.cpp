// Assignment entry: the checks before a batch, the entry table, the end of a batch.
#include "grading/assignment_entry.hpp"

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

// Thirteen rows from row 9 end at row 21, above the closing message on row 23.
constexpr int kBatchLimit = 13;
constexpr int kFirstRow = 9;
constexpr int kDateColumn = 13;
constexpr int kDescriptionColumn = 27;
constexpr int kWeightColumn = 72;

const std::string kBar(1, static_cast<char>(ui::kDoubleVertical));

// Shows why no batch can be started, if there is a reason; true when one was shown.
bool refused(App& app) {
    // The order matters: the later tests and the frame title use the class, so a missing class is
    // dealt with first. The first reason that applies is the only one shown.
    const record::ClassRecord& r = app.record;
    if (!r.loaded()) {
        ui::standard_message(app, ui::Message::kNoClassLoaded);
    } else if (r.student_count == 0) {
        ui::frame(app, r.subject);
        ui::write_at(app, 12, 27, "NO STUDENTS SHOWN FOR THIS CLASS");
        ui::write_at(app, 14, 16, "ENTER NAMES OF STUDENTS BEFORE RECORDING ASSIGNMENTS");
    } else if (r.grades_recorded == 'N') {
        // A second batch would replace pending_count, and the earlier assignments would drop out
        // of the range that grade entry walks through. The mark therefore has to turn to 'Y'
        // before another batch may start.
        ui::write_at(
            app, 13, 1,
            "RECORD GRADES FOR PREVIOUSLY ENTERED ASSIGNMENTS BEFORE ADDING NEW ASSIGNMENTS");
    } else {
        return false;
    }
    ui::menu_pause(app);
    return true;
}

void draw_table(App& app) {
    ui::frame(app, app.record.subject + " " + kBar + " MAX NO. OF ASSIGNMENTS: 40");
    app.console.locate(4, 12);
    ui::write_in(app, ui::Role::kHighlight,
                 "ENTER DATE, ASSIGNMENT, AND WEIGHT, OR PRESS RETURN TO QUIT");
    struct Heading {
        int row, col;
        std::string text;
    };
    // The headings take two rows. The bars stand at columns 9, 24 and 67 on both, so moving one
    // means moving its partner, and the column constants of the entry fields have to stay between
    // them.
    const Heading headings[] = {
        {6, 1, "ASSIGN."},     {6, 9, kBar},           {6, 15, "DATE"},
        {6, 24, kBar},         {6, 39, "DESCRIPTION"}, {6, 67, kBar},
        {6, 72, "WEIGHT"},     {7, 1, "  NO."},        {7, 9, kBar},
        {7, 12, "(MM/DD/YY)"}, {7, 24, kBar},          {7, 34, "(UP TO 40 CHARACTERS)"},
        {7, 67, kBar},         {7, 70, "(1 TO 50)"},
    };
    for (const Heading& h : headings) {
        ui::write_at(app, h.row, h.col, h.text);
    }
    app.console.locate(8, 1);
    app.console.write_repeated(ui::kSingleHorizontal, 80);
}

std::string field_at(App& app, int row, int col, const ui::FieldSettings& settings) {
    app.console.locate(row, col);
    return ui::enter_field(app, settings);
}

// The proceed bar and its key: P to grade entry, M to the main menu.
Dest proceed(App& app) {
    ui::option_bar(app, ui::Bar::kProceed);
    for (;;) {
        const char key = ui::read_key(app);
        // The key is kept as typed; only the comparison below ignores case.
        app.last_key.assign(1, key);
        switch (ui::upper(key)) {
            case 'P':
                return Dest::kGradeEntry;
            case 'M':
                return Dest::kMainMenu;
            default:
                ui::beep(app);
        }
    }
}

}  // namespace

// Reads one assignment per row straight into the loaded record, behind those already counted,
// until an empty date, the class limit or the batch limit ends the loop. The counts are set only
// afterwards, and the way the loop ended decides between the proceed bar and a return to the main
// menu.
Dest assignment_entry(App& app) {
    ui::clear_screen(app);
    if (refused(app)) return Dest::kMainMenu;
    record::ClassRecord& r = app.record;
    draw_table(app);

    const ui::FieldSettings date{ui::FieldKind::kAlpha, static_cast<int>(record::kDateLength)};
    const ui::FieldSettings description{ui::FieldKind::kAlpha,
                                        static_cast<int>(record::kDescriptionLength)};
    const ui::FieldSettings weight{ui::FieldKind::kNumer, 2, 1, 1, 50, ui::RangeReaction::kMessage};

    // Kept apart because assignment_count stays unchanged during the loop: k runs above it, and
    // the new total is formed from this value at the end.
    const int old_count = r.assignment_count;
    enum class End { kEmptyDate, kClassFull, kBatchFull };
    End end = End::kEmptyDate;
    int stored = 0;
    // A class that already holds 40 assignments gets no entry row.
    for (int k = old_count + 1, row = kFirstRow; k <= record::kMaxAssignments; ++k, ++row) {
        const std::string label = record::number_label(k);
        // Right-aligns the number so that it ends at column 4: a one-character label starts at
        // column 4, a two-character one at column 3.
        ui::write_at(app, row, 5 - static_cast<int>(label.size()), label);
        record::Assignment& a = r.assignment(k);
        a.date = field_at(app, row, kDateColumn, date);
        // An empty date ends the batch before this row is counted. The number already drawn is
        // wiped with three blanks over columns 2 to 4.
        if (a.date.empty()) {
            ui::write_at(app, row, 2, "   ");
            break;
        }
        a.description = field_at(app, row, kDescriptionColumn, description);
        a.weight = record::typed_number(field_at(app, row, kWeightColumn, weight));
        ++stored;
        // Tested before the batch limit because both can be reached on the same row. With 27 old
        // assignments the thirteenth new one is number 40, and the batch then ends as a full
        // class, which still offers the proceed bar.
        if (k == record::kMaxAssignments) {
            end = End::kClassFull;
            break;
        }
        if (stored == kBatchLimit) {
            end = End::kBatchFull;
            break;
        }
    }

    // Grade entry finds the new assignments from these two counts, so they must change together.
    // Five old assignments and three stored give a count of 8 with 3 pending, which means numbers
    // 6 to 8.
    r.pending_count = stored;
    r.assignment_count = old_count + stored;
    r.grades_recorded = 'N';
    if (end != End::kBatchFull) return proceed(app);
    ui::beep(app);
    ui::write_at(app, 23, 18, "RECORD GRADES BEFORE ENTERING MORE ASSIGNMENTS");
    ui::menu_pause(app);
    return Dest::kMainMenu;
}

}  // namespace scoreloom::grading
