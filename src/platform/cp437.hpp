// Code page 437, the character set of the screen model, as the terminal shows it.
#pragma once

#include <cstdint>
#include <optional>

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

}  // namespace scoreloom::platform::cp437
