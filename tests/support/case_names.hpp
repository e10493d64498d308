// Names for the cases of a parameterized test, made from a label the case carries, so that the
// listed names are readable and the same on every build.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace scoreloom::testing {

// The label's words run together, each begun with a capital, with everything but ASCII letters
// and digits left out: "Enter as CR and as LF" gives "EnterAsCRAndAsLF", "Núñez, José" gives
// "NezJos". Two labels that give
// one name stop the test program (the test framework refuses a name used twice), so a name is
// never shared silently.
inline std::string name_from_label(std::string_view label) {
    std::string name;
    bool word_starts = true;
    for (const char c : label) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) continue;  // a letter beyond ASCII is left out, within its word
        if (std::isalnum(b)) {
            name += word_starts ? static_cast<char>(std::toupper(b)) : c;
            word_starts = false;
        } else {
            word_starts = true;
        }
    }
    return name.empty() ? "Unnamed" : name;
}

// The name generator for a case type with a label member `what`.
struct NamedByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return name_from_label(info.param.what);
    }
};

}  // namespace scoreloom::testing
