// Recording the changes of an operation in the class logs, and reading the history back.
#include "record/history.hpp"

#include <algorithm>
#include <ctime>
#include <set>

#include "record/class_diff.hpp"
#include "record/class_numbering.hpp"
#include "record/class_record.hpp"
#include "record/history_codec.hpp"

namespace scoreloom::record {

namespace {

// A delta is made against the content of an earlier entry; every so many entries the class is
// kept whole again, so that reading one back never unpacks more than that many.
constexpr std::uint16_t kLongestChain = 32;

// Gives nothing only when the probe reports that the file is not there. Other failures go on to
// the caller, so that a file that cannot be read is not taken for an absent one.
std::optional<std::string> read_if_there(platform::Disk& disk, const std::string& file) {
    try {
        disk.probe(file);
    } catch (const platform::DiskFailure& f) {
        if (f.code == platform::code::kFileNotFound) return std::nullopt;
        throw;
    }
    return disk.read_file(file);
}

// The first line of a content as the class list shows it.
std::string listed_subject(const std::optional<std::string>& content) {
    if (!content) return {};
    // Without a line end the search gives npos, which the minimum turns into the whole length; the
    // cut to 40 characters follows.
    const std::size_t end = std::min(content->find_first_of("\r\n"), content->size());
    return content->substr(0, std::min(end, kSubjectLength));
}

// The words stored with an entry. Saved and revised classes are described by comparing the file's
// earlier content with the new one; a restored class brings its own words.
std::string fixed_words(const ClassChange& c, const std::optional<std::string>& before) {
    switch (c.kind) {
        case ChangeKind::kFound:
            return "found on file";
        case ChangeKind::kNewClass:
            return "new class";
        case ChangeKind::kSaved:
            return "saved: " + summary_of(changes_between(before, c.after));
        case ChangeKind::kRevised:
            return summary_of(changes_between(before, c.after));
        case ChangeKind::kMoved:
            // The entry itself is filed under the new name, so the old one is kept only in these
            // words.
            return "renumbered from " + c.file;
        case ChangeKind::kDeleted:
            return "class deleted";
        case ChangeKind::kNextPeriod:
            return "next marking period";
        case ChangeKind::kErased:
            return "erased";
        case ChangeKind::kImported:
            return "imported";
        case ChangeKind::kRestored:
            return c.words;
    }
    return {};
}

// Must stay outside the rule indexes 0 to 3, or match would take it for a single rule.
constexpr std::size_t kEveryRule = 99;
// Must equal the number of rules in match, since read_history steps through them by index.
constexpr std::size_t kRules = 4;

// A class state a class file may be: the entry of a log.
struct Candidate {
    // An index into the caller's vector of logs or classes, not the number in the log's name.
    std::size_t log = 0;
    // Points into that same vector, so the vector must not grow while candidates are in use.
    const Entry* entry = nullptr;
};

// The class a file of that content is, among the candidates, by the first rule that finds any
// (the newest when several do): the same file with the same content; the same content under
// another name that no longer holds it (the start-up scan renumbered it); the same file holding
// other content (changed by hand); the same file of a class that is gone. elsewhere tells
// whether a file other than this one holds a candidate's content still.
std::optional<Candidate> match(const std::vector<Candidate>& candidates, const std::string& file,
                               const std::optional<std::string>& content,
                               const std::function<bool(const Candidate&)>& elsewhere,
                               std::size_t only_rule = kEveryRule) {
    const std::uint32_t length = content ? static_cast<std::uint32_t>(content->size()) : 0;
    const std::uint32_t crc = content ? crc32_of(*content) : 0;
    auto same_content = [&](const Entry& e) {
        return content && e.has_class() && e.length == length && e.crc == crc;
    };
    const std::function<bool(const Candidate&)> rules[] = {
        [&](const Candidate& c) { return c.entry->file == file && same_content(*c.entry); },
        [&](const Candidate& c) {
            // Without the last test, a copy of a class file would be taken for the class
            // renumbered, although the original still holds that content under its own name.
            return c.entry->file != file && same_content(*c.entry) && !elsewhere(c);
        },
        [&](const Candidate& c) { return c.entry->file == file && c.entry->has_class(); },
        [&](const Candidate& c) {
            // Applies only while the file is absent, so a file that is there never continues the
            // log of a class whose entry says it went.
            return !content && c.entry->file == file && !c.entry->has_class();
        },
    };
    for (std::size_t r = 0; r < std::size(rules); ++r) {
        if (only_rule != kEveryRule && r != only_rule) continue;
        const auto& rule = rules[r];
        std::optional<Candidate> best;
        for (const Candidate& c : candidates) {
            // Ids rise across all the logs together, so the highest id is the newest entry even
            // between classes.
            if (rule(c) && (!best || c.entry->id > best->entry->id)) best = c;
        }
        if (best) return best;
    }
    return std::nullopt;
}

// What a log's end says: its last entry, the one before it, and whether the last one is marked
// landed (a found entry needs no mark: it records what was there).
struct LogEnd {
    std::uint32_t number = 0;
    std::string name;
    std::uint64_t end = 0;
    std::optional<Frame> last;
    // The state the class falls back to when the last entry turns out not to have landed.
    std::optional<Frame> before;
    bool marked = false;
    std::uint32_t highest_id = 0;
};

// Folds the frames in log order. Each new entry moves the last one to before and starts unmarked
// again, unless it is a found entry.
LogEnd log_end(std::uint32_t number, LogTail tail) {
    LogEnd e;
    e.number = number;
    e.name = log_name(number);
    e.end = tail.end;
    for (Frame& f : tail.frames) {
        if (f.commit) {
            e.highest_id = std::max(e.highest_id, f.commit_id);
            // Only a mark with the last entry's id counts: in the order entry 7, mark 7, entry 8,
            // the log ends unmarked.
            if (e.last && f.commit_id == e.last->entry.id) e.marked = true;
            continue;
        }
        e.highest_id = std::max(e.highest_id, f.entry.id);
        e.before = std::move(e.last);
        e.last = std::move(f);
        // Read through e.last, because f has just been moved from.
        e.marked = e.last->entry.kind == ChangeKind::kFound;
    }
    return e;
}

}  // namespace

std::int64_t system_time() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Entries are read and written through disk_, whose failures reach the caller; quiet_ serves only
// the commit marks, whose failures are swallowed.
HistoryRecording::HistoryRecording(platform::Disk& disk, platform::Disk& quiet, Clock clock)
    : disk_(disk), quiet_(quiet), clock_(std::move(clock)) {}

std::optional<std::string> HistoryRecording::content(const std::string& file) {
    return read_if_there(disk_, file);
}

// Must run before the class files change, since it reads their old content from the disk. It finds
// the end of each log, picks a log for each change and writes the entries there, still unmarked.
void HistoryRecording::record(const std::vector<ClassChange>& changes) {
    // Forgets entries of an earlier call that were never committed; they stay unmarked in their
    // logs.
    pending_.clear();
    ids_.clear();
    disk_.make_folder(kHistoryFolder);
    std::vector<LogEnd> logs;
    std::uint32_t next_id = 1;
    std::uint32_t next_log = 1;
    for (const std::string& n : disk_.list_folder(kHistoryFolder)) {
        const std::optional<std::uint32_t> number = log_number(n);
        if (!number) continue;
        logs.push_back(log_end(*number, read_log_tail(disk_, log_name(*number))));
        // Ids are shared by all the logs: with highest ids of 12 and 15, the next entry gets 16.
        next_id = std::max(next_id, logs.back().highest_id + 1);
        next_log = std::max(next_log, *number + 1);
    }

    // Each class file is read at most once a call. Adding to a map leaves references to its other
    // values valid, so file_content can return one.
    std::map<std::string, std::optional<std::string>> files;
    auto file_content = [&](const std::string& name) -> const std::optional<std::string>& {
        auto it = files.find(name);
        if (it == files.end()) it = files.emplace(name, read_if_there(disk_, name)).first;
        return it->second;
    };
    // The inner function refers to the log, so it must not be used after the log has moved or
    // gone.
    auto frames_of = [&](const LogEnd& log) {
        return [&](std::uint64_t offset) { return entry_at(disk_, log.name, offset); };
    };
    auto content_at = [&](const LogEnd& log, const Entry& e) -> std::optional<std::string> {
        if (!e.has_class()) return std::nullopt;
        return content_of(e, frames_of(log));
    };
    // Whether the class file an unmarked entry names holds what the entry says: its content,
    // or, for a class that went, no longer the content it had.
    auto landed = [&](const LogEnd& log) {
        // Past this line the log must have a last entry, which the caller checks first.
        if (log.marked) return true;
        const Entry& e = log.last->entry;
        const std::optional<std::string>& on_file = file_content(e.file);
        if (e.has_class()) return on_file && on_file == content_at(log, e);
        if (!on_file) return true;
        // With no earlier entry there is no old content to compare with, and the entry counts as
        // landed.
        return !log.before || on_file != content_at(log, log.before->entry);
    };

    const std::int64_t now = clock_();
    std::set<std::size_t> touched;
    for (const ClassChange& change : changes) {
        const std::optional<std::string> before = file_content(change.file);
        std::optional<std::size_t> which;
        if (change.log) {
            for (std::size_t k = 0; k < logs.size(); ++k) {
                if (logs[k].number == *change.log) which = k;
            }
        } else if (!change.new_class) {
            std::vector<Candidate> candidates;
            for (std::size_t k = 0; k < logs.size(); ++k) {
                // A log that took a change in this call is not matched again: its last and before
                // still describe its end as it was before the write.
                if (touched.count(k) != 0 || !logs[k].last) continue;
                candidates.push_back({k, &logs[k].last->entry});
                // An unmarked change may not have landed, so the class may still be in the state
                // before it; both states are offered.
                if (!logs[k].marked && logs[k].before) {
                    candidates.push_back({k, &logs[k].before->entry});
                }
            }
            auto elsewhere = [&](const Candidate& c) {
                return file_content(c.entry->file) == content_at(logs[c.log], *c.entry);
            };
            if (const auto m = match(candidates, change.file, before, elsewhere)) which = m->log;
        }
        if (!which) {
            LogEnd fresh;
            // Numbers go on from the highest log found, so gaps between log numbers are not
            // filled.
            fresh.number = next_log++;
            fresh.name = log_name(fresh.number);
            logs.push_back(std::move(fresh));
            which = logs.size() - 1;
        }
        touched.insert(*which);
        // Taken only after the push_back above, which can move the elements of the vector.
        LogEnd& log = logs[*which];

        // Where the new entries go, and the class as the log has it there: an entry whose change
        // did not land is written over.
        std::uint64_t offset = log.end;
        const Frame* state = nullptr;
        if (log.last) {
            if (landed(log)) {
                state = &*log.last;
            } else {
                // Goes back to where the unlanded entry starts, and builds on the state before it.
                offset = log.last->offset;
                state = log.before ? &*log.before : nullptr;
            }
        }
        struct Base {
            std::uint32_t id;
            std::uint64_t offset;
            // How many deltas lead from a whole content to this one; 0 for a whole one.
            std::uint16_t depth;
            std::string content;
        };
        // Stays empty when there is no class to build on or its content cannot be rebuilt; the
        // next content is then kept whole.
        std::optional<Base> base;
        if (state && state->entry.has_class()) {
            if (std::optional<std::string> c = content_at(log, state->entry)) {
                base =
                    Base{state->entry.id, state->offset,
                         state->entry.form == Form::kWhole ? std::uint16_t{0} : state->entry.depth,
                         std::move(*c)};
            }
        }
        std::string bytes;
        // Appends an entry to bytes and makes its content the base of the next one, so a found
        // entry and the change after it can form a chain before either is written.
        auto add = [&](Entry e, const std::optional<std::string>& content) {
            e.time = now;
            if (content) {
                e.length = static_cast<std::uint32_t>(content->size());
                e.crc = crc32_of(*content);
                // A base of depth 30 still gets a delta, of depth 31; on a base of depth 31 the
                // sum is 32 and the content is kept whole.
                if (base && base->depth + 1 < kLongestChain) {
                    e.form = Form::kDelta;
                    e.base_id = base->id;
                    e.base_offset = base->offset;
                    e.depth = static_cast<std::uint16_t>(base->depth + 1);
                    e.payload = pack(*content, base->content);
                } else {
                    e.form = Form::kWhole;
                    e.payload = pack(*content);
                }
                // Taken before the entry is appended: with offset 500 and a found entry of 120
                // bytes, that entry is at 500 and the change after it at 620.
                const std::uint64_t at = offset + bytes.size();
                bytes += encode_entry(e);
                base = Base{e.id, at, e.depth, *content};
            } else {
                e.form = Form::kNone;
                bytes += encode_entry(e);
            }
        };
        // The file holds something the log does not know, such as an edit by hand. It is recorded
        // first, so that the change is stored against what was really there.
        if (before && !(base && base->content == *before)) {
            Entry found;
            found.id = next_id++;
            found.kind = ChangeKind::kFound;
            found.file = change.file;
            found.subject = listed_subject(before);
            found.words = "found on file";
            add(std::move(found), before);
        }
        Entry entry;
        entry.id = next_id++;
        entry.kind = change.kind;
        // A moved class is filed under its new name, because landed later looks for the content
        // there.
        entry.file = change.kind == ChangeKind::kMoved ? change.moved_to : change.file;
        // A change that leaves no class keeps the subject the class had before.
        entry.subject = listed_subject(change.after ? change.after : before);
        entry.words = fixed_words(change, before);
        // Copied out before the entry is moved into add on the next line.
        const std::uint32_t id = entry.id;
        add(std::move(entry), change.after);
        // The found entry, if any, and the change go out in one write.
        disk_.write_at(log.name, offset, bytes, disk_.permissions(change.file));
        log.end = offset + bytes.size();
        pending_.push_back({log.name, id, log.end});
        ids_.push_back(id);
    }
}

void HistoryRecording::commit() noexcept {
    for (const Pending& p : pending_) {
        try {
            // The mark goes right behind its entry, at the end that record noted.
            quiet_.write_at(p.log, p.end, encode_commit(p.id));
        } catch (...) {
            // The entry stands as landed by its class file's content.
        }
    }
    // A second commit then has nothing to mark; ids_ is left as it is.
    pending_.clear();
}

// ---- Reading --------------------------------------------------------------------------------

std::optional<std::string> ClassHistory::content(std::size_t index) const {
    // Follows the base offsets through the at map; an offset where no entry starts yields nothing.
    return content_of(entries[index], [&](std::uint64_t offset) -> std::optional<Entry> {
        const auto it = at.find(offset);
        if (it == at.end()) return std::nullopt;
        return entries[it->second];
    });
}

// Visits the entries in log order and keeps a content only while a later delta needs it, instead
// of unpacking the whole chain anew for each entry.
void ClassHistory::each_content(
    const std::function<void(std::size_t, const std::optional<std::string>&)>& visit) const {
    // How many later entries still build on each entry.
    std::map<std::uint64_t, int> wanted;
    for (const Entry& e : entries) {
        if (e.form == Form::kDelta) ++wanted[e.base_offset];
    }
    std::map<std::uint64_t, std::string> kept;
    std::vector<std::uint64_t> offset_of(entries.size());
    // Turns the at map round, from offset to index into index to offset.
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
                // The base was not kept, for instance because it failed its check, so the entry is
                // tried through its own chain.
                c = content(i);
            }
            // With two deltas on one base the count goes 2, 1, 0, and the base is dropped after
            // the second.
            if (--wanted[e.base_offset] <= 0) kept.erase(e.base_offset);
        }
        // A content whose length or checksum differs from the entry is visited as nothing and is
        // not kept as a base.
        if (c && (c->size() != e.length || crc32_of(*c) != e.crc)) c.reset();
        if (c && wanted.count(offset_of[i]) != 0 && wanted[offset_of[i]] > 0) {
            kept[offset_of[i]] = *c;
        }
        visit(i, c);
    }
}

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
        // Absent files get no element, while an empty file gets one with empty content.
        if (std::optional<std::string> c = read_if_there(disk, name)) contents[name] = *c;
    }
    return contents;
}

