// The class directory: how many classes are on file, the subject of each slot, and the class list.
#pragma once

#include <array>
#include <string>

#include "record/class_record.hpp"

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::classes {

struct ClassDirectory {
    int count = 0;
    std::array<std::string, record::kMaxClasses> entries{};

    const std::string& entry(int slot) const { return entries[slot - 1]; }

    // Entry count + 1 takes the subject and the count grows by one.
    void add(const std::string& subject);
    void rename(int slot, const std::string& subject);
    // Entries above the slot move down one position and the count drops by one.
    void remove(int slot);
    void empty();
};

// Builds the directory from the class files at start-up, renumbering them so that the occupied
// slots are 1 to the class count.
void scan_class_files(shell::App& app);

// The numbered list of subjects on rows 5 onward, below a frame the caller has drawn.
void draw_class_list(shell::App& app);

// With no classes on file: the message "NO CLASSES ON FILE" and the menu pause; true then, and
// the caller returns to the main menu.
bool no_classes_on_file(shell::App& app);

}  // namespace scoreloom::classes
