// The class directory: how many classes are on file and the subject of each slot.
#pragma once

#include <array>
#include <string>

#include "classes/class_record.hpp"

namespace scoreloom::classes {

struct ClassDirectory {
    int count = 0;
    std::array<std::string, kMaxClasses> entries{};

    const std::string& entry(int slot) const { return entries[slot - 1]; }
};

}  // namespace scoreloom::classes
