// The code page 437 table, its ASCII stand-ins, the reverse look-up for typed characters, its
// letters made of a letter and a combining accent, and UTF-8 read and written.
#include "platform/cp437.hpp"

#include <array>

namespace scoreloom::platform::cp437 {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> kUnicode = {
    // 0-31: blank, then the glyphs the PC shows for the control codes.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 32-127: ASCII, and the house for 127.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 128-175: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 176-223: shades, box lines, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 224-255: Greek letters and mathematical signs, the square, the no-break space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII stand-ins for 128-239, in the order of the table above; _ marks a code shown as ?.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"   // 128-143
    "E__ooouuyOU___Pf"   // 144-159
    "aiounNao_____!<>"   // 160-175
    "###|++++++|+++++"   // 176-191
    "++++-++++++++=++"   // 192-207
    "+++++++++++#####"   // 208-223
    "________________";  // 224-239
static_assert(sizeof(kAsciiHigh) == 112 + 1);
// clang-format on

char ascii_for_high(std::uint8_t code) {
    // Codes above 239 with a near ASCII likeness: the two centred dots, the square and the
    // no-break space.
    switch (code) {
        case 249:
        case 250:
            return '.';
        case 254:
            return '#';
        case 255:
            return ' ';
        default:
            break;
    }
    // The string ends at code 239, so higher codes must leave before the index is formed: 240
    // would give index 112, the closing null.
    if (code >= 240) return '?';
    // The caller passes only codes from 128 up, which keeps the index from going negative. Code
    // 130 (é) gives index 2, an e.
    const char c = kAsciiHigh[code - 128];
    return c == '_' ? '?' : c;
}

}  // namespace

char32_t to_unicode(std::uint8_t code) {
    // The table has 256 entries, one for each value of a byte, so no range check is needed.
    return kUnicode[code];
}

char to_ascii(std::uint8_t code) {
    if (code >= 32 && code <= 126) return static_cast<char>(code);
    if (code >= 128) return ascii_for_high(code);
    switch (code) {
        case 0:
            return ' ';
        case 16:
        case 26:
            return '>';
        case 17:
        case 27:
            return '<';
        case 24:
        case 30:
            return '^';
        case 25:
        case 31:
            return 'v';
        case 18:
        case 29:
            return '|';
        default:
            return '?';
    }
}

std::optional<std::uint8_t> from_unicode(char32_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<std::uint8_t>(ch);
    // Starting at 128 is what keeps control codes out: U+2665 is the glyph of code 3, but the
    // search does not look there and finds nothing.
    for (int code = 128; code < 256; ++code) {
        if (kUnicode[static_cast<std::size_t>(code)] == ch) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

std::optional<char32_t> compose(char32_t letter, char32_t accent) {
    struct Pair {
        char32_t letter, accent, composed;
    };
    // Every accented letter of the table above, as its letter and its one accent.
    static constexpr Pair kPairs[] = {
        {U'C', 0x327, U'Ç'}, {U'c', 0x327, U'ç'}, {U'u', 0x308, U'ü'}, {U'U', 0x308, U'Ü'},
        {U'a', 0x308, U'ä'}, {U'A', 0x308, U'Ä'}, {U'e', 0x308, U'ë'}, {U'i', 0x308, U'ï'},
        {U'o', 0x308, U'ö'}, {U'O', 0x308, U'Ö'}, {U'y', 0x308, U'ÿ'}, {U'a', 0x301, U'á'},
        {U'e', 0x301, U'é'}, {U'E', 0x301, U'É'}, {U'i', 0x301, U'í'}, {U'o', 0x301, U'ó'},
        {U'u', 0x301, U'ú'}, {U'a', 0x300, U'à'}, {U'e', 0x300, U'è'}, {U'i', 0x300, U'ì'},
        {U'o', 0x300, U'ò'}, {U'u', 0x300, U'ù'}, {U'a', 0x302, U'â'}, {U'e', 0x302, U'ê'},
        {U'i', 0x302, U'î'}, {U'o', 0x302, U'ô'}, {U'u', 0x302, U'û'}, {U'a', 0x30A, U'å'},
        {U'A', 0x30A, U'Å'}, {U'n', 0x303, U'ñ'}, {U'N', 0x303, U'Ñ'},
    };
    for (const Pair& p : kPairs) {
        // Letter and accent must both match, case included: e with U+0300 gives è, while E with
        // U+0300 gives nothing, because the code page has no È.
        if (p.letter == letter && p.accent == accent) return p.composed;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> compose_code(std::uint8_t letter, char32_t accent) {
    // The pairs are in Unicode, so the code goes out to Unicode and back: code 101 (e) with U+0301
    // becomes U+00E9, which from_unicode finds at 130.
    const std::optional<char32_t> composed = compose(to_unicode(letter), accent);
    if (!composed) return std::nullopt;
    // Each composed letter in kPairs is also in the upper half of kUnicode, so this look-up
    // succeeds. A pair added without a table entry would give nothing here.
    return from_unicode(*composed);
}

std::optional<char32_t> next_utf8(std::string_view s, std::size_t& i) {
    // The caller must keep i below s.size(), since the first byte is read before any length check.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes; anything below it is an overlong form.
    char32_t least = 0;
    // The high bits of the first byte tell how many bytes follow, and its low bits begin the
    // value: 0xC3 leaves 3, with one byte to come.
    if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, least = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot begin a character.
        return std::nullopt;
    }
    // The last byte needed is at i + extra, so it must lie inside the text before the loop reads
    // it.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((t & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: for 0xC3 0xA9, 3 shifted by six is 0xC0, and 0x29
        // makes it 0xE9 (é).
        c = (c << 6) | (t & 0x3F);
    }
    // The bit patterns alone let too much through: 0xC0 0xAF would decode to 0x2F, a second
    // spelling of the slash, and a first byte of 0xF7 passes the mask above but leads beyond
    // U+10FFFF.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // i moves only after the last check, so a failure leaves it on the offending byte. A caller
    // that loops must step past that byte itself.
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

void append_utf8(std::string& out, char32_t ch) {
    // The value is encoded as it comes, with no check for surrogates or the upper limit, so ch
    // should already be a valid character, as to_unicode and next_utf8 give.
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        // For é, 0xE9 splits into 3 and 0x29, giving 0xC3 0xA9, the reverse of next_utf8.
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // Box lines take this form: U+2502 splits into 2, 0x14 and 2, giving 0xE2 0x94 0x82.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        // Everything in kUnicode lies below U+10000, so append_glyph never gets here; only other
        // characters passed in directly can.
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace scoreloom::platform::cp437
