// The terminal's input bytes decoded into PC keys: the terminal grammar, the key sequences of
// xterm, VT220, rxvt and the Linux console, and the PC's scan codes for modified keys.
#include "platform/key_decoder.hpp"

#include <algorithm>

#include "platform/cp437.hpp"

namespace scoreloom::platform {
namespace {

constexpr unsigned char kEscByte = 0x1B, kBel = 0x07, kCan = 0x18, kSub = 0x1A;
constexpr unsigned char kCtrlC = 0x03;

// The PC's extended key 0: a key, but one that no screen uses and no field admits.
constexpr Key kNoUse = Key::extended(0);
// Shift+Tab, and Ctrl+Space (NUL) as the PC gives them.
constexpr std::uint8_t kShiftTabScan = 15, kNulScan = 3;
// The keypad's centre key (Begin).
constexpr std::uint8_t kCentreScan = 76;

bool is_param(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool is_final(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

// The numbers of a parameter string ("1;5", "27;5;13"): the first of each field's sub-parameters
// (":" separates them), -1 for an empty field. Large values are held at a ceiling.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    int value = -1;
    bool in_sub = false;
    for (char c : params) {
        if (c == ';') {
            out.push_back(value);
            value = -1;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (!in_sub && c >= '0' && c <= '9') {
            value = std::min(100000, (value < 0 ? 0 : value) * 10 + (c - '0'));
        }
    }
    out.push_back(value);
    return out;
}

int field(const std::vector<int>& n, std::size_t i, int fallback) {
    return i < n.size() && n[i] >= 0 ? n[i] : fallback;
}

// The PC's scan code for Alt with a printable character, 0 where it has none.
std::uint8_t alt_scan(unsigned char c) {
    static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr std::uint8_t kRowStart[] = {16, 30, 44};
    const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    for (int r = 0; r < 3; ++r) {
        const std::size_t at = kRows[r].find(static_cast<char>(lower));
        if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowStart[r] + at);
    }
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
    switch (c) {
        case '0':
            return 129;
        case '-':
            return 130;
        case '=':
            return 131;
        case '[':
            return 26;
        case ']':
            return 27;
        case ';':
            return 39;
        case '\'':
            return 40;
        case '`':
            return 41;
        case '\\':
            return 43;
        case ',':
            return 51;
        case '.':
            return 52;
        case '/':
            return 53;
        default:
            return 0;
    }
}

// Alt with a control character: Backspace, Enter and Tab have PC codes of their own.
std::uint8_t alt_control_scan(unsigned char c) {
    switch (c) {
        case 0x08:
        case 0x7F:
            return 14;
        case 0x0D:
        case 0x0A:
            return 28;
        case 0x09:
            return 165;
        default:
            return 0;
    }
}

// A character key, or the break for Ctrl+C.
Key plain_control(unsigned char c) {
    switch (c) {
        case kCtrlC:
            return Key::brk();
        case 0x00:
            return Key::extended(kNulScan);
        case 0x0D:
        case 0x0A:
            return Key::character(kEnter);
        case 0x08:
        case 0x7F:
            return Key::character(kBackspace);
        default:
            return Key::character(c);
    }
}

// A typed character: its code where code page 437 holds it, a combining accent as itself (a
// field composes it with the letter before it), anything else the key of no use.
Key unicode_key(char32_t ch) {
    if (const std::optional<std::uint8_t> code = cp437::from_unicode(ch)) {
        return Key::character(*code);
    }
    if (cp437::is_combining_accent(ch)) return Key::combining(ch);
    return kNoUse;
}

// A key reported by its character code and modifiers (xterm's CSI 27 ; m ; code ~ and the
// CSI code ; m u of newer terminals).
Key coded_key(int code, int modifier) {
    const int bits = (modifier - 1) & 0x0F;
    const bool alt = (bits & 0x0A) != 0, ctrl = (bits & 0x04) != 0;
    if (code < 0) return kNoUse;
    if (alt) {
        if (code < 0x20 || code == 0x7F) return Key::extended(alt_control_scan(code & 0x7F));
        return Key::extended(code < 0x7F ? alt_scan(static_cast<unsigned char>(code)) : 0);
    }
    if (ctrl) {
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
            return plain_control(static_cast<unsigned char>(code & 0x1F));
        }
        if (code == ' ' || code == '@') return Key::extended(kNulScan);
        return kNoUse;
    }
    if (code == 0x09 && (bits & 1)) return Key::extended(kShiftTabScan);
    if (code < 0x20 || code == 0x7F) return plain_control(static_cast<unsigned char>(code));
    if (code < 0x7F) return Key::character(static_cast<std::uint8_t>(code));
    return unicode_key(static_cast<char32_t>(code));
}

std::optional<Key> extended(std::uint8_t scan, int modifier) {
    return Key::extended(modified_scan(scan, modifier));
}

// xterm's modifier parameter (1 + the bits) with the bits `extra` added.
int with_bits(int modifier, int extra) {
    return 1 + (((modifier < 1 ? 1 : modifier) - 1) | extra);
}

// A key of the terminal description (a plain key) with modifiers: Alt, when Esc came before it.
Key with_modifier(Key key, int modifier) {
    if (modifier <= 1) return key;
    if (key.is_extended()) return Key::extended(modified_scan(key.scan, modifier));
    return coded_key(key.code, modifier);
}

// rxvt's modifiers, given by the final byte of a key's sequence instead of a parameter: "$"
// Shift, "^" Ctrl, "@" Ctrl and Shift.
int rxvt_bits(unsigned char final) {
    switch (final) {
        case '$':
            return 1;
        case '^':
            return 4;
        case '@':
            return 5;
        default:
            return 0;
    }
}

// The cursor keys' final letters, shared by CSI and SS3.
std::optional<std::uint8_t> cursor_scan(unsigned char final) {
    switch (final) {
        case 'A':
            return scan::kUp;
        case 'B':
            return scan::kDown;
        case 'C':
            return scan::kRight;
        case 'D':
            return scan::kLeft;
        case 'H':
            return scan::kHome;
        case 'F':
            return scan::kEnd;
        case 'E':
        case 'G':
            return kCentreScan;
        default:
            return std::nullopt;
    }
}

// What a complete CSI sequence (without intermediates but for rxvt's "$") names, with the
// modifier bits `extra` added; nothing for a report or an unknown sequence.
std::optional<Key> csi_key(std::string_view params, unsigned char final, int extra) {
    if (!params.empty() && params[0] >= 0x3C) return std::nullopt;  // private: mouse, reports
    const std::vector<int> n = numbers(params);
    const int first = field(n, 0, -1);
    const int rxvt = rxvt_bits(final);
    const int modifier = with_bits(field(n, 1, 1), extra | rxvt);
    if (final == '~' || rxvt != 0) {
        switch (first) {
            case 1:
            case 7:
                return extended(scan::kHome, modifier);
            case 2:
                return extended(scan::kIns, modifier);
            case 3:
                return extended(scan::kDel, modifier);
            case 4:
            case 8:
                return extended(scan::kEnd, modifier);
            case 5:
                return extended(scan::kPgUp, modifier);
            case 6:
                return extended(scan::kPgDn, modifier);
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
                return extended(static_cast<std::uint8_t>(scan::kF1 + first - 11), modifier);
            case 17:
            case 18:
            case 19:
            case 20:
            case 21:
                return extended(static_cast<std::uint8_t>(scan::kF1 + 5 + first - 17), modifier);
            case 23:
                return extended(scan::kF11, modifier);
            case 24:
                return extended(scan::kF12, modifier);
            case 27:
                return coded_key(field(n, 2, -1), modifier);
            default:
                break;
        }
        // F13 to F20 of the VT220 and the Linux console: Shift with F1 to F8.
        static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
        for (int i = 0; i < 8; ++i) {
            if (first == kShifted[i]) {
                const int with_shift = (((modifier - 1) & 0x0F) | 1) + 1;
                return extended(static_cast<std::uint8_t>(scan::kF1 + i), with_shift);
            }
        }
        return std::nullopt;  // paste markers and the like
    }
    if (const std::optional<std::uint8_t> s = cursor_scan(final)) return extended(*s, modifier);
    if (final >= 'P' && final <= 'S') {
        if (first > 1) return std::nullopt;  // a cursor position report, not F1-F4
        return extended(static_cast<std::uint8_t>(scan::kF1 + final - 'P'), modifier);
    }
    if (final == 'Z') {
        return ((modifier - 1) & 0x0A) ? coded_key(kTab, modifier) : Key::extended(kShiftTabScan);
    }
    if (final == 'u') return coded_key(first, modifier);
    // rxvt's Shift with the arrows.
    if (final >= 'a' && final <= 'd' && params.empty()) {
        return extended(*cursor_scan(static_cast<unsigned char>(final - 'a' + 'A')),
                        with_bits(modifier, 1));
    }
    return std::nullopt;
}

// The character of a keypad key in application mode (SS3 and its final byte), 0 for none.
char keypad_character(unsigned char final) {
    if (final >= 'p' && final <= 'y') return static_cast<char>('0' + final - 'p');
    switch (final) {
        case 'M':
            return static_cast<char>(kEnter);
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'l':
            return ',';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        case 'X':
            return '=';
        case 'I':
            return static_cast<char>(kTab);
        case ' ':
            return ' ';
        default:
            return 0;
    }
}

// What a complete SS3 sequence names, with the modifier bits `extra` added: the cursor keys and
// F1-F4 (in application cursor mode), rxvt's Ctrl with the arrows, and the keypad in application
// mode, which gives what is printed on its keys.
std::optional<Key> ss3_key(std::string_view params, unsigned char final, int extra) {
    const std::vector<int> n = numbers(params);
    const int modifier = with_bits(params.empty() ? 1 : std::max(1, n.back()), extra);
    if (const std::optional<std::uint8_t> s = cursor_scan(final)) return extended(*s, modifier);
    if (final >= 'P' && final <= 'S') {
        return extended(static_cast<std::uint8_t>(scan::kF1 + final - 'P'), modifier);
    }
    if (final >= 'a' && final <= 'd') {
        return extended(*cursor_scan(static_cast<unsigned char>(final - 'a' + 'A')),
                        with_bits(modifier, 4));
    }
    if (const char c = keypad_character(final)) {
        // With Alt, the key of that combination; other modifiers leave the character as it is.
        return ((modifier - 1) & 0x0A) ? coded_key(static_cast<unsigned char>(c), modifier)
                                       : Key::character(static_cast<std::uint8_t>(c));
    }
    return std::nullopt;
}

}  // namespace

std::uint8_t modified_scan(std::uint8_t s, int modifier) {
    const int bits = (modifier - 1) & 0x0F;
    if (modifier <= 1 || bits == 0) return s;
    const bool alt = (bits & 0x0A) != 0, ctrl = (bits & 0x04) != 0;
    const int f = s >= scan::kF1 && s <= scan::kF10 ? s - scan::kF1
                  : s == scan::kF11                 ? 10
                  : s == scan::kF12                 ? 11
                                                    : -1;
    if (f >= 0) {
        static constexpr std::uint8_t kF10Base[] = {84, 94, 104};    // Shift, Ctrl, Alt
        static constexpr std::uint8_t kF11Base[] = {135, 137, 139};  // F11; F12 one more
        const int which = alt ? 2 : ctrl ? 1 : 0;
        return static_cast<std::uint8_t>(f < 10 ? kF10Base[which] + f : kF11Base[which] + f - 10);
    }
    struct Combo {
        std::uint8_t key, ctrl, alt;
    };
    static constexpr Combo kCombos[] = {
        {scan::kLeft, 115, 155}, {scan::kRight, 116, 157}, {scan::kEnd, 117, 159},
        {scan::kPgDn, 118, 161}, {scan::kHome, 119, 151},  {scan::kPgUp, 132, 153},
        {scan::kUp, 141, 152},   {kCentreScan, 143, 0},    {scan::kDown, 145, 160},
        {scan::kIns, 146, 162},  {scan::kDel, 147, 163},
    };
    for (const Combo& c : kCombos) {
        if (c.key != s) continue;
        if (alt) return c.alt;
        if (ctrl) return c.ctrl;
        return 0;  // Shift alone: the PC gives these keys no code of their own
    }
    return 0;
}

std::chrono::milliseconds escape_delay_from(const char* setting) {
    constexpr long kLongest = 10000;
    if (setting == nullptr || *setting == '\0') return KeyDecoder::kDefaultEscapeDelay;
    long ms = 0;
    for (const char* c = setting; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return KeyDecoder::kDefaultEscapeDelay;
        ms = ms * 10 + (*c - '0');
        if (ms > kLongest) return KeyDecoder::kDefaultEscapeDelay;
    }
    return std::chrono::milliseconds(ms);
}

KeyDecoder::KeyDecoder(bool utf8, std::array<char32_t, 128> high, std::vector<Binding> bindings,
                       std::chrono::milliseconds escape_delay)
    : utf8_(utf8), high_(high), escape_delay_(escape_delay) {
    for (Binding& b : bindings) {
        if (b.sequence.size() >= 2 && static_cast<unsigned char>(b.sequence[0]) == kEscByte) {
            bindings_.push_back(std::move(b));
        }
    }
}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point when) {
    if (pos_ > 0 && pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    }
    buffer_.append(bytes);
    if (!bytes.empty()) last_byte_ = when;
}

