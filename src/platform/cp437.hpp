// Code page 437, the character set of the screen model, as the terminal shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scoreloom::platform::cp437 {

// The Unicode character that shows a code on a UTF-8 terminal. Every code gives a visible
// character one column wide: 1-31 and 127 show their PC glyphs and 0 a blank, so no byte that
// reaches the screen model (from a class file, say) can act on the terminal as a control.
char32_t to_unicode(std::uint8_t code);

// The printable ASCII character that stands for a code on a terminal whose locale is not UTF-8:
// ASCII as itself, box lines as + - | =, blocks and shades as #, accented letters as their base
// letter, a few arrows as < > ^ v, and anything else as ?.
char to_ascii(std::uint8_t code);

// The code of a typed character: printable ASCII as itself, any other character that code page
// 437 holds as its code 128-255. The glyphs of the control codes 1-31 and 127 give nothing, so
// typing never produces a control code.
std::optional<std::uint8_t> from_unicode(char32_t ch);

// True for a code that a name, a subject, a description or a date may hold: printable ASCII
// and 128-255, exactly the codes from_unicode gives. What is typed into those fields and what
// `import` stores are both these codes.
constexpr bool is_text_code(std::uint8_t code) {
    return (code >= 0x20 && code <= 0x7E) || code >= 0x80;
}

// True for a combining accent (U+0300 to U+036F), which text in decomposed form puts after the
// letter it belongs to.
constexpr bool is_combining_accent(char32_t ch) {
    return ch >= 0x300 && ch <= 0x36F;
}

// The letter that code page 437 holds for a letter and a combining accent after it (e and
// U+0301 give é); nothing when it holds no such letter.
std::optional<char32_t> compose(char32_t letter, char32_t accent);

// The same for the code of a letter: the code of the accented letter.
std::optional<std::uint8_t> compose_code(std::uint8_t letter, char32_t accent);

// The character of UTF-8 text at byte i, moving i past it; nothing, with i unmoved, for bytes
// that are not UTF-8 (a stray byte, a character cut short, an overlong form, a surrogate).
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& i);

// Appends a character in UTF-8 (one to four bytes).
void append_utf8(std::string& out, char32_t ch);

// Appends the glyph a code shows on the screen, in UTF-8: what the printer and the commands give
// for a byte that is not printable ASCII.
inline void append_glyph(std::string& out, std::uint8_t code) {
    append_utf8(out, to_unicode(code));
}

}  // namespace scoreloom::platform::cp437
