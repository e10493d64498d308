// Text as the commands take it and show it: the bytes of a class file as the screen shows them,
// text of the command line or of a file quoted in a message so that it cannot act on the
// terminal, and UTF-8 names turned into the code page bytes a class file stores.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scoreloom::cli {

// A text as the screen shows it, in UTF-8: printable ASCII as itself, every other byte as the
// character its code page 437 code shows.
std::string as_shown(std::string_view bytes);

// True for a character that acts on a terminal rather than showing: the controls (U+0000 to
// U+001F, U+007F to U+009F) and the format characters (bidi overrides and isolates, zero-width
// blanks and joiners, the soft hyphen, tags and the rest of their kind).
bool is_control_or_format(char32_t c);

// "U+202E": a character by its code.
std::string code_point(char32_t c);

// Text of the command line or of a file (UTF-8) as a message may show it: every character as
// itself, but a control or format character as its code in angle brackets (<U+202E>) and a byte
// that is not UTF-8 as \xNN, so that nothing quoted can act on the terminal.
std::string printable(std::string_view text);

// The text printable, in double quotes.
std::string quoted(std::string_view text);

// A name or subject quoted in a message: a long one only by its start, cut between characters.
std::string excerpt(std::string_view text);

// A name or the subject as the class file stores it: printable ASCII as itself, every other
// character as the code page 437 byte the screens show it with; a letter followed by a combining
// accent that the code page holds as one letter becomes that letter. Refuses (a Refusal at
// `where`, `what` naming the text) text that is not UTF-8, a character the screens cannot show
// and more than `limit` bytes.
std::string to_stored(std::string_view text, const std::string& what, std::size_t limit,
                      const std::string& where);

// A blank or a tab.
bool is_blank(char c);

// The text without its leading and trailing blanks and tabs.
std::string_view trim(std::string_view s);

}  // namespace scoreloom::cli
