// scoreloom list: the classes of the folder as the class selection numbers them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/disk.hpp"

namespace scoreloom::cli {

// One line a class, tab-separated, below a header line: the number, the subject, the number of
// students and of assignments, or the reason the class cannot be read instead of the counts (the
// status is then 1). Takes no arguments (status 2 for any). Only reads.
int list_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                 std::ostream& err);

}  // namespace scoreloom::cli
