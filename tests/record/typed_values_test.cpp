// The values of typed text: a number's leading digits, and a grade with the excused marker.
#include "record/typed_values.hpp"

#include <gtest/gtest.h>

#include "record/class_record.hpp"

namespace scoreloom::record {
namespace {

TEST(TypedNumber, TakesTheLeadingDigits) {
    EXPECT_EQ(typed_number(""), 0);
    EXPECT_EQ(typed_number("05"), 5);
    EXPECT_EQ(typed_number("X12"), 0);
    EXPECT_EQ(typed_number("999"), 999);
}

TEST(TypedGrade, IsExcusedOnlyForAnXAloneAndElseTheLeadingDigits) {
    struct Case {
        const char* typed;
        long grade;
    };
    const Case cases[] = {
        {"X", kExcused}, {"x", kExcused}, {"X1", 0},    {"XX", 0},    {"", 0},
        {"0", 0},        {"85", 85},      {"100", 100}, {"999", 999}, {"007", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typed_grade(c.typed), c.grade);
    }
}

}  // namespace
}  // namespace scoreloom::record
