// Next marking period and erase all classes: the two tasks that act on every class at once.
#pragma once

#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::maintenance {

// File maintenance item 2: "NEXT MARKING PERIOD" with its caution and confirmation; P leads to
// the backup, as the first of the two tasks.
ui::Dest next_marking_period(ui::App& app);

// The second task, reached only from a complete backup: every class file rewritten to its
// subject and roster with no assignments, and the class record cleared. Every new content is
// staged beside its class file and the set-up committed before any takes its place; reached
// again by R after a failure once committed, it only finishes what is left.
ui::Dest marking_period_setup(ui::App& app);

// File maintenance item 3: "ERASING ALL CLASS FILES", its confirmation, every CLASS*.DAT of the
// working folder deleted and the class directory emptied. The class record stays as it was.
ui::Dest erase_all_classes(ui::App& app);

}  // namespace scoreloom::maintenance
