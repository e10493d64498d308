// The key notation: names read as the right keys and keys write back to the same notation.
#include "platform/keys.hpp"

#include <gtest/gtest.h>

namespace scoreloom::platform {
namespace {

TEST(KeyNotation, NamesGiveThePcCodes) {
    struct Case {
        const char* notation;
        Key key;
    };
    const Case cases[] = {
        {"a", Key::character('a')},
        {"<ret>", Key::character(13)},
        {"<bs>", Key::character(8)},
        {"<esc>", Key::character(27)},
        {"<tab>", Key::character(9)},
        {"<lt>", Key::character('<')},
        {"<left>", Key::extended(75)},
        {"<right>", Key::extended(77)},
        {"<up>", Key::extended(72)},
        {"<down>", Key::extended(80)},
        {"<home>", Key::extended(71)},
        {"<end>", Key::extended(79)},
        {"<pgup>", Key::extended(73)},
        {"<pgdn>", Key::extended(81)},
        {"<ins>", Key::extended(82)},
        {"<del>", Key::extended(83)},
        {"<f1>", Key::extended(59)},
        {"<f10>", Key::extended(68)},
        {"<f11>", Key::extended(133)},
        {"<f12>", Key::extended(134)},
        {"<c-a>", Key::character(1)},
        {"<x9c>", Key::character(0x9c)},
        {"<break>", Key::brk()},
        {"<u0301>", Key::combining(0x301)},
        {"<u036F>", Key::combining(0x36F)},
    };
    for (const Case& c : cases) {
        auto keys = parse_keys(c.notation);
        ASSERT_EQ(keys.size(), 1u) << c.notation;
        EXPECT_EQ(keys[0], c.key) << c.notation;
    }
}

TEST(KeyNotation, RoundTrips) {
    const std::string script =
        "1ALGEBRA I<ret><f1><del><lt>x<c-q><x00><xff><break><pgdn> Jose<u0301>";
    EXPECT_EQ(format_keys(parse_keys(script)), script);
}

// Every key the terminal's decoder can give has a notation (the PC's scan codes of modified keys
// included), and that notation reads back as the same key.
TEST(KeyNotation, EveryKeyHasANotationThatReadsBack) {
    std::vector<Key> keys = {Key::brk()};
    for (int code = 0; code < 256; ++code)
        keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
    for (int s = 0; s < 256; ++s)
        keys.push_back(Key::extended(static_cast<std::uint8_t>(s)));
    for (char32_t accent = 0x300; accent <= 0x36F; ++accent)
        keys.push_back(Key::combining(accent));
    for (const Key& key : keys) {
        std::string written;
        ASSERT_NO_THROW(written = format_keys({key}))
            << int(key.code) << "/" << int(key.scan) << "/" << int(key.accent);
        EXPECT_EQ(parse_keys(written), std::vector<Key>{key}) << written;
    }
    // Shift+F1, Ctrl+Up, Ctrl+Del and Alt+A as the decoder gives them.
    EXPECT_EQ(
        format_keys({Key::extended(84), Key::extended(141), Key::extended(147), Key::extended(30)}),
        "<s54><s8d><s93><s1e>");
}

TEST(KeyNotation, RefusesUnknownNames) {
    EXPECT_THROW(parse_keys("<f13>"), std::invalid_argument);
    EXPECT_THROW(parse_keys("<nope>"), std::invalid_argument);
    EXPECT_THROW(parse_keys("<ret"), std::invalid_argument);
    // Only a combining accent has a Unicode name.
    EXPECT_THROW(parse_keys("<u0041>"), std::invalid_argument);
    EXPECT_THROW(parse_keys("<u0370>"), std::invalid_argument);
    EXPECT_THROW(parse_keys("<u301>"), std::invalid_argument);
    EXPECT_THROW(parse_keys("<u030g>"), std::invalid_argument);
}

}  // namespace
}  // namespace scoreloom::platform
