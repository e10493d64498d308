// The subject list "DIRECTORY OF CLASSES": renaming a subject and deleting a class on file.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::examine {

shell::Dest subject_list(shell::App& app);

}  // namespace scoreloom::examine
