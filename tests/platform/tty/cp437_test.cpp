// The code page 437 table of the terminal backend: what each code shows and what typing gives.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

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
