// Which class's log a class file is.
#include "record/history_match.hpp"

#include <iterator>

#include "record/history_codec.hpp"

namespace scoreloom::record {

// Only "file not found" becomes nothing. Any other failure is thrown on, so a disk that cannot be
// read is not mistaken for a missing class file.
std::optional<std::string> read_if_there(platform::Disk& disk, const std::string& file) {
    try {
        disk.probe(file);
    } catch (const platform::DiskFailure& f) {
        if (f.code == platform::code::kFileNotFound) return std::nullopt;
        throw;
    }
    return disk.read_file(file);
}

std::optional<Candidate> match(const std::vector<Candidate>& candidates, const std::string& file,
                               const std::optional<std::string>& content,
                               const std::function<bool(const Candidate&)>& elsewhere,
                               std::size_t only_rule) {
    const std::uint32_t length = content ? static_cast<std::uint32_t>(content->size()) : 0;
    const std::uint32_t crc = content ? crc32_of(*content) : 0;
    auto same_content = [&](const Entry& e) {
        // Compares the stored length and CRC-32, so no candidate's content has to be unpacked.
        return content && e.has_class() && e.length == length && e.crc == crc;
    };
    // Strongest evidence first: same name and content; same content under another name, unless
    // elsewhere() claims it; same name whatever the content; and, with no file, a name whose entry
    // keeps no class.
    const std::function<bool(const Candidate&)> rules[] = {
        [&](const Candidate& c) { return c.entry->file == file && same_content(*c.entry); },
        [&](const Candidate& c) {
            return c.entry->file != file && same_content(*c.entry) && !elsewhere(c);
        },
        [&](const Candidate& c) { return c.entry->file == file && c.entry->has_class(); },
        [&](const Candidate& c) {
            return !content && c.entry->file == file && !c.entry->has_class();
        },
    };
    for (std::size_t r = 0; r < std::size(rules); ++r) {
        if (only_rule != kEveryRule && r != only_rule) continue;
        const auto& rule = rules[r];
        std::optional<Candidate> best;
        for (const Candidate& c : candidates) {
            // Within a rule the highest id wins, but a weaker rule never overrides a stronger one:
            // id 5 matching the first rule beats id 9 matching only the third.
            if (rule(c) && (!best || c.entry->id > best->entry->id)) best = c;
        }
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace scoreloom::record
