// The frames of a class's log: written, checked, read from either end.
#include "record/history_log.hpp"

#include <algorithm>
#include <cstdio>

#include "record/history_codec.hpp"

namespace scoreloom::record {

namespace {

// A frame is "SLHF", the body length (4 bytes), the body's CRC-32 (4), the body, the length again
// (4) and "SLHE". A commit's 5-byte body thus makes a 25-byte frame.
constexpr std::string_view kHead = "SLHF";
constexpr std::string_view kTail = "SLHE";
constexpr char kEntryType = 'E';
constexpr char kCommitType = 'C';
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kTrailerSize = 8;
// The entries a content is rebuilt through at most: a delta is never deeper than the history
// makes it, and a damaged log cannot send the rebuilding round in circles.
constexpr int kDeepestChain = 256;

// Lowest byte first, whatever the machine: 0x0102 in 4 bytes is 02 01 00 00. Bits above the given
// width are dropped, so the value must fit.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Undoes put, starting from the highest byte. It checks no bounds; callers make sure the bytes are
// there.
std::uint64_t get(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

// Reads the fields of a body in order; any field past its end makes it bad.
class Fields {
  public:
    explicit Fields(std::string_view body) : body_(body) {}
    // A failed read gives 0 and leaves ok_ false for good, so decode_body can read every field and
    // ask whole() once at the end.
    std::uint64_t number(int bytes) {
        if (!have(static_cast<std::size_t>(bytes))) return 0;
        const std::uint64_t v = get(body_, at_, bytes);
        at_ += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string text(int length_bytes) {
        const auto n = static_cast<std::size_t>(number(length_bytes));
        if (!have(n)) return {};
        std::string s(body_.substr(at_, n));
        at_ += n;
        return s;
    }
    // Bytes left over are as bad as bytes missing: the body must hold its fields exactly.
    bool whole() const { return ok_ && at_ == body_.size(); }

  private:
    bool have(std::size_t n) {
        // at_ never passes the body's size, so the subtraction cannot wrap, however large a
        // damaged length n is.
        if (!ok_ || body_.size() - at_ < n) ok_ = false;
        return ok_;
    }
    std::string_view body_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::string framed(const std::string& body) {
    std::string out(kHead);
    put(out, body.size(), 4);
    put(out, crc32_of(body), 4);
    out += body;
    // The length stands at both ends so that read_log_tail can step back from a frame's end to its
    // start.
    put(out, body.size(), 4);
    out += kTail;
    return out;
}

std::optional<Frame> decode_body(std::string_view body) {
    if (body.empty()) return std::nullopt;
    Frame f;
    Fields in(body.substr(1));
    if (body[0] == kCommitType) {
        f.commit = true;
        f.commit_id = static_cast<std::uint32_t>(in.number(4));
        if (!in.whole()) return std::nullopt;
        return f;
    }
    if (body[0] != kEntryType) return std::nullopt;
    Entry& e = f.entry;
    // The order and widths here must match encode_entry; a field changed in one and not the other
    // makes stored entries unreadable or misread.
    e.id = static_cast<std::uint32_t>(in.number(4));
    e.time = static_cast<std::int64_t>(in.number(8));
    const auto kind = static_cast<std::uint8_t>(in.number(1));
    const auto form = static_cast<std::uint8_t>(in.number(1));
    e.base_id = static_cast<std::uint32_t>(in.number(4));
    e.base_offset = in.number(8);
    e.depth = static_cast<std::uint16_t>(in.number(2));
    e.length = static_cast<std::uint32_t>(in.number(4));
    e.crc = static_cast<std::uint32_t>(in.number(4));
    e.file = in.text(1);
    e.subject = in.text(1);
    e.words = in.text(2);
    e.payload = in.text(4);
    // Kind and form are checked as plain numbers before they become enum values, so no Entry
    // leaves here with a value outside its enum.
    if (!in.whole() || kind < 1 || kind > kLastChangeKind || form > 2) return std::nullopt;
    e.kind = static_cast<ChangeKind>(kind);
    e.form = static_cast<Form>(form);
    return f;
}

// Bytes at the offset that begin a frame running past the end of the bytes: an append that
// stopped part-way.
bool cut_short_at(std::string_view bytes, std::size_t offset) {
    const std::string_view rest = bytes.substr(offset);
    // Fewer than 4 bytes are left: "SL" is the start of a frame, "SX" is damage.
    if (rest.size() < kHead.size()) return kHead.substr(0, rest.size()) == rest;
    if (rest.substr(0, kHead.size()) != kHead) return false;
    if (rest.size() < kHeaderSize) return true;
    // With a length of 100 and 60 bytes left, the frame needs 120 and was cut short. Had it
    // fitted, its failure to decode would be damage.
    return get(rest, 4, 4) + kFrameOverhead > rest.size();
}

}  // namespace

std::string log_name(std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s/%06u.LOG", kHistoryFolder, number);
    return name;
}

// Takes the bare name, without the folder: "000003.LOG" gives 3. Number 0 and names of any other
// shape give nothing.
std::optional<std::uint32_t> log_number(std::string_view name) {
    if (name.size() != 10 || name.substr(6) != ".LOG") return std::nullopt;
    std::uint32_t n = 0;
    for (char c : name.substr(0, 6)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n == 0) return std::nullopt;
    return n;
}

// The fixed fields take 37 bytes and the four length fields 8, so an entry with empty texts and no
// payload has a 45-byte body and a 65-byte frame.
std::string encode_entry(const Entry& e) {
    std::string body(1, kEntryType);
    put(body, e.id, 4);
    put(body, static_cast<std::uint64_t>(e.time), 8);
    put(body, static_cast<std::uint8_t>(e.kind), 1);
    put(body, static_cast<std::uint8_t>(e.form), 1);
    put(body, e.base_id, 4);
    put(body, e.base_offset, 8);
    put(body, e.depth, 2);
    put(body, e.length, 4);
    put(body, e.crc, 4);
    // A text is cut to what its length field can express; otherwise the stored length would
    // disagree with the bytes and the entry would not decode. The cut counts bytes, not
    // characters.
    const auto text = [&](const std::string& s, int length_bytes, std::size_t longest) {
        const std::string cut = s.substr(0, longest);
        put(body, cut.size(), length_bytes);
        body += cut;
    };
    text(e.file, 1, 0xFF);
    text(e.subject, 1, 0xFF);
    text(e.words, 2, 0xFFFF);
    put(body, e.payload.size(), 4);
    body += e.payload;
    return framed(body);
}

std::string encode_commit(std::uint32_t id) {
    std::string body(1, kCommitType);
    put(body, id, 4);
    return framed(body);
}

std::optional<Frame> decode_frame(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < kFrameOverhead) return std::nullopt;
    const std::string_view at = bytes.substr(offset);
    if (at.substr(0, kHead.size()) != kHead) return std::nullopt;
    const std::uint64_t length = get(at, 4, 4);
    // The check above guarantees at least kFrameOverhead bytes, so this cannot wrap, and a length
    // running past the bytes is refused before anything is read there.
    if (length > at.size() - kFrameOverhead) return std::nullopt;
    const auto n = static_cast<std::size_t>(length);
    // For a length of 5 the second length is at 17, the tail mark at 21, and the frame ends at 25.
    if (get(at, kHeaderSize + n, 4) != length || at.substr(kHeaderSize + n + 4, 4) != kTail) {
        return std::nullopt;
    }
    const std::string_view body = at.substr(kHeaderSize, n);
    if (crc32_of(body) != get(at, 8, 4)) return std::nullopt;
    std::optional<Frame> f = decode_body(body);
    if (!f) return std::nullopt;
    // Both positions count from the start of the bytes given, not of the log; a caller that passes
    // part of a log has to shift them.
    f->offset = offset;
    f->end = offset + kFrameOverhead + n;
    return f;
}

LogReading read_log_bytes(std::string_view bytes) {
    LogReading r;
    std::size_t p = 0;
    while (p < bytes.size()) {
        if (std::optional<Frame> f = decode_frame(bytes, p)) {
            p = static_cast<std::size_t>(f->end);
            r.end = f->end;
            r.frames.push_back(std::move(*f));
            continue;
        }
        std::size_t next = std::string_view::npos;
        // The head mark can also occur by chance inside a payload or in damage, so a hit counts
        // only when a whole checked frame starts there.
        for (std::size_t q = bytes.find(kHead, p + 1); q != std::string_view::npos;
             q = bytes.find(kHead, q + 1)) {
            if (decode_frame(bytes, q)) {
                next = q;
                break;
            }
        }
        // No frame follows. r.end stays at the end of the last good frame, so neither a cut append
        // nor damage at the end is counted in it.
        if (next == std::string_view::npos) {
            if (!cut_short_at(bytes, p)) r.damage.push_back({p, bytes.size() - p});
            break;
        }
        r.damage.push_back({p, next - p});
        p = next;
    }
    return r;
}

std::string read_whole_log(platform::Disk& disk, const std::string& name) {
    constexpr std::size_t kPart = 1u << 20;
    const std::uint64_t size = disk.file_size(name);
    std::string bytes;
    while (bytes.size() < size) {
        const std::string part = disk.read_part(name, bytes.size(), kPart);
        // An empty part before the expected size would otherwise repeat forever; what was read so
        // far is returned.
        if (part.empty()) break;
        bytes += part;
    }
    return bytes;
}

LogTail read_log_tail(platform::Disk& disk, const std::string& name) {
    const std::uint64_t size = disk.file_size(name);
    // The end of the log read at once, and more of it only when its last frames reach further.
    std::uint64_t want = std::min<std::uint64_t>(size, 64u << 10);
    for (;;) {
        const std::uint64_t from = size - want;
        const std::string bytes = disk.read_part(name, from, static_cast<std::size_t>(want));
        if (bytes.size() != want) break;  // the log changed under the read: read it whole
        LogTail tail;
        std::uint64_t pos = want;
        int entries = 0;
        bool clean = true;
        bool short_read = false;
        // Steps back frame by frame from the end of the window. Commits are kept but not counted,
        // so the walk stops only at the second entry or at the start.
        while (pos > 0 && entries < 2) {
            // Too few bytes for a frame: with more log before the window, a larger window is
            // needed; at the log's start they are stray bytes.
            if (pos < kFrameOverhead) {
                short_read = from > 0;
                clean = from > 0;
                break;
            }
            const std::string_view trailer = std::string_view(bytes).substr(pos - kTrailerSize);
            if (trailer.substr(4, 4) != kTail) {
                clean = false;
                break;
            }
            const std::uint64_t length = get(trailer, 0, 4);
            if (length + kFrameOverhead > pos) {
                // pos + from is the frame's end in the log. With from 1000, pos 500 and length
                // 700, the frame's 720 bytes start before the window but fit in the log, so more
                // is read; a length that fits nowhere is damage.
                short_read = from > 0 && length + kFrameOverhead <= pos + from;
                clean = short_read;
                break;
            }
            const std::uint64_t start = pos - kFrameOverhead - length;
            std::optional<Frame> f = decode_frame(bytes, static_cast<std::size_t>(start));
            // The start was worked out from the trailer alone, so the frame decoded there must
            // also end exactly where the walk stands.
            if (!f || f->end != pos) {
                clean = false;
                break;
            }
            // Window positions become log positions, which later entries may store as base_offset.
            f->offset += from;
            f->end += from;
            if (!f->commit) ++entries;
            tail.frames.insert(tail.frames.begin(), std::move(*f));
            pos = start;
        }
        if (short_read && want < size) {
            // 64 KB grows to 256 KB, then 1 MB, up to the whole log; each round starts the walk
            // afresh.
            want = std::min<std::uint64_t>(size, want * 4);
            continue;
        }
        if (!clean) break;
        // The walk began at the log's last byte and met only whole frames, so the frames end at
        // its size. An empty log gives no frames and end 0.
        tail.end = size;
        return tail;
    }
    // Reading from the start finds the good frames past any damage, and end may then lie before
    // the file's size.
    LogReading whole = read_log_bytes(read_whole_log(disk, name));
    LogTail tail;
    tail.end = whole.end;
    std::size_t first = whole.frames.size();
    int entries = 0;
    while (first > 0 && entries < 2) {
        --first;
        if (!whole.frames[first].commit) ++entries;
    }
    tail.frames.assign(std::make_move_iterator(whole.frames.begin() + static_cast<long>(first)),
                       std::make_move_iterator(whole.frames.end()));
    return tail;
}

std::optional<Entry> entry_at(platform::Disk& disk, const std::string& name, std::uint64_t offset) {
    const std::string header = disk.read_part(name, offset, kHeaderSize);
    if (header.size() != kHeaderSize || header.substr(0, 4) != kHead) return std::nullopt;
    const std::uint64_t length = get(header, 4, 4);
    // Refuses a damaged length before it causes a huge read; the limit is 32 MiB.
    if (length > kLargestContent * 2) return std::nullopt;
    const std::string bytes =
        disk.read_part(name, offset, static_cast<std::size_t>(length + kFrameOverhead));
    std::optional<Frame> f = decode_frame(bytes, 0);
    if (!f || f->commit) return std::nullopt;
    return std::move(f->entry);
}

std::optional<std::string> content_of(
    const Entry& entry, const std::function<std::optional<Entry>(std::uint64_t)>& frame_at) {
    std::vector<Entry> chain;
    // Follows the bases back to a whole entry: chain[0] is the base of the entry asked for, and
    // each later element the base of the one before.
    const Entry* current = &entry;
    while (current->form == Form::kDelta) {
        if (static_cast<int>(chain.size()) >= kDeepestChain) return std::nullopt;
        std::optional<Entry> base = frame_at(current->base_offset);
        // The offset alone is not enough: the frame there must carry the expected id and keep a
        // class.
        if (!base || base->id != current->base_id || !base->has_class()) return std::nullopt;
        chain.push_back(std::move(*base));
        // Set again after every push_back, since growing the vector may move its elements.
        current = &chain.back();
    }
    if (current->form != Form::kWhole) return std::nullopt;
    auto checked = [](const std::optional<std::string>& c, const Entry& e) {
        return c && c->size() == e.length && crc32_of(*c) == e.crc;
    };
    std::optional<std::string> content = unpack(current->payload, {}, kLargestContent);
    if (!checked(content, *current)) return std::nullopt;
    // Unpacks forward from the whole entry. With chain {B, A}, A is already unpacked; k = 1
    // unpacks B against A, then k = 0 the entry against B. Each step is checked, since its result
    // is the next dictionary.
    for (std::size_t k = chain.size(); k-- > 0;) {
        const Entry& e = k == 0 ? entry : chain[k - 1];
        content = unpack(e.payload, *content, kLargestContent);
        if (!checked(content, e)) return std::nullopt;
    }
    return content;
}

}  // namespace scoreloom::record