FolderHistory read_history(platform::Disk& disk) {
    FolderHistory history;
    std::vector<std::string> names;
    try {
        names = disk.list_folder(kHistoryFolder);
    } catch (const platform::DiskFailure& f) {
        if (f.code != platform::code::kFileNotFound) throw;
        // No history folder simply means an empty history.
        return history;
    }
    const std::map<std::string, std::string> files = class_file_contents(disk);
    auto on_file = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    for (const std::string& n : names) {
        const std::optional<std::uint32_t> number = log_number(n);
        if (!number) continue;
        ClassHistory c;
        c.log = *number;
        c.log_file = log_name(*number);
        LogReading reading = read_log_bytes(read_whole_log(disk, c.log_file));
        c.damage = std::move(reading.damage);
        bool marked = false;
        for (Frame& f : reading.frames) {
            if (f.commit) {
                if (!c.entries.empty() && f.commit_id == c.entries.back().id) marked = true;
                continue;
            }
            // The size before the push is the index the entry is about to get.
            c.at[f.offset] = c.entries.size();
            marked = f.entry.kind == ChangeKind::kFound;
            c.entries.push_back(std::move(f.entry));
        }
        if (!c.entries.empty() && !marked) {
            // The last entry stands only when its class file confirms it.
            const Entry& e = c.entries.back();
            const std::optional<std::string> there = on_file(e.file);
            bool confirmed = false;
            if (e.has_class()) {
                confirmed = there && there == c.content(c.entries.size() - 1);
            } else {
                // A class that went is confirmed when its file is absent or no longer holds the
                // content of the entry before.
                confirmed =
                    !there || c.entries.size() < 2 || there != c.content(c.entries.size() - 2);
            }
            if (!confirmed) {
                // The offset has to go together with the entry, or the at map would point past the
                // end of the entries.
                for (auto it = c.at.begin(); it != c.at.end(); ++it) {
                    if (it->second == c.entries.size() - 1) {
                        c.at.erase(it);
                        break;
                    }
                }
                c.entries.pop_back();
            }
        }
        // A log without entries is still listed when it has damage to tell of.
        if (c.entries.empty() && c.damage.empty()) continue;
        history.classes.push_back(std::move(c));
    }

    // Each class file of the folder, matched to its class's history by the writer's rules.
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < history.classes.size(); ++k) {
        if (!history.classes[k].entries.empty()) {
            candidates.push_back({k, &history.classes[k].entries.back()});
        }
    }
    auto elsewhere = [&](const Candidate& c) {
        // Compares checksum and length only, which spares unpacking the entry.
        const std::optional<std::string> there = on_file(c.entry->file);
        return there && crc32_of(*there) == c.entry->crc && there->size() == c.entry->length;
    };
    // Rule by rule over every file, so that a file found by a stronger rule is never taken by a
    // weaker one for another file first.
    std::set<std::size_t> taken;
    for (std::size_t rule = 0; rule < kRules; ++rule) {
        for (const auto& [name, content] : files) {
            // A file matched by an earlier rule keeps that class; one that no rule matches gets no
            // element in file_class.
            if (history.file_class.count(name) != 0) continue;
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
    return history;
}

}  // namespace scoreloom::record
