// Tables with one row for each enumerator of an enum, tied to it at compile time: the enum ends
// in kCount, and each row names its own enumerator, in the enum's order.
#pragma once

#include <array>
#include <cstddef>

namespace scoreloom::platform {

// The number of enumerators of an enum whose last enumerator is kCount.
template <typename Enum>
inline constexpr std::size_t kEnumCount = static_cast<std::size_t>(Enum::kCount);

// A table of one row for each enumerator. A row too many does not compile; a row too few is
// found by rows_match_enum.
template <typename Enum, typename Row>
using EnumTable = std::array<Row, kEnumCount<Enum>>;

// True when the table has a row for each enumerator and row i names enumerator i in its member
// key. Meant for a static_assert beside the table: a row left out, one added, or two rows out of
// the enum's order then stop the build.
template <typename Enum, typename Row, std::size_t N>
constexpr bool rows_match_enum(const std::array<Row, N>& rows, Enum Row::*key) {
    if (N != kEnumCount<Enum>) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].*key != static_cast<Enum>(i)) return false;
    }
    return true;
}

// The row of an enumerator; nullptr for a value outside the enum.
template <typename Enum, typename Row, std::size_t N>
constexpr const Row* row_of(const std::array<Row, N>& rows, Enum e) {
    const auto i = static_cast<std::size_t>(e);
    return i < N ? &rows[i] : nullptr;
}

}  // namespace scoreloom::platform
