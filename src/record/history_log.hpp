// The grade history's log of one class: its frames byte for byte (docs/HISTORY.md), read from
// the end or from the start past any damage, and the class content an entry keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"

namespace scoreloom::record {

// The folder of the history, in the class folder, and the log of each class in it.
inline constexpr const char* kHistoryFolder = "HISTORY";
std::string log_name(std::uint32_t number);                 // "HISTORY/000001.LOG"
std::optional<std::uint32_t> log_number(std::string_view);  // of a name in the folder

// What made an entry. The values are those the log stores.
enum class ChangeKind : std::uint8_t {
    kFound = 1,       // the class file as it was found, not yet in the history
    kNewClass = 2,    // CREATE NEW CLASS
    kSaved = 3,       // SAVE DATA TO DISK
    kRevised = 4,     // a save of the revision screens, adding students, the subject rename
    kMoved = 5,       // the class file renumbered after a class below it was deleted
    kDeleted = 6,     // the class deleted
    kNextPeriod = 7,  // NEXT MARKING PERIOD
    kErased = 8,      // ERASE ALL CLASSES
    kImported = 9,    // scoreloom import
    kRestored = 10,   // scoreloom restore
};
inline constexpr std::uint8_t kLastChangeKind = 10;

// How an entry keeps the class: not at all (there is no class file after the change), whole,
// or against the content of an earlier entry of the log (its base).
enum class Form : std::uint8_t { kNone = 0, kWhole = 1, kDelta = 2 };

struct Entry {
    std::uint32_t id = 0;
    std::int64_t time = 0;  // seconds since 1970-01-01 00:00 UTC
    ChangeKind kind = ChangeKind::kFound;
    Form form = Form::kNone;
    std::uint32_t base_id = 0;      // kDelta: the entry whose content is the dictionary
    std::uint64_t base_offset = 0;  // kDelta: where that entry's frame starts in the log
    std::uint16_t depth = 0;        // kDelta: entries back to the whole one, this one included
    std::uint32_t length = 0;       // of the content (0 with kNone)
    std::uint32_t crc = 0;          // CRC-32 of the content (0 with kNone)
    std::string file;               // the class file after the change ("CLASS03.DAT")
    std::string subject;            // the subject after the change (before it, with kNone)
    std::string words;              // the change in words
    std::string payload;            // the packed content

    bool has_class() const { return form != Form::kNone; }
};

// One frame of a log: an entry, or the commit of the entry of that id (written once the class
// file has the entry's content).
struct Frame {
    bool commit = false;
    Entry entry;                  // when not a commit
    std::uint32_t commit_id = 0;  // when a commit
    std::uint64_t offset = 0;     // where the frame starts in the log
    std::uint64_t end = 0;        // where it ends
};

inline constexpr std::size_t kFrameOverhead = 20;  // header 12, trailer 8

std::string encode_entry(const Entry& entry);
std::string encode_commit(std::uint32_t id);
// The frame that starts at the offset of the bytes, whole and checked, or nothing.
std::optional<Frame> decode_frame(std::string_view bytes, std::size_t offset);

// A stretch of a log that holds no frame: damage, shown by the commands.
struct Damage {
    std::uint64_t at = 0;
    std::uint64_t length = 0;
};

// A log read from its start: every whole frame in order, found again past any damage, and where
// the last one ends. A frame cut short at the very end (an append a crash or a kill stopped) is
// no damage: nothing there was ever more than begun.
struct LogReading {
    std::vector<Frame> frames;
    std::vector<Damage> damage;
    std::uint64_t end = 0;
};
LogReading read_log_bytes(std::string_view bytes);

// Reading a log on a disk: the whole of it, in parts (a log may outgrow any one read).
std::string read_whole_log(platform::Disk& disk, const std::string& name);

// The last frames of a log on a disk, read back from its end: at least the last two entries
// (fewer when it holds fewer), with every frame after the first of them, in order, and where the
// log's frames end. When the end is not a whole frame, the log is read from its start instead.
struct LogTail {
    std::vector<Frame> frames;
    std::uint64_t end = 0;
};
LogTail read_log_tail(platform::Disk& disk, const std::string& name);

// The entry whose frame starts at the offset of a log on a disk, or nothing.
std::optional<Entry> entry_at(platform::Disk& disk, const std::string& name, std::uint64_t offset);

// The class content an entry keeps, unpacked and checked against its length and CRC-32, with the
// content of its base found by frame_at; nothing when it cannot be read back (damage on the way,
// an entry that keeps none).
std::optional<std::string> content_of(
    const Entry& entry, const std::function<std::optional<Entry>(std::uint64_t)>& frame_at);

// The largest class content the history keeps whole.
inline constexpr std::size_t kLargestContent = 16u << 20;

}  // namespace scoreloom::record
