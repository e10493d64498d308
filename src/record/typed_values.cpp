// Reading the value of a typed number or grade.
#include "record/typed_values.hpp"

#include "record/class_record.hpp"

namespace scoreloom::record {

long typed_number(std::string_view text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 1'000'000'000L) break;  // no field is this long; keep the value finite
    }
    return value;
}

long typed_grade(std::string_view text) {
    if (text == "X" || text == "x") return kExcused;
    return typed_number(text);
}

}  // namespace scoreloom::record
