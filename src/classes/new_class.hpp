// New class creation: the subject, the names from the keyboard or another class, and the new file.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::classes {

ui::Dest new_class(ui::App& app);

}  // namespace scoreloom::classes
