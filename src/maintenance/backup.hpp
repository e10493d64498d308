// The backup of every class file to drive A, B or C.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::maintenance {

// "BACK UP ALL CLASS DATA FILES": the drive questions, the probe of the destination, the copy,
// its verification and the space check; ends with "BACKUP IS COMPLETE", or hands over to the
// set-up of the next marking period when that is the maintenance task.
ui::Dest backup(ui::App& app);

}  // namespace scoreloom::maintenance
