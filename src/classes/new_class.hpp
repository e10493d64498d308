// New class creation: the subject, the names from the keyboard or another class, and the new file.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

shell::Dest new_class(shell::App& app);

}  // namespace scoreloom::classes
