// Next marking period and erase all classes: the two tasks that act on every class at once.
#pragma once

#include "shell/destination.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::maintenance {

// File maintenance item 2: "NEXT MARKING PERIOD" with its caution and confirmation; P leads to
// the backup, as the first of the two tasks.
shell::Dest next_marking_period(shell::App& app);

// The second task, reached only from a complete backup: every class file rewritten to its
// subject and roster with no assignments, and the class record cleared. Every new content is
// staged beside its class file and the set-up committed before any takes its place; reached
// again by R after a failure once committed, it only finishes what is left.
shell::Dest marking_period_setup(shell::App& app);

// File maintenance item 3: "ERASING ALL CLASS FILES", its confirmation, every CLASS*.DAT of the
// working folder deleted and the class directory emptied. The class record stays as it was.
shell::Dest erase_all_classes(shell::App& app);

}  // namespace scoreloom::maintenance
