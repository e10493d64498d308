// The grade history of a class folder: every change to a class file recorded, flushed, before
// the change is made, and marked landed once it is; and the history read back, each class's
// changes in order with the classes of the folder found in it. The form on disk and why a crash
// at any moment leaves it right are in docs/HISTORY.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.hpp"
#include "record/history_log.hpp"

namespace scoreloom::record {

// A change one operation makes to one class file.
struct ClassChange {
    ChangeKind kind = ChangeKind::kSaved;
    std::string file;                  // the class file changed
    std::optional<std::string> after;  // its content after the change; nothing: no file then
    std::string moved_to;              // kMoved: the name it takes
    std::string words;                 // kRestored: the change in words
    std::optional<std::uint32_t> log;  // the class's log, when the caller knows it (restore)
    bool new_class = false;            // a class that was never there: a log of its own
};

using Clock = std::function<std::int64_t()>;
// Seconds since 1970 by the system's clock.
std::int64_t system_time();

// The history while one operation changes class files.
//
// record() runs on the disk given, whose failures come as they come (through the gateway, the
// recovery screens; R ETRY runs the operation again from its start): it reads each class file
// as it is (a file the history has not seen in its current content is recorded first, as
// found) and writes each change's entry at the end of its class's log, flushed, before the
// caller changes any class file. commit() then marks the entries landed, on the quiet disk,
// whose failures are passed over: an entry not marked is taken as landed when its class file
// holds what it says, so nothing depends on the mark.
class HistoryRecording {
  public:
    HistoryRecording(platform::Disk& disk, platform::Disk& quiet, Clock clock = system_time);

    // The content of a class file now, or nothing when there is no such file.
    std::optional<std::string> content(const std::string& file);

    void record(const std::vector<ClassChange>& changes);
    void commit() noexcept;

    // The ids the last record() gave its entries, in the order of the changes.
    const std::vector<std::uint32_t>& ids() const { return ids_; }

  private:
    struct Pending {
        std::string log;
        std::uint32_t id = 0;
        std::uint64_t end = 0;
    };

    platform::Disk& disk_;
    platform::Disk& quiet_;
    Clock clock_;
    std::vector<Pending> pending_;
    std::vector<std::uint32_t> ids_;
};

// ---- Reading --------------------------------------------------------------------------------

// One class's history as the commands show it.
struct ClassHistory {
    std::uint32_t log = 0;
    std::string log_file;                     // "HISTORY/000003.LOG"
    std::vector<Entry> entries;               // the entries that landed, oldest first
    std::vector<Damage> damage;               // where the log is damaged
    std::map<std::uint64_t, std::size_t> at;  // frame offset -> index in entries

    // The class content after the entry (of entries), or nothing: none kept, or unreadable.
    std::optional<std::string> content(std::size_t index) const;
    // Each entry's content in order, each unpacked once (the contents a later entry builds on
    // are kept until it has been read).
    void each_content(
        const std::function<void(std::size_t, const std::optional<std::string>&)>& visit) const;
    const Entry& last() const { return entries.back(); }
};

struct FolderHistory {
    std::vector<ClassHistory> classes;  // by log number
    // Which class's history each class file of the folder is: file -> index in classes.
    std::map<std::string, std::size_t> file_class;
    // The entry of an id: class index and entry index.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::uint32_t id) const;
};

// The history of the folder on the disk, only read; no history folder reads as an empty
// history. A failure of the disk is thrown as it comes. A log damaged by hand is read as far as
// it can be, and its damage given with it.
FolderHistory read_history(platform::Disk& disk);

// The class files of the folder (CLASS01.DAT to CLASS18.DAT that are there) with their contents.
std::map<std::string, std::string> class_file_contents(platform::Disk& disk);

}  // namespace scoreloom::record
