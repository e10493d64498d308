// The subject list "DIRECTORY OF CLASSES": renaming a subject and deleting a class on file.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::examine {

ui::Dest subject_list(ui::App& app);

}  // namespace scoreloom::examine
