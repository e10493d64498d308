// Finding the encoding of a text file and turning its text into UTF-8.
#include "cli/encoding.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "platform/cp437.hpp"

namespace scoreloom::cli {

namespace {

namespace cp437 = platform::cp437;

// Turns the raw bytes of a text file into UTF-8 and tells which encoding they were read in.
// decode_text settles the encoding from the byte-order mark, the caller's choice or the bytes
// themselves, strips a mark, and hands the rest to a decoder. A Source value travels along with
// the bytes so that a refusal can suggest a remedy that fits how the encoding was settled. Bytes
// that do not fit are reported by throwing Refusal, so no partly decoded text is returned. The
// helpers share no changing state, and the result owns its text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The option value that names an encoding, as a fix names it.
const char* choice_name(Encoding e) {
    // Both byte orders give one name, since the option does not tell them apart.
    switch (e) {
        case Encoding::kUtf8:
            return "utf-8";
        case Encoding::kWindows1252:
            return "windows-1252";
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be:
            break;
    }
    return "utf-16";
}

// For UTF-16 the result is provisional: decode_text replaces it with the order of the mark, or
// with the one looks_little_endian finds.
Encoding chosen(EncodingChoice c) {
    switch (c) {
        case EncodingChoice::kUtf8:
            return Encoding::kUtf8;
        case EncodingChoice::kWindows1252:
            return Encoding::kWindows1252;
        case EncodingChoice::kUtf16:
            break;
    }
    return Encoding::kUtf16Le;
}

// "\xE9": a byte as a message shows it.
std::string byte_shown(unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The parameter is unsigned so that the shift gives an index from 0 to 15: 0xE9 gives 14 and
    // 9, shown as E9.
    return std::string("\\x") + kHex[b >> 4] + kHex[b & 0xF];
}

// "line N" for the byte at offset of a text whose line ends hold LF.
std::string line_of(std::string_view bytes, std::size_t offset) {
    const auto ends = std::count(bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n');
    return "line " + std::to_string(ends + 1);
}

// The encoding whose byte-order mark the bytes begin with, and the mark's length.
std::optional<std::pair<Encoding, std::size_t>> byte_order_mark(std::string_view bytes) {
    // substr shortens its result when the text is shorter than the mark, so empty and one-byte
    // files simply compare unequal.
    if (bytes.substr(0, 3) == kUtf8Mark) return std::pair{Encoding::kUtf8, std::size_t{3}};
    if (bytes.substr(0, 2) == kUtf16LeMark) return std::pair{Encoding::kUtf16Le, std::size_t{2}};
    if (bytes.substr(0, 2) == kUtf16BeMark) return std::pair{Encoding::kUtf16Be, std::size_t{2}};
    return std::nullopt;
}

// How the encoding was settled, for the fix a refusal names.
enum class Source { kGuessed, kMarked, kNamed };

// What to do when the bytes are not of the encoding they were read in.
std::string fix(Source source, Encoding e) {
    switch (source) {
        case Source::kNamed:
            return "; name the file's encoding otherwise with --encoding, or leave --encoding "
                   "out";
        case Source::kMarked:
            return std::string("; its byte-order mark says ") + encoding_name(e) +
                   ": save the file again, or name its encoding with --encoding";
        case Source::kGuessed:
            break;
    }
    return "; name the file's encoding with --encoding";
}

// The offset of the first byte that does not start UTF-8 text, or nothing when all of it is UTF-8.
std::optional<std::size_t> first_non_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // next_utf8 moves i itself, which is why the loop has no increment; the start is kept to
        // report where the bad sequence begins, not where reading stopped.
        const std::size_t start = i;
        if (!cp437::next_utf8(bytes, i)) return start;
    }
    return std::nullopt;
}

std::string from_windows_1252(std::string_view bytes, Source source) {
    std::string text;
    // A starting size only: a byte from 0x80 up takes two or three bytes in UTF-8 (0xE9 two, 0x80
    // as U+20AC three), and the string grows when a quarter extra is not enough.
    text.reserve(bytes.size() + bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::optional<char32_t> c = windows_1252_character(b);
        if (!c) {
            // A guess gets here only after the UTF-8 test has failed, so the message rules out
            // both encodings.
            if (source == Source::kGuessed) {
                throw Refusal{line_of(bytes, i),
                              "the text is neither UTF-8 nor Windows-1252 (the "
                              "byte " +
                                  byte_shown(b) +
                                  " is neither): save it as UTF-8, or name its "
                                  "encoding with --encoding"};
            }
            throw Refusal{line_of(bytes, i), "the byte " + byte_shown(b) +
                                                 " is no character of Windows-1252" +
                                                 fix(source, Encoding::kWindows1252)};
        }
        cp437::append_utf8(text, *c);
    }
    return text;
}

std::string from_utf16(std::string_view bytes, bool little_endian, Source source) {
    const Encoding e = little_endian ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    std::string text;
    text.reserve(bytes.size() / 2);
    // Counted on decoded characters, because a byte 0x0A can be half of another character: U+010A
    // holds one without ending a line.
    int lines = 1;
    const auto unit = [&](std::size_t i) {
        // The casts to unsigned char keep bytes from 0x80 up from turning negative before they are
        // joined. In little-endian order 41 00 gives 0x0041; in big-endian order 00 41 gives the
        // same.
        const auto lo = static_cast<unsigned char>(bytes[i + (little_endian ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (little_endian ? 1 : 0)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    // Throws each time, so the code after a call runs only for input that passed the check.
    const auto refuse = [&](const std::string& problem) {
        throw Refusal{"line " + std::to_string(lines), problem + fix(source, e)};
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Must come before unit(i), which reads two bytes.
        if (i + 1 == bytes.size()) refuse("the text ends in the middle of a UTF-16 character");
        char32_t c = unit(i);
        // A low surrogate is valid only after a high one, and the pair step below consumes those,
        // so one met here stands alone.
        if (c >= 0xDC00 && c <= 0xDFFF)
            refuse("the text is not UTF-16 (a lone " + code_point(c) + ")");
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The second unit needs the bytes i + 2 and i + 3. When they are not both there, 0
            // stands in, which fails the range test and is refused as a lone surrogate.
            const char32_t low = i + 3 < bytes.size() ? unit(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                refuse("the text is not UTF-16 (a lone " + code_point(c) + ")");
            }
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of 2 skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c == '\n') ++lines;
        cp437::append_utf8(text, c);
    }
    return text;
}

// The byte order of UTF-16 text without a mark: ASCII characters have their zero byte second in
// little-endian order, first in big-endian order.
bool looks_little_endian(std::string_view bytes) {
    std::size_t zero_first = 0;
    std::size_t zero_second = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        zero_first += bytes[i] == '\0';
        zero_second += bytes[i + 1] == '\0';
    }
    // A tie, as with empty text or text without zero bytes, counts as little-endian.
    return zero_second >= zero_first;
}

DecodedText decode_as(std::string_view bytes, Encoding e, Source source) {
    switch (e) {
        case Encoding::kUtf8: {
            if (const auto bad = first_non_utf8(bytes)) {
                const auto b = static_cast<unsigned char>(bytes[*bad]);
                throw Refusal{line_of(bytes, *bad),
                              "the byte " + byte_shown(b) + " is not UTF-8 text" + fix(source, e)};
            }
            return DecodedText{std::string(bytes), e};
        }
        case Encoding::kWindows1252:
            return DecodedText{from_windows_1252(bytes, source), e};
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be:
            break;
    }
    return DecodedText{from_utf16(bytes, e == Encoding::kUtf16Le, source), e};
}

}  // namespace

std::optional<EncodingChoice> encoding_choice(std::string_view name) {
    std::string lower;
    // Folds only ASCII letters, whatever the locale. The hyphen is required: "UTF-8" matches,
    // "utf8" does not.
    for (const char c : name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "utf-8") return EncodingChoice::kUtf8;
    if (lower == "utf-16") return EncodingChoice::kUtf16;
    if (lower == "windows-1252") return EncodingChoice::kWindows1252;
    return std::nullopt;
}

const char* encoding_name(Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf8:
            return "UTF-8";
        case Encoding::kUtf16Le:
            return "UTF-16LE";
        case Encoding::kUtf16Be:
            return "UTF-16BE";
        case Encoding::kWindows1252:
            break;
    }
    return "Windows-1252";
}

std::optional<char32_t> windows_1252_character(unsigned char byte) {
    // 0x80 to 0x9F; every other byte is the character of its own code.
    static constexpr char32_t kUpper[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (byte < 0x80 || byte > 0x9F) return byte;
    const char32_t c = kUpper[byte - 0x80];
    // A zero in the table marks a byte without a character: 0x81 looks up index 1 and gives
    // nothing. Byte 0 itself has returned above as character 0.
    if (c == 0) return std::nullopt;
    return c;
}

DecodedText decode_text(std::string_view bytes, std::optional<EncodingChoice> choice) {
    const auto mark = byte_order_mark(bytes);
    if (choice) {
        Encoding e = chosen(*choice);
        if (mark) {
            // The second half is needed because chosen gives little-endian for UTF-16, so a
            // big-endian mark would otherwise seem to contradict the choice.
            const bool agrees = mark->first == e || (*choice == EncodingChoice::kUtf16 &&
                                                     mark->first != Encoding::kUtf8);
            if (!agrees) {
                const char* named = *choice == EncodingChoice::kUtf16 ? "UTF-16" : encoding_name(e);
                // The place is left empty because the complaint concerns the whole file, not a
                // line.
                throw Refusal{"", std::string("the file begins with the byte-order mark of ") +
                                      encoding_name(mark->first) + ", not " + named +
                                      " text: leave out --encoding, or name --encoding " +
                                      choice_name(mark->first)};
            }
            // The marks hold no LF, so line numbers in later refusals stay true with the mark
            // gone.
            bytes.remove_prefix(mark->second);
            e = mark->first;
        } else if (*choice == EncodingChoice::kUtf16) {
            e = looks_little_endian(bytes) ? Encoding::kUtf16Le : Encoding::kUtf16Be;
        }
        return decode_as(bytes, e, Source::kNamed);
    }
    if (mark) return decode_as(bytes.substr(mark->second), mark->first, Source::kMarked);

    // No mark: UTF-16 that lost it shows as zero bytes, which no text of names holds.
    if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
        // Checked before the UTF-8 test, since a zero byte is valid in UTF-8 and ASCII text in
        // unmarked UTF-16 could pass as such.
        throw Refusal{line_of(bytes, zero),
                      "the text holds zero bytes, as UTF-16 without a byte-order mark does: "
                      "name its encoding with --encoding utf-16"};
    }
    // UTF-8 is tried first because Windows-1252 accepts nearly every byte: C3 A9 would read there
    // as two characters instead of one é.
    if (!first_non_utf8(bytes)) return DecodedText{std::string(bytes), Encoding::kUtf8, true};
    return DecodedText{from_windows_1252(bytes, Source::kGuessed), Encoding::kWindows1252, true};
}

}  // namespace scoreloom::cli
