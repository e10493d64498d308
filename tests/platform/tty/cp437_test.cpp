// The code page 437 table of the terminal backend: what each code shows and what typing gives.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace {

using namespace scoreloom::platform;

class Utf8Locale : public ::testing::Test {
  protected:
    void SetUp() override {
        // The C library brings the C.UTF-8 locale (scripts/setup installs what the tests need):
        // without it the test fails, never passes unchecked.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "no C.UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// Whatever byte a class file puts on the screen, the terminal gets a visible character of one
// column: never a control character that could move the cursor or start an escape sequence.
TEST_F(Utf8Locale, EveryCodeShowsAsOneVisibleColumn) {
    for (int code = 0; code < 256; ++code) {
        const char32_t shown = cp437::to_unicode(static_cast<std::uint8_t>(code));
        const auto wide = static_cast<wchar_t>(shown);
        EXPECT_FALSE(std::iswcntrl(static_cast<wint_t>(wide))) << "code " << code;
        EXPECT_EQ(wcwidth(wide), 1) << "code " << code;
    }
}

TEST(Cp437, ControlCodesShowTheirPcGlyphs) {
    EXPECT_EQ(cp437::to_unicode(0), U' ');
    EXPECT_EQ(cp437::to_unicode(1), U'☺');
    EXPECT_EQ(cp437::to_unicode(13), U'♪');
    EXPECT_EQ(cp437::to_unicode(27), U'←');
    EXPECT_EQ(cp437::to_unicode(31), U'▼');
    EXPECT_EQ(cp437::to_unicode(127), U'⌂');
    EXPECT_EQ(cp437::to_unicode('A'), U'A');
}

// The upper half against the system's own code page 437 converter.
TEST(Cp437, UpperHalfAgreesWithTheSystemConverter) {
    iconv_t cd = iconv_open("UTF-32LE", "CP437");
    // The converter is one of the C library's own (its gconv modules).
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP437 converter in the C library";
    for (int code = 128; code < 256; ++code) {
        char in = static_cast<char>(code);
        unsigned char out[4] = {};
        char* in_ptr = &in;
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
        const char32_t expected = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16);
        EXPECT_EQ(cp437::to_unicode(static_cast<std::uint8_t>(code)), expected) << "code " << code;
    }
    iconv_close(cd);
}

TEST(Cp437, TypedCharactersGiveTheirCodes) {
    for (int code = 128; code < 256; ++code) {
        const char32_t ch = cp437::to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_EQ(cp437::from_unicode(ch), std::optional<std::uint8_t>(code)) << "code " << code;
    }
    EXPECT_EQ(cp437::from_unicode(U'a'), std::optional<std::uint8_t>('a'));
    EXPECT_EQ(cp437::from_unicode(U'é'), std::optional<std::uint8_t>(130));
    // Typing a control code's glyph, or a character the code page lacks, gives nothing.
    EXPECT_EQ(cp437::from_unicode(U'☺'), std::nullopt);
    EXPECT_EQ(cp437::from_unicode(U'⌂'), std::nullopt);
    EXPECT_EQ(cp437::from_unicode(U'€'), std::nullopt);
    EXPECT_EQ(cp437::from_unicode(U'\x1b'), std::nullopt);
}

// What a name, a subject, a description or a date may hold is exactly what typing gives: every
// code from_unicode can give, and no other.
TEST(Cp437, TextCodesAreTheCodesTypingGives) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const bool typed = cp437::from_unicode(cp437::to_unicode(c)) == std::optional(c);
        EXPECT_EQ(cp437::is_text_code(c), typed) << "code " << code;
    }
    EXPECT_TRUE(cp437::is_text_code(' '));
    EXPECT_TRUE(cp437::is_text_code(130));
    EXPECT_FALSE(cp437::is_text_code(127));
    EXPECT_FALSE(cp437::is_text_code(13));
}

TEST(Cp437, ALetterAndACombiningAccentAreOneLetter) {
    struct Case {
        char32_t letter, accent;
        std::optional<char32_t> composed;
    };
    const Case cases[] = {
        {U'e', 0x301, U'é'},
        {U'E', 0x301, U'É'},
        {U'n', 0x303, U'ñ'},
        {U'N', 0x303, U'Ñ'},
        {U'u', 0x308, U'ü'},
        {U'A', 0x30A, U'Å'},
        {U'c', 0x327, U'ç'},
        {U'y', 0x308, U'ÿ'},
        {U'o', 0x302, U'ô'},
        {U'i', 0x300, U'ì'},
        // None in the code page: it has no Á and no Ÿ, no x with an accent, no é with a second
        // one and no letter with the macron below (U+0331).
        {U'A', 0x301, std::nullopt},
        {U'Y', 0x308, std::nullopt},
        {U'x', 0x301, std::nullopt},
        {U'é', 0x301, std::nullopt},
        {U'e', 0x331, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437::compose(c.letter, c.accent), c.composed)
            << static_cast<unsigned>(c.letter) << " " << static_cast<unsigned>(c.accent);
    }
    EXPECT_EQ(cp437::compose_code('e', 0x301), std::optional<std::uint8_t>(130));
    EXPECT_EQ(cp437::compose_code('N', 0x303), std::optional<std::uint8_t>(165));
    EXPECT_EQ(cp437::compose_code(130, 0x301), std::nullopt);
    EXPECT_TRUE(cp437::is_combining_accent(0x300));
    EXPECT_TRUE(cp437::is_combining_accent(0x36F));
    EXPECT_FALSE(cp437::is_combining_accent(0x2FF));
    EXPECT_FALSE(cp437::is_combining_accent(0x370));
}

// Every accented letter of the code page is made of the letter its ASCII stand-in names and one
// accent (the letters without an accent, ª º ƒ ₧, aside).
TEST(Cp437, EveryAccentedLetterIsALetterAndAnAccent) {
    constexpr char32_t kAccents[] = {0x300, 0x301, 0x302, 0x303, 0x308, 0x30A, 0x327};
    for (int code = 128; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const char base = cp437::to_ascii(c);
        if (!std::isalpha(static_cast<unsigned char>(base))) continue;
        const char32_t shown = cp437::to_unicode(c);
        if (shown == U'ª' || shown == U'º' || shown == U'ƒ' || shown == U'₧') continue;
        int made = 0;
        for (char32_t accent : kAccents) {
            if (cp437::compose_code(static_cast<std::uint8_t>(base), accent) == std::optional(c))
                ++made;
        }
        EXPECT_EQ(made, 1) << "code " << code;
    }
}

TEST(Cp437, AsciiStandInsArePrintable) {
    for (int code = 0; code < 256; ++code) {
        const char c = cp437::to_ascii(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "code " << code;
    }
    EXPECT_EQ(cp437::to_ascii('q'), 'q');
    EXPECT_EQ(cp437::to_ascii(201), '+');  // double top left corner
    EXPECT_EQ(cp437::to_ascii(205), '=');  // double horizontal
    EXPECT_EQ(cp437::to_ascii(196), '-');  // single horizontal
    EXPECT_EQ(cp437::to_ascii(186), '|');  // double vertical
    EXPECT_EQ(cp437::to_ascii(179), '|');  // single vertical
    EXPECT_EQ(cp437::to_ascii(219), '#');  // full block
    EXPECT_EQ(cp437::to_ascii(130), 'e');
}

}  // namespace
