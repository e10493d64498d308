// Reading the history of a class folder back.
#include <set>

#include "record/class_numbering.hpp"
#include "record/history.hpp"
#include "record/history_codec.hpp"
#include "record/history_match.hpp"

namespace scoreloom::record {

// A delta names its base by its offset in the log, and at turns that offset into an index, so at
// and entries must stay in step. The index itself is not checked.
std::optional<std::string> ClassHistory::content(std::size_t index) const {
    return content_of(entries[index], [&](std::uint64_t offset) -> std::optional<Entry> {
        const auto it = at.find(offset);
        if (it == at.end()) return std::nullopt;
        return entries[it->second];
    });
}

// Rebuilds the contents in one pass, oldest first, holding a content just while a later delta
// still needs it, so that long chains are not unpacked again for each entry.
void ClassHistory::each_content(
    const std::function<void(std::size_t, const std::optional<std::string>&)>& visit) const {
    // How many later entries still build on each entry.
    std::map<std::uint64_t, int> wanted;
    // With two deltas built on the entry at offset 0, wanted[0] starts at 2 and that content is
    // dropped after the second.
    for (const Entry& e : entries) {
        if (e.form == Form::kDelta) ++wanted[e.base_offset];
    }
    std::map<std::uint64_t, std::string> kept;
    std::vector<std::uint64_t> offset_of(entries.size());
    for (const auto& [offset, index] : at)
        offset_of[index] = offset;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::optional<std::string> c;
        if (e.form == Form::kWhole) {
            c = unpack(e.payload, {}, kLargestContent);
        } else if (e.form == Form::kDelta) {
            const auto base = kept.find(e.base_offset);
            if (base != kept.end()) {
                c = unpack(e.payload, base->second, kLargestContent);
            } else {
                // The base was not kept, for instance because it failed the check below, so the
                // entry is rebuilt by itself through its chain.
                c = content(i);
            }
            // Counted down even when the unpacking failed, and after it, since the erase ends the
            // use of base.
            if (--wanted[e.base_offset] <= 0) kept.erase(e.base_offset);
        }
        // This must come before the keeping below: a content that fails its length or checksum is
        // then not used as a base.
        if (c && (c->size() != e.length || crc32_of(*c) != e.crc)) c.reset();
        if (c && wanted.count(offset_of[i]) != 0 && wanted[offset_of[i]] > 0) {
            kept[offset_of[i]] = *c;
        }
        visit(i, c);
    }
}

// The pair holds positions in classes and in that class's entries, not a log number.
std::optional<std::pair<std::size_t, std::size_t>> FolderHistory::find(std::uint32_t id) const {
    for (std::size_t c = 0; c < classes.size(); ++c) {
        for (std::size_t e = 0; e < classes[c].entries.size(); ++e) {
            if (classes[c].entries[e].id == id) return std::pair{c, e};
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> class_file_contents(platform::Disk& disk) {
    std::map<std::string, std::string> contents;
    for (int k = 1; k <= kLastScannedFile; ++k) {
        const std::string name = class_file_name(k);
        if (std::optional<std::string> c = read_if_there(disk, name)) contents[name] = *c;
    }
    return contents;
}

namespace {

using OnFile = std::function<std::optional<std::string>(const std::string&)>;

// One class's log as far as it can be read, the entries that landed: an unmarked last entry
// stands only when its class file confirms it.
ClassHistory read_class(platform::Disk& disk, std::uint32_t number, const OnFile& on_file) {
    ClassHistory c;
    c.log = number;
    c.log_file = log_name(number);
    LogReading reading = read_log_bytes(read_whole_log(disk, c.log_file));
    c.damage = std::move(reading.damage);
    bool marked = false;
    for (Frame& f : reading.frames) {
        if (f.commit) {
            if (!c.entries.empty() && f.commit_id == c.entries.back().id) marked = true;
            continue;
        }
        // Taken before the push, the size is the index the entry is about to get.
        c.at[f.offset] = c.entries.size();
        // Each entry starts the mark afresh: after entry 7, its commit and entry 8, the log counts
        // as unmarked until a commit of 8.
        marked = f.entry.kind == ChangeKind::kFound;
        c.entries.push_back(std::move(f.entry));
    }
    // Just the last entry is in question, because the recording writes over a last entry that did
    // not land.
    if (c.entries.empty() || marked) return c;
    const Entry& e = c.entries.back();
    const std::optional<std::string> there = on_file(e.file);
    bool confirmed = false;
    if (e.has_class()) {
        // Testing there first matters: a missing file and an unreadable content are both empty and
        // would compare equal.
        confirmed = there && there == c.content(c.entries.size() - 1);
    } else {
        // For a class that went, the entry is refused only if the file still holds the content of
        // the entry before.
        confirmed = !there || c.entries.size() < 2 || there != c.content(c.entries.size() - 2);
    }
    if (!confirmed) {
        // The offset goes along with the entry, or content would look up an index past the end.
        for (auto it = c.at.begin(); it != c.at.end(); ++it) {
            if (it->second == c.entries.size() - 1) {
                c.at.erase(it);
                break;
            }
        }
        c.entries.pop_back();
    }
    return c;
}

// Each class file of the folder, matched to its class's history by the writer's rules.
void match_files(FolderHistory& history, const std::map<std::string, std::string>& files,
                 const OnFile& on_file) {
    // The candidates point into history.classes, which must not grow while they are in use; their
    // log is a position in it.
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < history.classes.size(); ++k) {
        if (!history.classes[k].entries.empty()) {
            candidates.push_back({k, &history.classes[k].entries.back()});
        }
    }
    auto elsewhere = [&](const Candidate& c) {
        const std::optional<std::string> there = on_file(c.entry->file);
        return there && crc32_of(*there) == c.entry->crc && there->size() == c.entry->length;
    };
    // Rule by rule over every file, so that a file found by a stronger rule is never taken by a
    // weaker one for another file first.
    std::set<std::size_t> taken;
    for (std::size_t rule = 0; rule < kRules; ++rule) {
        for (const auto& [name, content] : files) {
            if (history.file_class.count(name) != 0) continue;
            // Built anew for each file because taken grows, so one class goes to at most one file.
            std::vector<Candidate> free;
            for (const Candidate& c : candidates) {
                if (taken.count(c.log) == 0) free.push_back(c);
            }
            if (const auto m = match(free, name, content, elsewhere, rule)) {
                history.file_class[name] = m->log;
                taken.insert(m->log);
            }
        }
    }
}

}  // namespace

FolderHistory read_history(platform::Disk& disk) {
    FolderHistory history;
    std::vector<std::string> names;
    try {
        names = disk.list_folder(kHistoryFolder);
    } catch (const platform::DiskFailure& f) {
        if (f.code != platform::code::kFileNotFound) throw;
        return history;
    }
    // Read once, before the logs, so that confirming last entries and matching files judge the
    // same contents.
    const std::map<std::string, std::string> files = class_file_contents(disk);
    const OnFile on_file = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    for (const std::string& n : names) {
        const std::optional<std::uint32_t> number = log_number(n);
        if (!number) continue;
        ClassHistory c = read_class(disk, *number, on_file);
        // A log without entries is kept if it has damage to tell of; the matching passes over it.
        if (c.entries.empty() && c.damage.empty()) continue;
        history.classes.push_back(std::move(c));
    }
    match_files(history, files, on_file);
    return history;
}

}  // namespace scoreloom::record
