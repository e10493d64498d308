// The text of a file as a spreadsheet or the school's system saved it, in the encoding its
// byte-order mark or its bytes show (or the one named), turned into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scoreloom::cli {

// The encodings a list of names is read in.
enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kWindows1252 };

// What --encoding names: UTF-16 in either byte order.
enum class EncodingChoice { kUtf8, kUtf16, kWindows1252 };

// The choice a name of --encoding gives ("utf-8", "utf-16", "windows-1252", in any case).
std::optional<EncodingChoice> encoding_choice(std::string_view name);

// "UTF-8", "UTF-16LE", "UTF-16BE", "Windows-1252".
const char* encoding_name(Encoding encoding);

// The character a byte of Windows-1252 stands for; nothing for the five bytes the code page
// leaves without one (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<char32_t> windows_1252_character(unsigned char byte);

struct DecodedText {
    std::string text;  // UTF-8, without the byte-order mark
    Encoding encoding = Encoding::kUtf8;
    bool guessed = false;  // from the bytes alone: neither a byte-order mark nor a choice told it
};

// The bytes of a text file as UTF-8. With no choice, a byte-order mark picks UTF-8, UTF-16LE or
// UTF-16BE; without one, text that is UTF-8 throughout is UTF-8 and any other Windows-1252. A
// choice reads the bytes in that encoding (UTF-16 in the order of its mark, or of the bytes when
// it has none). A Refusal at "line N", naming what to do, for bytes that the encoding cannot
// hold, a byte-order mark that contradicts the choice, and text that is neither: zero bytes
// without a mark (UTF-16 that lost its mark), a byte that Windows-1252 leaves without a
// character.
DecodedText decode_text(std::string_view bytes, std::optional<EncodingChoice> choice);

}  // namespace scoreloom::cli
