// The average, percent and grade fields: the display templates written at the screen's cursor.
#pragma once

#include "record/averages.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::examine {

// The texts of record/averages.hpp written at the cursor, each followed by a line end.
void average_field(ui::App& app, const record::StudentAverage& result);
void percent_field(ui::App& app, const record::StudentAverage& result);
// The grade of assignment i for student j of the loaded class.
void grade_field(ui::App& app, int assignment, int student);

}  // namespace scoreloom::examine
