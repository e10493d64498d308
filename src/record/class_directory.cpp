// The changes of the class directory, which keep its slots 1 to the class count.
#include "record/class_directory.hpp"

namespace scoreloom::record {

void ClassDirectory::add(const std::string& subject) {
    entries[static_cast<std::size_t>(count)] = subject;
    ++count;
}

void ClassDirectory::rename(int slot, const std::string& subject) {
    entries[slot - 1] = subject;
}

void ClassDirectory::remove(int slot) {
    for (int s = slot; s < count; ++s)
        entries[s - 1] = entries[s];
    entries[count - 1].clear();
    --count;
}

void ClassDirectory::empty() {
    for (auto& e : entries)
        e.clear();
    count = 0;
}

}  // namespace scoreloom::record
