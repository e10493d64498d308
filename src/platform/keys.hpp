// One keystroke as the PC keyboard delivers it, and the text notation that names keys in scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scoreloom::platform {

// PC scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;
inline constexpr std::uint8_t kIns = 82, kDel = 83;
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
}  // namespace scan

// A key is a character code, or the code 0 with a scan code for function and cursor keys.
// The break key (Ctrl+Break, typed as Ctrl+C) is a key of its own. A combining accent typed
// after a letter (text in decomposed form sends é as e and U+0301) is the extended key 0, which
// no screen uses, carrying the accent: only a field that takes accented letters looks at it.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    bool is_break = false;
    char32_t accent = 0;

    static constexpr Key character(std::uint8_t c) { return Key{c, 0, false, 0}; }
    static constexpr Key extended(std::uint8_t s) { return Key{0, s, false, 0}; }
    static constexpr Key brk() { return Key{0, 0, true, 0}; }
    static constexpr Key combining(char32_t accent) { return Key{0, 0, false, accent}; }

    bool is_extended() const { return !is_break && code == 0; }
    // The one character a menu or bar sees: extended keys give the character 0.
    char as_char() const { return static_cast<char>(code); }

    friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr std::uint8_t kEnter = 13, kBackspace = 8, kEsc = 27, kTab = 9;

// Parses the key notation: plain characters stand for themselves, and names in angle brackets
// stand for the others: <ret> <bs> <esc> <tab> <sp> <lt> <gt> <up> <down> <left> <right> <home>
// <end> <pgup> <pgdn> <ins> <del> <f1>..<f12> <c-a>..<c-z> (control characters) <xHH> (any
// character code in hexadecimal), <sHH> (the extended key of any scan code in hexadecimal, for the
// modified keys that have no name: Shift+F1 is <s54>), <uHHHH> (a combining accent by its
// Unicode code, 0300 to 036F: <u0301> is the acute accent) and <break>. Throws
// std::invalid_argument on a bad name.
std::vector<Key> parse_keys(std::string_view notation);

// Writes keys in the notation that parse_keys reads back; every key has one.
std::string format_keys(const std::vector<Key>& keys);

}  // namespace scoreloom::platform
