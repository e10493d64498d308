// The in-memory 25 x 80 text screen that every part of the program draws into.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scoreloom::platform {

// Colours of a cell as the PC adapter holds them: foreground 0-15, background 0-7, blink.
struct Attr {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
    friend bool operator==(const Attr&, const Attr&) = default;
};

struct Cell {
    std::uint8_t ch = ' ';  // code page 437
    Attr attr{};
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Positions are 1-based: rows 1-25, columns 1-80. The screen never scrolls.
class Screen {
  public:
    static constexpr int kRows = 25;
    static constexpr int kCols = 80;

    // Fills the screen with blanks in the current colours and puts the cursor at row 1, column 1.
    void clear();
    void locate(int row, int col);
    void set_attr(Attr a) { attr_ = a; }
    Attr attr() const { return attr_; }
    void show_cursor(bool shown) {
        if (shown == cursor_shown_) return;
        cursor_shown_ = shown;
        ++version_;
    }

    // Writes one item (a message, a name, a number) at the cursor: an item of at most 80
    // characters that does not fit into the rest of the row goes to column 1 of the next row
    // first. Writing into column 80 of rows 1-24 moves the cursor to column 1 of the next row.
    void write(std::string_view item);
    // Writes the same character n times, as one item.
    void write_repeated(std::uint8_t ch, int n);
    // Ends the line: the cursor goes to column 1 of the next row (row 25 stays on row 25).
    void line_end();

    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    bool cursor_shown() const { return cursor_shown_; }

    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    // The 80 character codes of a row, without colours.
    std::string row_text(int row) const;
    // The text of a row from a column for a length (default: to the end of the row).
    std::string text_at(int row, int col, int length = -1) const;

    // Raised every time what the screen shows changes: a cell, whether the cursor is shown, or
    // the place of a cursor that is shown (a hidden cursor's place shows once it is shown). The
    // terminal backend uses it to skip presenting a screen that has not changed, so that writing
    // again what a screen already shows costs no drawing.
    std::uint64_t version() const { return version_; }

  private:
    static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
    // Writes a character at the cursor; true when the cell changed.
    bool put(std::uint8_t ch);
    // Raises the version when a cell changed or a shown cursor has moved since (row, col).
    void note_change(bool cells_changed, int row, int col) {
        if (cells_changed || (cursor_shown_ && (row != row_ || col != col_))) ++version_;
    }

    std::array<Cell, kRows * kCols> cells_{};
    Attr attr_{};
    int row_ = 1;
    int col_ = 1;
    bool cursor_shown_ = true;
    bool bottom_full_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace scoreloom::platform
