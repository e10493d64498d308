// The text output rules of the screen model.
#include "platform/screen.hpp"

#include <algorithm>

namespace scoreloom::platform {

// Changes the cells and the cursor of the screen model and raises the version at most once per
// call, however many characters are written. Each operation keeps the old cursor position and
// passes it to note_change at the end. Text goes through write, which hands put one character at a
// time. put sets bottom_full_, and clear, locate and line_end lift it.
void Screen::clear() {
    const int row = row_, col = col_;
    bool changed = false;
    for (Cell& cell : cells_) {
        if (cell != Cell{' ', attr_}) {
            cell = Cell{' ', attr_};
            changed = true;
        }
    }
    row_ = 1;
    col_ = 1;
    bottom_full_ = false;
    note_change(changed, row, col);
}

void Screen::locate(int row, int col) {
    const int was_row = row_, was_col = col_;
    row_ = std::clamp(row, 1, kRows);
    col_ = std::clamp(col, 1, kCols);
    // Placing the cursor on row 25, column 80 again is enough to let one more character be written
    // there.
    bottom_full_ = false;
    note_change(false, was_row, was_col);
}

bool Screen::put(std::uint8_t ch) {
    // Once the last cell of row 25 is written the cursor has nowhere to go: nothing scrolls, and
    // further characters are dropped until the cursor is placed again.
    if (bottom_full_) return false;
    Cell& cell = cells_[index(row_, col_)];
    const Cell now{ch, attr_};
    // The colours count too: the same character in other colours is a change.
    const bool changed = cell != now;
    cell = now;
    if (col_ < kCols) {
        ++col_;
    } else if (row_ < kRows) {
        col_ = 1;
        ++row_;
    } else {
        bottom_full_ = true;
    }
    return changed;
}

void Screen::write(std::string_view item) {
    const int row = row_, col = col_;
    const int length = static_cast<int>(item.size());
    // Ten characters at column 72 would end in column 81, so they move down; at column 71 they end
    // in 80 and stay.
    if (length <= kCols && col_ + length - 1 > kCols && row_ < kRows) {
        col_ = 1;
        ++row_;
    }
    bool changed = false;
    for (char c : item) {
        // With a short-circuiting || the characters after the first change would never be put.
        changed |= put(static_cast<std::uint8_t>(c));
    }
    note_change(changed, row, col);
}

void Screen::write_repeated(std::uint8_t ch, int n) {
    // A negative count must become 0 before the cast, which would otherwise make it a huge size.
    write(std::string(static_cast<std::size_t>(std::max(n, 0)), static_cast<char>(ch)));
}

void Screen::line_end() {
    const int row = row_, col = col_;
    col_ = 1;
    if (row_ < kRows) ++row_;
    bottom_full_ = false;
    note_change(false, row, col);
}

std::string Screen::row_text(int row) const {
    return text_at(row, 1);
}

std::string Screen::text_at(int row, int col, int length) const {
    if (length < 0) length = kCols - col + 1;
    std::string out;
    for (int c = col; c < col + length && c <= kCols; ++c) {
        out += static_cast<char>(cell(row, c).ch);
    }
    return out;
}

}  // namespace scoreloom::platform
