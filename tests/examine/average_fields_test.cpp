// The average, percent and grade fields written at the cursor.
#include "examine/average_fields.hpp"

#include <gtest/gtest.h>

#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::examine {
namespace {

TEST(DisplayFields, WriteAtTheCursorAndEndTheLine) {
    testing::Rig rig;
    ui::App& app = rig.app();
    app.record.subject = "ALGEBRA I";
    app.record.student_count = 1;
    app.record.assignment_count = 2;
    app.record.assignment(1).weight = 10;
    app.record.grade(1, 1) = 80;
    app.record.assignment(2).weight = 30;
    app.record.grade(2, 1) = -1;
    app.console.locate(5, 10);
    average_field(app, record::student_average(app.record, 1));
    EXPECT_EQ(app.console.screen().cursor_row(), 6);
    percent_field(app, record::student_average(app.record, 1));
    grade_field(app, 1, 1);
    grade_field(app, 2, 1);
    app.console.locate(9, 75);
    average_field(app, record::StudentAverage{});
    EXPECT_EQ(rig.text(5, 10, 6), " 80.0 ");
    EXPECT_EQ(rig.text(6, 1, 7), " 80.0% ");
    EXPECT_EQ(rig.text(7, 1, 4), " 80 ");
    EXPECT_EQ(rig.text(8, 1, 8), "EXCUSED ");
    // "NO GRADES" is one item: it does not fit after column 75 and starts the next row.
    EXPECT_EQ(rig.text(9, 75, 6), "      ");
    EXPECT_EQ(rig.text(10, 1, 10), "NO GRADES ");
    EXPECT_EQ(app.console.screen().cursor_row(), 11);
    EXPECT_EQ(app.console.screen().cursor_col(), 1);
}

}  // namespace
}  // namespace scoreloom::examine
