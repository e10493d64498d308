// The bytes a terminal sends for its keys, turned into the keys of the PC keyboard.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"

namespace scoreloom::platform {

// Reads the terminal's input as the terminal grammar builds it: characters (UTF-8, or one byte
// each in an eight-bit locale), and escape sequences taken whole, each as one unit: CSI up to its
// final byte, SS3 and its final byte, OSC, DCS, SOS, PM and APC up to BEL or ST, and ESC with
// intermediate bytes and a final one. A unit that names a key gives that key; one that names no
// key (a mouse report, a window title, a character set choice, a paste marker) gives nothing,
// so no part of it ever types into a field.
//
// What the keys give:
// - Enter (CR, LF) is 13, Backspace (BS, DEL) is 8, Esc alone is 27, Ctrl+C is the break, NUL
//   (Ctrl+Space) is the extended key 3, other control characters and printable ASCII are
//   themselves, a character that code page 437 holds is its code, and a combining accent
//   (U+0300 to U+036F) is the key of no use carrying the accent, which a field of names
//   composes with the letter before it.
// - The cursor, editing and function keys are the PC's extended keys. With Shift, Ctrl or Alt
//   (xterm's modifier parameter; rxvt's final "$", "^" or "@" and its lower-case arrows; Esc
//   before a key or a key's sequence for Alt) they are the PC's scan code of that combination
//   (Ctrl+Up 141, Shift+F1 84 ...), or the extended key 0 where the PC has none: keys no screen
//   uses, but keys all the same.
// - The keypad in application mode (ESC O p to ESC O y, ESC O M, the operators) gives the
//   digits, Enter and the characters printed on its keys.
// - A byte that is not valid UTF-8 and a character outside code page 437 give the extended key
//   0 (no field admits it); the bytes after it are keys of their own.
class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    // A terminal's own sequence for a key, from its terminal description; looked up before the
    // grammar.
    struct Binding {
        std::string sequence;
        Key key;
    };

    // In an eight-bit locale (utf8 false) `high` gives the Unicode character of each byte
    // 128-255 (0 for none).
    // `escape_delay` is how long an unfinished unit waits for its next byte (see next_at).
    explicit KeyDecoder(bool utf8 = true, std::array<char32_t, 128> high = {},
                        std::vector<Binding> bindings = {},
                        std::chrono::milliseconds escape_delay = kDefaultEscapeDelay);

    // The escape delay when nothing sets it: long enough for the rest of a key's sequence to
    // come over a slow remote link, short enough that Esc alone does not feel slow.
    static constexpr std::chrono::milliseconds kDefaultEscapeDelay{100};

    // Bytes read from the terminal, in order, and when they were read.
    void feed(std::string_view bytes, Clock::time_point when = Clock::now());

    // The next key that the bytes fed so far give. A unit still incomplete at the end is kept
    // for more bytes, unless `settle` says that no more are coming: then a lone Esc is the Esc
    // key, an unfinished sequence is dropped and an unfinished UTF-8 character is the extended
    // key 0.
    std::optional<Key> next(bool settle = false);

    // The same, with the unit still incomplete at the end settled once the escape delay has
    // passed since its last byte came: however slowly a sequence arrives, it is one key as long
    // as no pause within it is as long as the delay.
    std::optional<Key> next_at(Clock::time_point now);

    // How long from now until next_at settles the unfinished unit held (zero when it is due), or
    // nothing when no byte is held.
    std::optional<std::chrono::milliseconds> settles_in(Clock::time_point now) const;

    // True while bytes are held that may be the start of a longer unit.
    bool holds_partial() const { return pos_ < buffer_.size(); }

    std::chrono::milliseconds escape_delay() const { return escape_delay_; }

    // Forgets every byte not yet taken (the keys queued behind the break).
    void clear();

  private:
    struct Unit {
        enum Kind { kIncomplete, kKey, kDrop } kind = kIncomplete;
        std::size_t length = 0;
        Key key{};
    };

    Unit decode(std::size_t at) const;
    // An escape sequence at `at`, with the modifiers `extra` (xterm's bits: Shift 1, Alt 2,
    // Ctrl 4) added to those it names.
    Unit decode_escape(std::size_t at, int extra = 0) const;
    // The units after ESC [ (CSI), ESC O (SS3) and ESC ] P X ^ _ (the strings), from the ESC;
    // `extra` as for decode_escape.
    Unit decode_csi(std::size_t at, int extra) const;
    Unit decode_ss3(std::size_t at, int extra) const;
    Unit decode_string(std::size_t at) const;
    Unit decode_char(std::size_t at) const;
    Unit decode_utf8(std::size_t at) const;
    std::optional<Unit> match_binding(std::size_t at) const;

    bool utf8_;
    std::array<char32_t, 128> high_;
    std::vector<Binding> bindings_;
    std::chrono::milliseconds escape_delay_;
    std::string buffer_;
    std::size_t pos_ = 0;
    Clock::time_point last_byte_{};
};

// The escape delay that ESCDELAY sets: a whole number of milliseconds from 0 to 10000. Unset,
// empty or anything else: the default.
std::chrono::milliseconds escape_delay_from(const char* setting);

// The PC's scan code of an extended key with modifiers (xterm's parameter: 1 + Shift 1 + Alt 2
// + Ctrl 4), or 0 where the PC has no key for the combination. 1 gives the key itself.
std::uint8_t modified_scan(std::uint8_t scan, int modifier);

}  // namespace scoreloom::platform
