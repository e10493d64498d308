// The text output rules of the screen model: wrapping of items, column 80 and the bottom row.
#include "platform/screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scoreloom::platform {
namespace {

void write_at(Screen& s, int row, int col, const std::string& text) {
    s.locate(row, col);
    s.write(text);
}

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

// The version tells the terminal whether there is anything to draw: writing again what the
// screen already shows, or moving a hidden cursor, is nothing; a changed cell, a cursor shown or
// hidden, and a shown cursor that moves are.
TEST(ScreenModel, OnlyWhatChangesTheScreenRaisesItsVersion) {
    Screen s;
    s.clear();
    s.locate(12, 37);
    s.write("PRINTING");
    s.show_cursor(false);
    struct Step {
        const char* what;
        std::function<void(Screen&)> step;
        bool changes;
    };
    const std::vector<Step> steps = {
        {"the same text again", [](Screen& x) { write_at(x, 12, 37, "PRINTING"); }, false},
        {"a hidden cursor moved", [](Screen& x) { x.locate(25, 63); }, false},
        {"a line end of a hidden cursor", [](Screen& x) { x.line_end(); }, false},
        {"hidden again", [](Screen& x) { x.show_cursor(false); }, false},
        {"a clear of a clear row",
         [](Screen& x) {
             x.locate(20, 1);
             x.write(std::string(80, ' '));
         },
         false},
        {"another character", [](Screen& x) { write_at(x, 12, 37, "PRINTINX"); }, true},
        {"another colour",
         [](Screen& x) {
             x.set_attr(Attr{0, 7, true});
             write_at(x, 12, 37, "PRINTINX");
             x.set_attr(Attr{});
         },
         true},
        {"the cursor shown", [](Screen& x) { x.show_cursor(true); }, true},
        {"a shown cursor moved", [](Screen& x) { x.locate(1, 1); }, true},
        {"a shown cursor placed where it is", [](Screen& x) { x.locate(1, 1); }, false},
        {"a clear of a screen with text", [](Screen& x) { x.clear(); }, true},
        {"a clear of a clear screen", [](Screen& x) { x.clear(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint64_t before = s.version();
        step.step(s);
        EXPECT_EQ(s.version() != before, step.changes);
    }
}

}  // namespace
}  // namespace scoreloom::platform
