// The roster screen "STUDENTS" and the revision of one student: rename or delete.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

shell::Dest roster(shell::App& app);
// "REIVSE OR DELETE STUDENT" for the chosen student.
shell::Dest student_revision(shell::App& app);

}  // namespace scoreloom::classes
