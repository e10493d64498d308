// The roster screen "STUDENTS" and the revision of one student: rename or delete.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::classes {

ui::Dest roster(ui::App& app);
// "REIVSE OR DELETE STUDENT" for the chosen student.
ui::Dest student_revision(ui::App& app);

}  // namespace scoreloom::classes
