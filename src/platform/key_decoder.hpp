// The bytes a terminal sends for its keys, turned into the keys of the PC keyboard.
#pragma once

#include <array>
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
//   themselves, a character that code page 437 holds is its code.
// - The cursor, editing and function keys are the PC's extended keys. With Shift, Ctrl or Alt
//   (xterm's modifier parameter, or Esc before a key for Alt) they are the PC's scan code of
//   that combination (Ctrl+Up 141, Shift+F1 84 ...), or the extended key 0 where the PC has
//   none: keys no screen uses, but keys all the same.
// - The keypad in application mode (ESC O p to ESC O y, ESC O M, the operators) gives the
//   digits, Enter and the characters printed on its keys.
// - A byte that is not valid UTF-8 and a character outside code page 437 give the extended key
//   0 (no field admits it); the bytes after it are keys of their own.
class KeyDecoder {
  public:
    // A terminal's own sequence for a key, from its terminal description; looked up before the
    // grammar.
    struct Binding {
        std::string sequence;
        Key key;
    };

    // In an eight-bit locale (utf8 false) `high` gives the Unicode character of each byte
    // 128-255 (0 for none).
    explicit KeyDecoder(bool utf8 = true, std::array<char32_t, 128> high = {},
                        std::vector<Binding> bindings = {});

    // Bytes read from the terminal, in order.
    void feed(std::string_view bytes);

    // The next key that the bytes fed so far give. A unit still incomplete at the end is kept
    // for more bytes, unless `settle` says that no more are coming soon (the escape delay has
    // passed): then a lone Esc is the Esc key, an unfinished sequence is dropped and an
    // unfinished UTF-8 character is the extended key 0.
    std::optional<Key> next(bool settle = false);

    // True while bytes are held that may be the start of a longer unit.
    bool holds_partial() const { return pos_ < buffer_.size(); }

    // Forgets every byte not yet taken (the keys queued behind the break).
    void clear();

  private:
    struct Unit {
        enum Kind { kIncomplete, kKey, kDrop } kind = kIncomplete;
        std::size_t length = 0;
        Key key{};
    };

    Unit decode(std::size_t at) const;
    Unit decode_escape(std::size_t at) const;
    Unit decode_char(std::size_t at) const;
    Unit decode_utf8(std::size_t at) const;
    std::optional<Unit> match_binding(std::size_t at) const;

    bool utf8_;
    std::array<char32_t, 128> high_;
    std::vector<Binding> bindings_;
    std::string buffer_;
    std::size_t pos_ = 0;
};

// The PC's scan code of an extended key with modifiers (xterm's parameter: 1 + Shift 1 + Alt 2
// + Ctrl 4), or 0 where the PC has no key for the combination. 1 gives the key itself.
std::uint8_t modified_scan(std::uint8_t scan, int modifier);

}  // namespace scoreloom::platform
