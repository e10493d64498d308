// The shown characters, the quoting of text in messages, and the stored bytes of a name.
#include "cli/text.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "cli/refusal.hpp"
#include "platform/cp437.hpp"

namespace scoreloom::cli {

namespace {

// The characters of UTF-8 text, each accent that composes with the letter before it taken into
// that letter.
std::u32string composed_characters(std::string_view text, const std::string& what,
                                   const std::string& where) {
    std::u32string chars;
    // No step in the loop header: next_utf8 itself moves i past the character it reads.
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> c = platform::cp437::next_utf8(text, i);
        // Text that failed to decode can still be quoted, as printable writes its bad bytes as
        // \xNN.
        if (!c) throw Refusal{where, what + " " + excerpt(text) + " is not UTF-8 text"};
        // An accent that comes first, or that does not compose with the character before it, stays
        // a character of its own and is left to to_stored to look up. A second accent is tried
        // against the letter already composed.
        if (platform::cp437::is_combining_accent(*c) && !chars.empty()) {
            // Text exported in decomposed form writes é as e and U+0301.
            if (const auto letter = platform::cp437::compose(chars.back(), *c)) {
                chars.back() = *letter;
                continue;
            }
        }
        chars += *c;
    }
    return chars;
}

}  // namespace

std::string as_shown(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0x82 would be negative and could not serve as a
        // code from 0 to 255.
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 32 && code <= 126) {
            out += byte;
        } else {
            platform::cp437::append_glyph(out, code);
        }
    }
    return out;
}

bool is_control_or_format(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // The format characters (general category Cf).
    static constexpr std::pair<char32_t, char32_t> kFormat[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    // Both ends of a range belong to it; a single character is a range with equal ends.
    for (const auto& [first, last] : kFormat) {
        if (c >= first && c <= last) return true;
    }
    return false;
}

std::string code_point(char32_t c) {
    // Room for the longest result: "U+", eight hexadecimal digits and the ending zero take 11
    // bytes. Short codes are filled up to four digits, as in U+00AD.
    char digits[16];
    std::snprintf(digits, sizeof digits, "U+%04X", static_cast<unsigned>(c));
    return digits;
}

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> c = platform::cp437::next_utf8(text, i);
        if (!c) {
            // Moving on by one byte keeps the loop going and lets decoding resume at the very next
            // byte. A lone byte 0xE9 comes out as \xE9.
            const auto b = static_cast<unsigned char>(text[i++]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else if (is_control_or_format(*c)) {
            out += "<" + code_point(*c) + ">";
        } else {
            // The character's own bytes are copied, from where it started to where next_utf8 left
            // i.
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

std::string quoted(std::string_view text) {
    return "\"" + printable(text) + "\"";
}

std::string excerpt(std::string_view text) {
    // Counted in bytes of the text before printable lengthens it, so the quoted result can be
    // longer than this.
    constexpr std::size_t kShown = 60;
    if (text.size() <= kShown) return quoted(text);
    std::size_t cut = kShown;
    // text[cut] is the first byte left out, and it exists because the text is longer than kShown.
    // If it continues a character, the cut moves back to that character's first byte: with a
    // two-byte é at 59 and 60, cut becomes 59 and the é is dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return quoted(text.substr(0, cut)) + "...";
}

std::string to_stored(std::string_view text, const std::string& what, std::size_t limit,
                      const std::string& where) {
    std::string bytes;
    // Each character becomes one byte or a refusal, and the first character that fails decides the
    // message. Controls are tested before the code page lookup, so they are refused whatever
    // from_unicode would give for them.
    for (char32_t c : composed_characters(text, what, where)) {
        // A control or format character is named by its code only: written as it is, it would
        // act on the terminal (a right-to-left override turns the rest of the line around).
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            throw Refusal{where, what + " " + excerpt(text) + " holds " + code_point(c) +
                                     ", a control character"};
        }
        const std::optional<std::uint8_t> code = platform::cp437::from_unicode(c);
        // Only format characters can get here, the controls being refused above. One that has a
        // code in the code page passes and is stored.
        if (!code && is_control_or_format(c)) {
            throw Refusal{where,
                          what + " " + excerpt(text) + " holds " + code_point(c) +
                              ", a character the screens cannot show",
                          true};
        }
        if (!code) {
            std::string glyph;
            platform::cp437::append_utf8(glyph, c);
            throw Refusal{where,
                          what + " " + excerpt(text) + " holds " + glyph + " (" + code_point(c) +
                              "), a character the screens cannot show",
                          true};
        }
        bytes += static_cast<char>(*code);
    }
    // Measured after conversion, one byte a character: 30 letters é fit a limit of 30 though they
    // take 60 bytes in UTF-8.
    if (bytes.size() > limit) {
        throw Refusal{where, what + " " + excerpt(text) + " has " + std::to_string(bytes.size()) +
                                 " characters; at most " + std::to_string(limit) + " are allowed"};
    }
    return bytes;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the same characters, so it lives no longer than they do. Text of
// blanks alone comes out empty; line breaks are kept.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace scoreloom::cli
