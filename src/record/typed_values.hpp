// The values of typed text: a number from its leading digits, and a grade with its excused marker.
#pragma once

#include <string_view>

namespace scoreloom::record {

// The value of the digits at the start of a text; 0 for none (an empty text, or "X...").
long typed_number(std::string_view text);

// A typed grade: "X" or "x" alone is the excused marker, anything else the value of its leading
// digits.
long typed_grade(std::string_view text);

}  // namespace scoreloom::record
