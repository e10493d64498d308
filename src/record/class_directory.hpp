// The class directory: how many classes are on file and the subject of each slot.
#pragma once

#include <array>
#include <string>

#include "record/class_record.hpp"

namespace scoreloom::record {

struct ClassDirectory {
    int count = 0;
    std::array<std::string, kMaxClasses> entries{};

    const std::string& entry(int slot) const { return entries[slot - 1]; }

    // Entry count + 1 takes the subject and the count grows by one.
    void add(const std::string& subject);
    void rename(int slot, const std::string& subject);
    // Entries above the slot move down one position and the count drops by one.
    void remove(int slot);
    void empty();
};

}  // namespace scoreloom::record
