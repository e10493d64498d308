// Tables tied to an enum: a row left out or out of the enum's order is found at compile time.
#include "platform/enum_table.hpp"

#include <gtest/gtest.h>

namespace scoreloom::platform {
namespace {

enum class Colour { kRed, kGreen, kBlue, kCount };

struct Row {
    Colour colour;
    const char* name;
};

constexpr EnumTable<Colour, Row> kWhole{{
    {Colour::kRed, "red"},
    {Colour::kGreen, "green"},
    {Colour::kBlue, "blue"},
}};
static_assert(rows_match_enum(kWhole, &Row::colour));

// The last row left out: it is there, value-initialised, and names the first enumerator.
constexpr EnumTable<Colour, Row> kRowLeftOut{{
    {Colour::kRed, "red"},
    {Colour::kGreen, "green"},
}};
static_assert(!rows_match_enum(kRowLeftOut, &Row::colour));

constexpr EnumTable<Colour, Row> kOutOfOrder{{
    {Colour::kRed, "red"},
    {Colour::kBlue, "blue"},
    {Colour::kGreen, "green"},
}};
static_assert(!rows_match_enum(kOutOfOrder, &Row::colour));

// A table of another size than the enum's count.
constexpr std::array<Row, 2> kTooShort{{{Colour::kRed, "red"}, {Colour::kGreen, "green"}}};
static_assert(!rows_match_enum(kTooShort, &Row::colour));

TEST(EnumTable, GivesTheRowOfEachEnumeratorAndNoneOutsideTheEnum) {
    for (std::size_t i = 0; i < kEnumCount<Colour>; ++i) {
        const Row* row = row_of(kWhole, static_cast<Colour>(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->colour, static_cast<Colour>(i));
    }
    EXPECT_STREQ(row_of(kWhole, Colour::kBlue)->name, "blue");
    EXPECT_EQ(row_of(kWhole, Colour::kCount), nullptr);
    EXPECT_EQ(row_of(kWhole, static_cast<Colour>(-1)), nullptr);
}

}  // namespace
}  // namespace scoreloom::platform
