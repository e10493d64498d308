// Recording the changes of an operation in the class logs.
#include <algorithm>
#include <ctime>
#include <map>
#include <set>

#include "record/class_diff.hpp"
#include "record/class_record.hpp"
#include "record/history.hpp"
#include "record/history_codec.hpp"
#include "record/history_match.hpp"

namespace scoreloom::record {

namespace {

// A delta is made against the content of an earlier entry; every so many entries the class is
// kept whole again, so that reading one back never unpacks more than that many.
constexpr std::uint16_t kLongestChain = 32;

// The first line of a content as the class list shows it.
std::string listed_subject(const std::optional<std::string>& content) {
    if (!content) return {};
    const std::size_t end = std::min(content->find_first_of("\r\n"), content->size());
    return content->substr(0, std::min(end, kSubjectLength));
}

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

// What a log's end says: its last entry, the one before it, and whether the last one is marked
// landed (a found entry needs no mark: it records what was there).
struct LogEnd {
    std::uint32_t number = 0;
    std::string name;
    std::uint64_t end = 0;
    std::optional<Frame> last;
    std::optional<Frame> before;
    bool marked = false;
    std::uint32_t highest_id = 0;
};

LogEnd log_end(std::uint32_t number, LogTail tail) {
    LogEnd e;
    e.number = number;
    e.name = log_name(number);
    e.end = tail.end;
    for (Frame& f : tail.frames) {
        if (f.commit) {
            e.highest_id = std::max(e.highest_id, f.commit_id);
            if (e.last && f.commit_id == e.last->entry.id) e.marked = true;
            continue;
        }
        e.highest_id = std::max(e.highest_id, f.entry.id);
        e.before = std::move(e.last);
        e.last = std::move(f);
        e.marked = e.last->entry.kind == ChangeKind::kFound;
    }
    return e;
}

// The logs of the folder as one recording finds them, and its class files as it reads them,
// each once.
class Logs {
  public:
    explicit Logs(platform::Disk& disk) : disk_(disk) {
        disk_.make_folder(kHistoryFolder);
        for (const std::string& n : disk_.list_folder(kHistoryFolder)) {
            const std::optional<std::uint32_t> number = log_number(n);
            if (!number) continue;
            logs_.push_back(log_end(*number, read_log_tail(disk_, log_name(*number))));
            next_id_ = std::max(next_id_, logs_.back().highest_id + 1);
            next_log_ = std::max(next_log_, *number + 1);
        }
    }

    const std::optional<std::string>& file_content(const std::string& name) {
        auto it = files_.find(name);
        if (it == files_.end()) it = files_.emplace(name, read_if_there(disk_, name)).first;
        return it->second;
    }

    std::optional<std::string> content_at(const LogEnd& log, const Entry& e) {
        if (!e.has_class()) return std::nullopt;
        return content_of(e,
                          [&](std::uint64_t offset) { return entry_at(disk_, log.name, offset); });
    }

    // Whether the class file an unmarked entry names holds what the entry says: its content,
    // or, for a class that went, no longer the content it had.
    bool landed(const LogEnd& log) {
        if (log.marked) return true;
        const Entry& e = log.last->entry;
        const std::optional<std::string>& on_file = file_content(e.file);
        if (e.has_class()) return on_file && on_file == content_at(log, e);
        if (!on_file) return true;
        return !log.before || on_file != content_at(log, log.before->entry);
    }

    // The log a change goes to: the one the change names, the one of the class the file is (a
    // log no earlier change of the operation went to), or a new one.
    LogEnd& log_for(const ClassChange& change, const std::optional<std::string>& before) {
        std::optional<std::size_t> which;
        if (change.log) {
            for (std::size_t k = 0; k < logs_.size(); ++k) {
                if (logs_[k].number == *change.log) which = k;
            }
        } else if (!change.new_class) {
            std::vector<Candidate> candidates;
            for (std::size_t k = 0; k < logs_.size(); ++k) {
                if (touched_.count(k) != 0 || !logs_[k].last) continue;
                candidates.push_back({k, &logs_[k].last->entry});
                if (!logs_[k].marked && logs_[k].before) {
                    candidates.push_back({k, &logs_[k].before->entry});
                }
            }
            auto elsewhere = [&](const Candidate& c) {
                return file_content(c.entry->file) == content_at(logs_[c.log], *c.entry);
            };
            if (const auto m = match(candidates, change.file, before, elsewhere)) which = m->log;
        }
        if (!which) {
            LogEnd fresh;
            fresh.number = next_log_++;
            fresh.name = log_name(fresh.number);
            logs_.push_back(std::move(fresh));
            which = logs_.size() - 1;
        }
        touched_.insert(*which);
        return logs_[*which];
    }

    std::uint32_t take_id() { return next_id_++; }