std::optional<Key> KeyDecoder::next_at(Clock::time_point now) {
    if (std::optional<Key> key = next(false)) return key;
    const std::optional<std::chrono::milliseconds> wait = settles_in(now);
    if (!wait || wait->count() > 0) return std::nullopt;
    return next(true);
}

std::optional<std::chrono::milliseconds> KeyDecoder::settles_in(Clock::time_point now) const {
    if (!holds_partial()) return std::nullopt;
    const Clock::duration left = last_byte_ + escape_delay_ - now;
    if (left <= Clock::duration::zero()) return std::chrono::milliseconds(0);
    // Rounded up, so that a wait of that long always finds the unit due.
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

void KeyDecoder::clear() {
    buffer_.clear();
    pos_ = 0;
}

std::optional<Key> KeyDecoder::next(bool settle) {
    for (;;) {
        if (pos_ >= buffer_.size()) {
            clear();
            return std::nullopt;
        }
        Unit unit = decode(pos_);
        if (unit.kind == Unit::kIncomplete) {
            if (!settle) return std::nullopt;
            const std::size_t rest = buffer_.size() - pos_;
            if (static_cast<unsigned char>(buffer_[pos_]) != kEscByte) {
                unit = Unit{Unit::kKey, rest, kNoUse};  // an unfinished UTF-8 character
            } else if (rest == 1 ||
                       (rest == 2 && static_cast<unsigned char>(buffer_[pos_ + 1]) == kEscByte)) {
                // Esc alone, or Esc typed twice: each is the Esc key.
                unit = Unit{Unit::kKey, 1, Key::character(kEsc)};
            } else {
                unit = Unit{Unit::kDrop, rest, {}};
            }
        }
        pos_ += unit.length;
        if (pos_ >= 4096 && pos_ * 2 >= buffer_.size()) {
            buffer_.erase(0, pos_);
            pos_ = 0;
        }
        if (unit.kind == Unit::kKey) return unit.key;
    }
}

KeyDecoder::Unit KeyDecoder::decode(std::size_t at) const {
    if (static_cast<unsigned char>(buffer_[at]) == kEscByte) return decode_escape(at);
    return decode_char(at);
}

std::optional<KeyDecoder::Unit> KeyDecoder::match_binding(std::size_t at) const {
    const std::string_view held = std::string_view(buffer_).substr(at);
    std::optional<Unit> found;
    bool prefix_of_one = false;
    for (const Binding& b : bindings_) {
        if (held.size() >= b.sequence.size()) {
            if (held.substr(0, b.sequence.size()) == b.sequence &&
                (!found || found->length < b.sequence.size())) {
                found = Unit{Unit::kKey, b.sequence.size(), b.key};
            }
        } else if (b.sequence.substr(0, held.size()) == held) {
            prefix_of_one = true;
        }
    }
    if (found) return found;
    if (prefix_of_one) return Unit{Unit::kIncomplete, 0, {}};
    return std::nullopt;
}

KeyDecoder::Unit KeyDecoder::decode_char(std::size_t at) const {
    const auto b = static_cast<unsigned char>(buffer_[at]);
    if (b < 0x80) return Unit{Unit::kKey, 1, plain_control(b)};
    if (utf8_) return decode_utf8(at);
    const char32_t ch = high_[b - 0x80];
    return Unit{Unit::kKey, 1, ch == 0 ? kNoUse : unicode_key(ch)};
}

// One UTF-8 character; a byte that cannot start one, or a character cut short by a byte that
// cannot continue it, is the key of no use, and the byte that broke it is read on its own.
KeyDecoder::Unit KeyDecoder::decode_utf8(std::size_t at) const {
    const auto b0 = static_cast<unsigned char>(buffer_[at]);
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return Unit{Unit::kKey, 1, kNoUse};
    }
    for (int k = 1; k <= need; ++k) {
        const std::size_t j = at + static_cast<std::size_t>(k);
        if (j >= buffer_.size()) return Unit{Unit::kIncomplete, 0, {}};
        const auto b = static_cast<unsigned char>(buffer_[j]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) {
            return Unit{Unit::kKey, static_cast<std::size_t>(k), kNoUse};
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return Unit{Unit::kKey, static_cast<std::size_t>(need) + 1, unicode_key(cp)};
}

KeyDecoder::Unit KeyDecoder::decode_csi(std::size_t at, int extra) const {
    const std::size_t end = buffer_.size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    const auto drop = [&](std::size_t to) { return Unit{Unit::kDrop, to - at, {}}; };
    const auto key = [&](std::size_t to, Key k) { return Unit{Unit::kKey, to - at, k}; };
    const Unit incomplete{Unit::kIncomplete, 0, {}};

    std::size_t i = at + 2;
    if (i >= end) return incomplete;
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (byte(i) == '[') {
        if (i + 1 >= end) return incomplete;
        const unsigned char f = byte(i + 1);
        if (f >= 'A' && f <= 'E') {
            return key(i + 2, *extended(static_cast<std::uint8_t>(scan::kF1 + f - 'A'),
                                        with_bits(1, extra)));
        }
        return is_final(f) ? drop(i + 2) : drop(i + 1);
    }
    // A mouse report of the old kind: ESC [ M and three characters.
    if (byte(i) == 'M') {
        std::size_t j = i + 1;
        for (int n = 0; n < 3; ++n) {
            if (j >= end) return incomplete;
            if (byte(j) < 0x20) return drop(j);  // no report: its bytes are 32 or more
            if (utf8_ && byte(j) >= 0xC2) {
                const Unit ch = decode_utf8(j);
                if (ch.kind == Unit::kIncomplete) return incomplete;
                j += ch.length;
            } else {
                ++j;
            }
        }
        return drop(j);
    }
    bool malformed = false, intermediates = false, digits_only = true;
    for (std::size_t j = i; j < end; ++j) {
        const unsigned char b = byte(j);
        if (is_param(b)) {
            malformed = malformed || intermediates;
            digits_only = digits_only && b <= '9';
        } else if (b == '$' && !intermediates && digits_only && j > i) {
            // rxvt's Shift with a key of the "~" kind (ESC [ 2 $): its final byte is an
            // intermediate one to the grammar, so the key ends here.
            const std::optional<Key> k =
                csi_key(std::string_view(buffer_).substr(i, j - i), b, extra);
            return k ? key(j + 1, *k) : drop(j + 1);
        } else if (is_intermediate(b)) {
            intermediates = true;
        } else if (is_final(b)) {
            if (malformed || intermediates) return drop(j + 1);
            const std::optional<Key> k =
                csi_key(std::string_view(buffer_).substr(i, j - i), b, extra);
            return k ? key(j + 1, *k) : drop(j + 1);
        } else if (b == kCan || b == kSub) {
            return drop(j + 1);  // cancelled
        } else {
            return drop(j);  // broken off; the byte that broke it is read on its own
        }
    }
    return incomplete;
}

KeyDecoder::Unit KeyDecoder::decode_ss3(std::size_t at, int extra) const {
    const std::size_t end = buffer_.size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    const auto drop = [&](std::size_t to) { return Unit{Unit::kDrop, to - at, {}}; };
    const auto key = [&](std::size_t to, Key k) { return Unit{Unit::kKey, to - at, k}; };
    const Unit incomplete{Unit::kIncomplete, 0, {}};

    std::size_t j = at + 2;
    while (j < end && is_param(byte(j)))
        ++j;
    if (j >= end) return incomplete;
    const unsigned char b = byte(j);
    if (is_final(b) || (b == ' ' && j == at + 2)) {
        const std::optional<Key> k =
            ss3_key(std::string_view(buffer_).substr(at + 2, j - at - 2), b, extra);
        return k ? key(j + 1, *k) : drop(j + 1);
    }
    if (b == kCan || b == kSub) return drop(j + 1);
    return drop(j);
}

// Up to BEL or ST (ESC \).
KeyDecoder::Unit KeyDecoder::decode_string(std::size_t at) const {
    const std::size_t end = buffer_.size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    const auto drop = [&](std::size_t to) { return Unit{Unit::kDrop, to - at, {}}; };
    const Unit incomplete{Unit::kIncomplete, 0, {}};

    for (std::size_t j = at + 2; j < end; ++j) {
        const unsigned char b = byte(j);
        if (b == kBel || b == kCan || b == kSub) return drop(j + 1);
        // Ctrl+C is never part of a string: the break always gets through.
        if (b == kCtrlC) return drop(j);
        if (!utf8_ && b == 0x9C) return drop(j + 1);
        if (b == kEscByte) {
            if (j + 1 >= end) return incomplete;
            return byte(j + 1) == '\\' ? drop(j + 2) : drop(j);
        }
    }
    return incomplete;
}

KeyDecoder::Unit KeyDecoder::decode_escape(std::size_t at, int extra) const {
    const std::size_t end = buffer_.size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    const auto drop = [&](std::size_t to) { return Unit{Unit::kDrop, to - at, {}}; };
    const auto key = [&](std::size_t to, Key k) { return Unit{Unit::kKey, to - at, k}; };
    const Unit incomplete{Unit::kIncomplete, 0, {}};

    if (std::optional<Unit> bound = match_binding(at)) {
        if (bound->kind == Unit::kKey) bound->key = with_modifier(bound->key, with_bits(1, extra));
        return *bound;
    }
    if (at + 1 >= end) return incomplete;
    const unsigned char c = byte(at + 1);

    // Alt with a key that sends a sequence, as rxvt gives it: Esc before the key's own sequence.
    // Esc before anything else (Esc typed twice, Esc then a report) stands alone.
    if (c == kEscByte && extra == 0) {
        if (at + 2 >= end) return incomplete;
        if (byte(at + 2) == '[' || byte(at + 2) == 'O') {
            const Unit inner = decode_escape(at + 1, 2);
            if (inner.kind == Unit::kIncomplete) return incomplete;
            if (inner.kind == Unit::kKey) return Unit{Unit::kKey, inner.length + 1, inner.key};
        }
        return key(at + 1, Key::character(kEsc));
    }

    if (c == '[') return decode_csi(at, extra);
    if (c == 'O') return decode_ss3(at, extra);
    // Strings: OSC, DCS, SOS, PM and APC.
    if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') return decode_string(at);

    // ESC, intermediate bytes and a final byte: ESC ( B, ESC # 8 ...
    if (is_intermediate(c)) {
        for (std::size_t j = at + 2; j < end; ++j) {
            const unsigned char b = byte(j);
            if (is_intermediate(b)) continue;
            if (b >= 0x30 && b <= 0x7E) return drop(j + 1);
            return drop(j);
        }
        return incomplete;
    }

    // Esc and the break (what Alt+Ctrl+C sends): the Esc stands alone, and the break follows.
    if (c == kCtrlC) return key(at + 1, Key::character(kEsc));
    if (c == kCan || c == kSub) return drop(at + 2);
    // Alt with a key.
    if (c < 0x20 || c == 0x7F) return key(at + 2, Key::extended(alt_control_scan(c)));
    if (c < 0x7F) return key(at + 2, Key::extended(alt_scan(c)));
    if (!utf8_) return key(at + 2, kNoUse);
    const Unit ch = decode_utf8(at + 1);
    if (ch.kind == Unit::kIncomplete) return incomplete;
    return key(at + 1 + ch.length, kNoUse);
}

}  // namespace scoreloom::platform
