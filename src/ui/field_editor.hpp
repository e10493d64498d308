// The field entry editor, the only reader of typed values, and its companion number check.
#pragma once

#include <string>
#include <string_view>

namespace scoreloom::ui {

struct App;

enum class FieldKind {
    // Names, subjects, descriptions and dates: codes 32 to 126 and 128 to 255 (the code page's
    // letters and signs, typed in UTF-8), a combining accent taken into the letter before it.
    kAlpha,
    kNumer,  // digits
    kGrade,  // digits, or "X"/"x" as the first character
    // Codes 32 to 126 only: a number typed as text, for the number check.
    kAsciiAlpha,
};

enum class RangeReaction { kNone, kMessage, kSilent };

struct FieldSettings {
    FieldKind kind = FieldKind::kAlpha;
    int max_length = 1;
    int min_length = 0;
    long lower = 0;
    long upper = 0;
    RangeReaction reaction = RangeReaction::kNone;
};

// Reads a field at the cursor: returns only when Enter ends an entry that passes the checks.
std::string enter_field(App& app, const FieldSettings& settings);

// A field marked by blanks in the highlight colours at a row and column, read there and typed in
// those colours; the colours are the normal ones again after it.
std::string highlighted_field(App& app, int row, int col, const FieldSettings& settings);

enum class NumberCheck { kNeg, kPos };
// Passes ("NEG") when the text is 1 to max_length digits whose value lies in the bounds;
// a failed check ("POS") beeps.
NumberCheck number_check(App& app, std::string_view text, int max_length, long lower, long upper);

}  // namespace scoreloom::ui