  private:
    platform::Disk& disk_;
    std::vector<LogEnd> logs_;
    std::uint32_t next_id_ = 1;
    std::uint32_t next_log_ = 1;
    std::map<std::string, std::optional<std::string>> files_;
    std::set<std::size_t> touched_;
};

// The entries of one change, as they go at one offset of its log: each class kept as a delta
// against the class before it while the chain is short enough, else whole.
class EntryBytes {
  public:
    struct Base {
        std::uint32_t id;
        std::uint64_t offset;
        std::uint16_t depth;
        std::string content;
    };

    EntryBytes(std::uint64_t offset, std::optional<Base> base, std::int64_t now)
        : offset_(offset), base_(std::move(base)), now_(now) {}

    // Where a change's entries go in the log, and the class as the log has it there: an entry
    // whose change did not land is written over.
    static EntryBytes at_end_of(Logs& logs, const LogEnd& log, std::int64_t now) {
        std::uint64_t offset = log.end;
        const Frame* state = nullptr;
        if (log.last) {
            if (logs.landed(log)) {
                state = &*log.last;
            } else {
                offset = log.last->offset;
                state = log.before ? &*log.before : nullptr;
            }
        }
        std::optional<Base> base;
        if (state && state->entry.has_class()) {
            if (std::optional<std::string> c = logs.content_at(log, state->entry)) {
                base =
                    Base{state->entry.id, state->offset,
                         state->entry.form == Form::kWhole ? std::uint16_t{0} : state->entry.depth,
                         std::move(*c)};
            }
        }
        return EntryBytes(offset, std::move(base), now);
    }

    void add(Entry e, const std::optional<std::string>& content) {
        e.time = now_;
        if (content) {
            e.length = static_cast<std::uint32_t>(content->size());
            e.crc = crc32_of(*content);
            if (base_ && base_->depth + 1 < kLongestChain) {
                e.form = Form::kDelta;
                e.base_id = base_->id;
                e.base_offset = base_->offset;
                e.depth = static_cast<std::uint16_t>(base_->depth + 1);
                e.payload = pack(*content, base_->content);
            } else {
                e.form = Form::kWhole;
                e.payload = pack(*content);
            }
            const std::uint64_t at = offset_ + bytes_.size();
            bytes_ += encode_entry(e);
            base_ = Base{e.id, at, e.depth, *content};
        } else {
            e.form = Form::kNone;
            bytes_ += encode_entry(e);
        }
    }

    // Whether the class as the log has it is this content.
    bool holds(const std::string& content) const { return base_ && base_->content == content; }
    std::uint64_t offset() const { return offset_; }
    const std::string& bytes() const { return bytes_; }

  private:
    std::uint64_t offset_;
    std::optional<Base> base_;
    std::int64_t now_;
    std::string bytes_;
};

}  // namespace

std::int64_t system_time() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

HistoryRecording::HistoryRecording(platform::Disk& disk, platform::Disk& quiet, Clock clock)
    : disk_(disk), quiet_(quiet), clock_(std::move(clock)) {}

std::optional<std::string> HistoryRecording::content(const std::string& file) {
    return read_if_there(disk_, file);
}

void HistoryRecording::record(const std::vector<ClassChange>& changes) {
    pending_.clear();
    ids_.clear();
    Logs logs(disk_);
    const std::int64_t now = clock_();
    for (const ClassChange& change : changes) {
        const std::optional<std::string> before = logs.file_content(change.file);
        LogEnd& log = logs.log_for(change, before);
        EntryBytes bytes = EntryBytes::at_end_of(logs, log, now);
        if (before && !bytes.holds(*before)) {
            Entry found;
            found.id = logs.take_id();
            found.kind = ChangeKind::kFound;
            found.file = change.file;
            found.subject = listed_subject(before);
            found.words = "found on file";
            bytes.add(std::move(found), before);
        }
        Entry entry;
        entry.id = logs.take_id();
        entry.kind = change.kind;
        entry.file = change.kind == ChangeKind::kMoved ? change.moved_to : change.file;
        entry.subject = listed_subject(change.after ? change.after : before);
        entry.words = fixed_words(change, before);
        const std::uint32_t id = entry.id;
        bytes.add(std::move(entry), change.after);
        disk_.write_at(log.name, bytes.offset(), bytes.bytes(), disk_.permissions(change.file));
        log.end = bytes.offset() + bytes.bytes().size();
        pending_.push_back({log.name, id, log.end});
        ids_.push_back(id);
    }
}

void HistoryRecording::commit() noexcept {
    for (const Pending& p : pending_) {
        try {
            quiet_.write_at(p.log, p.end, encode_commit(p.id));
        } catch (...) {
            // The entry stands as landed by its class file's content.
        }
    }
    pending_.clear();
}

}  // namespace scoreloom::record
