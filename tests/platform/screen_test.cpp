// The text output rules of the screen model: wrapping of items, column 80 and the bottom row.
#include "platform/screen.hpp"

#include <gtest/gtest.h>

namespace scoreloom::platform {
namespace {

TEST(ScreenModel, ItemThatDoesNotFitGoesToTheNextRow) {
    Screen s;
    s.clear();
    s.locate(3, 75);
    s.write("ABCDEFGH");  // 8 characters do not fit into columns 75 to 80
    EXPECT_EQ(s.text_at(3, 75, 6), "      ");
    EXPECT_EQ(s.text_at(4, 1, 8), "ABCDEFGH");
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 9);
}

TEST(ScreenModel, ItemThatFitsExactlyEndsInColumn80AndMovesTheCursorOn) {
    Screen s;
    s.clear();
    s.locate(5, 77);
    s.write("WXYZ");
    EXPECT_EQ(s.text_at(5, 77, 4), "WXYZ");
    EXPECT_EQ(s.cursor_row(), 6);
    EXPECT_EQ(s.cursor_col(), 1);
    // A line end after a full row leaves the next row empty.
    s.line_end();
    EXPECT_EQ(s.cursor_row(), 7);
}

TEST(ScreenModel, BottomRowNeverScrolls) {
    Screen s;
    s.clear();
    s.locate(1, 1);
    s.write("TOP");
    s.locate(25, 1);
    s.write(std::string(80, 'B'));
    s.write("MORE");
    s.line_end();
    EXPECT_EQ(s.text_at(1, 1, 3), "TOP");
    EXPECT_EQ(s.row_text(25), std::string(80, 'B'));
    EXPECT_EQ(s.cursor_row(), 25);
}

TEST(ScreenModel, ClearFillsWithTheCurrentColours) {
    Screen s;
    s.set_attr(Attr{15, 1, false});
    s.clear();
    EXPECT_EQ(s.cell(25, 80).attr, (Attr{15, 1, false}));
    EXPECT_EQ(s.cell(1, 1).ch, ' ');
    s.set_attr(Attr{0, 7, true});
    s.write("X");
    EXPECT_EQ(s.cell(1, 1).attr, (Attr{0, 7, true}));
}

}  // namespace
}  // namespace scoreloom::platform
