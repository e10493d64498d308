// The screen kit: frame placement, option bars letter by letter, prompts and the last key.
#include "ui/kit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::ui {
namespace {

using testing::Rig;

// Draws each piece of the screen kit on a cleared screen and reads back its characters, colours
// and cursor. Rows and columns count from 1 on a screen of 25 rows and 80 columns, and the
// expected places are written out as numbers instead of being taken from the kit. Where a piece
// reads a key, the key is queued first, and the tests check both the character returned and what
// is left in the app's last_key. The tables give every case a new rig, so that no cursor state,
// beep or key passes from one to the next.
TEST(Frame, IsCentredWithHalvesGoingToTheEvenColumn) {
    // Length 7 gives 34.5 and goes down to 34, while length 9 gives 33.5 and goes up to 34. Plain
    // rounding up would put the first at 35, and cutting off the half would put the second at 33.
    struct Case {
        int length;
        int first_col;
    };
    // 38 - L/2, a half rounded to the even neighbour.
    const Case cases[] = {{1, 38},  {7, 34}, {9, 34}, {15, 30}, {18, 29},
                          {40, 18}, {72, 2}, {73, 2}, {74, 1}};
    for (const Case& c : cases) {
        Rig rig;
        clear_screen(rig.app());
        const std::string title(static_cast<std::size_t>(c.length), 'T');
        frame(rig.app(), title);
        // The frame is six columns wider than the title: a border and two blanks on each side. A
        // title of 74 starting in column 1 therefore ends in column 80.
        const int last = c.first_col + c.length + 5;
        EXPECT_EQ(rig.text(1, c.first_col, 1), "\xC9") << c.length;
        EXPECT_EQ(rig.text(1, c.first_col + 1, c.length + 4), std::string(c.length + 4, '\xCD'));
        EXPECT_EQ(rig.text(1, last, 1), "\xBB") << c.length;
        EXPECT_EQ(rig.text(2, c.first_col, c.length + 6), "\xBA  " + title + "  \xBA");
        EXPECT_EQ(rig.text(3, c.first_col, 1), "\xC8");
        EXPECT_EQ(rig.text(3, last, 1), "\xBC");
        // A frame that starts in column 1 has no column to its left to look at.
        if (c.first_col > 1) {
            EXPECT_EQ(rig.text(2, c.first_col - 1, 1), " ");
        }
        // The cursor is left hidden at the start of the row below the frame, where the next text
        // can follow.
        EXPECT_EQ(rig.screen().cursor_row(), 4);
        EXPECT_EQ(rig.screen().cursor_col(), 1);
        EXPECT_FALSE(rig.screen().cursor_shown());
    }
}

TEST(Frame, TitlesLongerThan74CharactersAreCutTo74) {
    Rig rig;
    clear_screen(rig.app());
    const std::string title = std::string(70, 'T') + "CUT AWAY";
    // 70 letters and the 8 of "CUT AWAY" make 78, so the cut at 74 falls inside the added words:
    // "CUT " stays and "AWAY" goes.
    ASSERT_EQ(title.size(), 78u);
    frame(rig.app(), title);
    EXPECT_EQ(rig.text(1, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(rig.text(2, 1, 80), "\xBA  " + title.substr(0, 74) + "  \xBA");
    EXPECT_EQ(rig.text(3, 1, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
    // The three rows fill all 80 columns, so a line break too many after one of them would show in
    // the rows below.
    EXPECT_EQ(rig.text(4, 1, 80), std::string(80, ' '));
    EXPECT_EQ(rig.screen().cursor_row(), 4);
    EXPECT_EQ(rig.screen().cursor_col(), 1);
}

TEST(Frame, AFullWidthFrameStartsOnTheCursorsRow) {
    // Drawn lower on the screen, the three rows still follow one another.
    Rig rig;
    clear_screen(rig.app());
    // Column 40 plays no part: a full-width frame starts in column 1 of that row.
    rig.app().console.locate(10, 40);
    frame(rig.app(), std::string(74, 'T'));
    EXPECT_EQ(rig.text(10, 1, 1), "\xC9");
    EXPECT_EQ(rig.text(11, 1, 80), "\xBA  " + std::string(74, 'T') + "  \xBA");
    EXPECT_EQ(rig.text(12, 80, 1), "\xBC");
    EXPECT_EQ(rig.text(13, 1, 80), std::string(80, ' '));
    EXPECT_EQ(rig.screen().cursor_row(), 13);
    EXPECT_EQ(rig.screen().cursor_col(), 1);
}

// Where one bar must stand. The rule and the items have rows of their own because they are not
// always neighbours: some bars leave a blank row between 23 and 25.
struct BarCase {
    Bar bar;
    int rule_row;
    int items_row;
    std::vector<std::pair<int, std::string>> items;  // column of the highlighted letter, item
    int selection_col;                               // 0: no "SELECTION: "
};

TEST(OptionBars, LettersStandInTheirColumns) {
    const BarCase cases[] = {
        {Bar::kRosterAndChange,
         22,
         23,
         {{10, "ROSTER"}, {26, "CHANGE DATA"}, {47, "SUBMENU"}, {64, "MENU"}},
         0},
        {Bar::kRetry, 22, 23, {{18, "RETRY"}, {38, "SUBMENU"}, {60, "MENU"}}, 0},
        {Bar::kExamineWithNext,
         22,
         23,
         {{3, "EXAMINE GRADES"},
          {23, "CHANGE DATA"},
          {40, "NEXT SCREEN"},
          {57, "SUBMENU"},
          {72, "MENU"}},
         0},
        {Bar::kChangeAndNext,
         22,
         23,
         {{15, "CHANGE DATA"}, {32, "NEXT SCREEN"}, {49, "SUBMENU"}, {64, "MENU"}},
         0},
        {Bar::kExamine,
         22,
         23,
         {{7, "EXAMINE GRADES"}, {31, "CHANGE DATA"}, {52, "SUBMENU"}, {69, "MENU"}},
         0},
        {Bar::kChange, 22, 23, {{15, "CHANGE DATA"}, {38, "SUBMENU"}, {60, "MENU"}}, 0},
        {Bar::kRetryOrMenu, 22, 23, {{15, "RETRY"}, {35, "MENU"}}, 59},
        {Bar::kProceed, 24, 25, {{8, "PROCEED WITH ENTRY OF GRADES"}, {46, "MENU"}}, 64},
        {Bar::kNextScreen, 24, 25, {{14, "NEXT SCREEN"}, {32, "SUBMENU"}, {46, "MENU"}}, 63},
        {Bar::kShortSubmenu, 24, 25, {{23, "SUBMENU"}, {37, "MENU"}}, 54},
        {Bar::kRosterOrMenu, 23, 25, {{21, "ROSTER"}, {40, "MENU"}}, 58},
        {Bar::kSubmenu, 23, 25, {{20, "SUBMENU"}, {40, "MENU"}}, 59},
    };
    for (const BarCase& c : cases) {
        Rig rig;
        // The key is queued for every bar, also for those that must not read it; they have to
        // return character zero and leave last_key empty.
        rig.keys("q");
        clear_screen(rig.app());
        const char key = option_bar(rig.app(), c.bar);
        SCOPED_TRACE(c.items.front().second);
        EXPECT_EQ(rig.text(c.rule_row, 1, 80), std::string(80, '\xCD'));
        // Only the first letter of an item is highlighted, as the key to press; the letter after
        // it is back in the normal colours, and the column before it is blank.
        for (const auto& [col, item] : c.items) {
            EXPECT_EQ(rig.text(c.items_row, col, static_cast<int>(item.size())), item);
            EXPECT_EQ(rig.attr(c.items_row, col), rig.role(Role::kHighlight)) << item;
            EXPECT_EQ(rig.attr(c.items_row, col + 1), rig.role(Role::kNormal)) << item;
            EXPECT_EQ(rig.text(c.items_row, col - 1, 1), " ") << item;
        }
        if (c.selection_col != 0) {
            EXPECT_EQ(rig.text(c.items_row, c.selection_col, 11), "SELECTION: ");
            // A letter in the middle of the word is looked at, because here the whole prompt is
            // highlighted and not just its first letter.
            EXPECT_EQ(rig.attr(c.items_row, c.selection_col + 5), rig.role(Role::kHighlight));
            // The cursor waits right after the 11 characters of the prompt: from column 59 it
            // stands at 70.
            EXPECT_EQ(rig.screen().cursor_col(), c.selection_col + 11);
            EXPECT_TRUE(rig.screen().cursor_shown());
        }
        // Showing "SELECTION: " does not mean that a bar reads the key: kProceed draws the prompt
        // and leaves the reading to its caller, so it is not in this list.
        const bool reads = c.bar == Bar::kRetryOrMenu || c.bar == Bar::kNextScreen ||
                           c.bar == Bar::kShortSubmenu || c.bar == Bar::kRosterOrMenu ||
                           c.bar == Bar::kSubmenu;
        EXPECT_EQ(key, reads ? 'q' : '\0');
        EXPECT_EQ(rig.app().last_key, reads ? "q" : "");
    }
}

// Some bars set the cursor and others leave it alone. kRetry and kRosterAndChange hide it and
// kChange shows it, while kExamine is tried from both states and must keep each.
TEST(OptionBars, CursorStateFollowsEachBar) {
    struct Case {
        Bar bar;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {Bar::kRetry, true, false},    {Bar::kRosterAndChange, true, false},
        {Bar::kChange, false, true},   {Bar::kExamine, true, true},
        {Bar::kExamine, false, false}, {Bar::kChangeAndNext, false, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        clear_screen(rig.app());
        // Set right before the bar is drawn, so that a difference afterwards comes from the bar
        // itself.
        rig.app().console.show_cursor(c.before);
        option_bar(rig.app(), c.bar);
        EXPECT_EQ(rig.screen().cursor_shown(), c.after) << static_cast<int>(c.bar);
    }
}

TEST(OptionBars, RevisionAcceptedBarMovesWithItsWord) {
    Rig rig;
    clear_screen(rig.app());
    revision_accepted_bar(rig.app(), "ASSIGNMENTS");
    EXPECT_EQ(rig.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
    EXPECT_EQ(rig.attr(20, 30), rig.role(Role::kAlert));
    // E at 17, "XAMINE ASSIGNMENTS " then 8 blanks: S at 17 + 20 + 8 = 45, M at 45 + 7 + 12.
    EXPECT_EQ(rig.text(23, 17, 51), "EXAMINE ASSIGNMENTS         SUBMENU            MENU");
    EXPECT_EQ(rig.attr(23, 17), rig.role(Role::kHighlight));
    EXPECT_EQ(rig.attr(23, 45), rig.role(Role::kHighlight));
    EXPECT_EQ(rig.attr(23, 64), rig.role(Role::kHighlight));
    EXPECT_EQ(rig.attr(23, 65), rig.role(Role::kNormal));
}

TEST(Prompts, PlacesTextsAndCursor) {
    struct Case {
        // Each prompt is a plain function on the app, so one loop can draw them all. No keys are
        // queued, as these prompts only draw and leave the reading to the caller.
        void (*draw)(App&);
        int col;
        std::string text;
        bool shown;
    };
    const Case cases[] = {
        {menu_number_prompt, 24, "ENTER THE NUMBER OF YOUR SELECTION: ", true},
        {selection_prompt_before_number, 29, "ENTER YOUR SELECTION: ", false},
        {student_number_prompt, 28, "ENTER NUMBER OF STUDENT: ", false},
        {assignment_number_prompt, 26, "ENTER NUMBER OF ASSIGNMENT: ", false},
        {subject_number_prompt, 28, "ENTER NUMBER OF SUBJECT: ", false},
    };
    for (const Case& c : cases) {
        Rig rig;
        clear_screen(rig.app());
        c.draw(rig.app());
        EXPECT_EQ(rig.text(25, c.col, static_cast<int>(c.text.size())), c.text);
        EXPECT_EQ(rig.attr(25, c.col), rig.role(Role::kHighlight));
        EXPECT_EQ(rig.screen().cursor_row(), 25);
        // The answer goes right after the text: the 36 characters of the first prompt from column
        // 24 put it at column 60. Only that prompt leaves the cursor visible.
        EXPECT_EQ(rig.screen().cursor_col(), c.col + static_cast<int>(c.text.size()));
        EXPECT_EQ(rig.screen().cursor_shown(), c.shown) << c.text;
    }
}

TEST(Prompts, SelectionPromptStoresTheKeyAndAFunctionKeyIsCharacterZero) {
    Rig rig;
    rig.keys("r<f5>");
    clear_screen(rig.app());
    EXPECT_EQ(selection_prompt(rig.app()), 'r');
    EXPECT_EQ(rig.app().last_key, "r");
    // The prompt's 22 characters start in column 29, which puts the cursor at 51; the key read is
    // not echoed.
    EXPECT_EQ(rig.screen().cursor_col(), 51);
    EXPECT_EQ(selection_prompt(rig.app()), '\0');
    // The string holds one character of value zero, which is not the same as an empty last_key.
    // Written as a literal, it would be compared as empty.
    EXPECT_EQ(rig.app().last_key, std::string(1, '\0'));
}

TEST(Prompts, MenuPauseEmptiesTheLastKey) {
    Rig rig;
    rig.keys("x");
    // An older key is put there first: the pause must drop this one and must not store the x that
    // ends it.
    rig.app().last_key = "R";
    clear_screen(rig.app());
    menu_pause(rig.app());
    EXPECT_EQ(rig.app().last_key, "");
    EXPECT_EQ(rig.text(24, 1, 80), std::string(80, '\xCD'));
    EXPECT_EQ(rig.text(25, 30, 23), "PRESS ANY KEY FOR MENU ");
    EXPECT_EQ(rig.attr(25, 30), rig.role(Role::kHighlight));
}

TEST(NumberedMenu, DrawsItsItemsAndTakesOnlyTheNumberOfAnItem) {
    struct Case {
        std::vector<std::string_view> items;
        int first_row, row_step, col;
        std::string keys;
        int chosen;
        int beeps;
    };
    // In the first case 0, 4, x and F1 each beep and the 3 is then taken, which makes four beeps.
    // The last case has nine items, so 9 is still a valid choice there.
    const Case cases[] = {
        // 0, a number past the last item, a letter and a function key are refused.
        {{"1. ONE", "2. TWO", "3. THREE"}, 9, 2, 31, "04x<f1>3", 3, 4},
        {{"1.  FIRST", "2.  SECOND"}, 11, 3, 18, "2", 2, 0},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 6, 2, 31, "09", 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Rig rig;
        rig.keys(c.keys);
        clear_screen(rig.app());
        const NumberedMenu menu{c.first_row, c.row_step, c.col, c.items, MenuRefusal::kBeep};
        EXPECT_EQ(numbered_menu(rig.app(), menu), c.chosen);
        EXPECT_EQ(rig.terminal().beeps(), c.beeps);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // Items stand row_step rows apart: nine items from row 6 in steps of 2 end in row 22,
            // just above the rule in row 23.
            const int row = c.first_row + c.row_step * static_cast<int>(i);
            const std::string item(c.items[i]);
            EXPECT_EQ(rig.text(row, c.col - 1, static_cast<int>(item.size()) + 2),
                      " " + item + " ");
            EXPECT_EQ(rig.attr(row, c.col), rig.role(Role::kNormal));
        }
        EXPECT_EQ(rig.text(23, 1, 80), std::string(80, '\xCD'));
        EXPECT_EQ(rig.text(25, 24, 36), "ENTER THE NUMBER OF YOUR SELECTION: ");
        EXPECT_EQ(rig.screen().cursor_row(), 25);
        // The answer's place, right after the prompt. The cursor must be back there after refused
        // keys too, and the digit chosen does not move it.
        EXPECT_EQ(rig.screen().cursor_col(), 60);
        EXPECT_TRUE(rig.screen().cursor_shown());
    }
}

TEST(NumberedMenu, ARefusedKeyClearsTheAnswerOnlyWhereTheMenuSaysSo) {
    // The menu's refusal setting and what must stand at the answer's place once a key has been
    // refused and an item chosen.
    struct Case {
        MenuRefusal refusal;
        std::string answer_after;
    };
    const Case cases[] = {
        {MenuRefusal::kBeep, std::string(19, '#')},
        {MenuRefusal::kCursorToAnswer, std::string(19, '#')},
        {MenuRefusal::kAnswerCleared, std::string(19, ' ')},
    };
    static constexpr std::string_view kItems[] = {"1. ONE", "2. TWO"};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.refusal));
        Rig rig;
        // x is refused and 1 chosen, so each case goes through exactly one refusal.
        rig.keys("x1");
        clear_screen(rig.app());
        // Left on the answer's place by what was drawn before.
        write_at(rig.app(), 25, 60, std::string(19, '#'));
        EXPECT_EQ(numbered_menu(rig.app(), {8, 2, 31, kItems, c.refusal}), 1);
        EXPECT_EQ(rig.terminal().beeps(), 1);
        EXPECT_EQ(rig.text(25, 60, 19), c.answer_after);
        EXPECT_EQ(rig.screen().cursor_row(), 25);
        EXPECT_EQ(rig.screen().cursor_col(), 60);
    }
}

TEST(InvalidEntryRetry, ShowsTheMessageAndTheRetryBarAndClearsBelowItForARetry) {
    // The key pressed, the row and role of the message, the first row to clear for a retry and the
    // character returned. The answer comes back in upper case whatever was typed.
    struct Case {
        std::string key;
        int row;
        Role role;
        int clear_from;
        char returned;
    };
    const Case cases[] = {
        {"r", 19, Role::kNormal, 18, 'R'},
        {"R", 17, Role::kEmphasis, 14, 'R'},
        {"s", 15, Role::kNormal, 15, 'S'},
        {"x", 19, Role::kNormal, 18, 'X'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " at row " + std::to_string(c.row));
        Rig rig;
        rig.keys(c.key);
        clear_screen(rig.app());
        // Filling starts one row above the part to be cleared, so that clearing too much shows as
        // well as clearing too little.
        for (int row = c.clear_from - 1; row <= 21; ++row)
            write_at(rig.app(), row, 1, std::string(80, 'T'));
        EXPECT_EQ(invalid_entry_retry(rig.app(), c.row, c.role, c.clear_from), c.returned);
        EXPECT_EQ(rig.terminal().beeps(), 1);
        EXPECT_EQ(rig.text(c.clear_from - 1, 1, 80), std::string(80, 'T'));
        // A retry wipes the message, the bar and the prompt together with the rows above them, so
        // nothing is left for the checks further down. With clear_from 14, rows 14 to 25 are blank
        // and row 13 keeps its letters.
        if (c.returned == 'R') {
            for (int row = c.clear_from; row <= 25; ++row)
                EXPECT_EQ(rig.text(row, 1, 80), std::string(80, ' ')) << row;
            continue;
        }
        EXPECT_EQ(rig.text(c.row, 30, 17), "NOT A VALID ENTRY");
        EXPECT_EQ(rig.attr(c.row, 30), rig.role(c.role));
        EXPECT_EQ(rig.text(22, 1, 80), std::string(80, '\xCD'));
        const std::string gap(15, ' ');
        // The same columns as Bar::kRetry: RETRY from 18, SUBMENU at 18 + 5 + 15 = 38 and MENU at
        // 38 + 7 + 15 = 60.
        EXPECT_EQ(rig.text(23, 18, 46), "RETRY" + gap + "SUBMENU" + gap + "MENU");
        EXPECT_EQ(rig.text(25, 29, 22), "ENTER YOUR SELECTION: ");
        // last_key keeps the key as typed: s is returned as 'S' but stored as "s".
        EXPECT_EQ(rig.app().last_key, c.key);
    }
}

TEST(StandardMessages, StandAtTheirPlaces) {
    struct Case {
        Message message;
        int row, col;
        std::string text;
    };
    const Case cases[] = {
        {Message::kNoStudents, 12, 26, "NO STUDENTS SHOWN FOR THIS CLASS"},
        {Message::kNoClassLoaded, 12, 23, "NO CLASSES HAVE BEEN LOADED INTO MEMORY"},
        {Message::kNoGrades, 13, 21, "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS"},
        {Message::kNoClasses, 12, 32, "NO CLASSES ON FILE"},
    };
    for (const Case& c : cases) {
        Rig rig;
        clear_screen(rig.app());
        standard_message(rig.app(), c.message);
        // One more column is read on each side, so a message that is longer than expected or out
        // of place by one fails.
        EXPECT_EQ(rig.text(c.row, c.col - 1, static_cast<int>(c.text.size()) + 2),
                  " " + c.text + " ");
        EXPECT_EQ(rig.screen().cursor_row(), c.row + 1);
        EXPECT_EQ(rig.screen().cursor_col(), 1);
    }
}

// A number that is not negative has a blank where the minus sign would stand, and the trailing
// blank is there in both cases. Large numbers are written out in full, with no exponent or
// separators.
TEST(NumberText, HasASignPositionAndOneTrailingBlank) {
    EXPECT_EQ(number_text(0), " 0 ");
    EXPECT_EQ(number_text(12), " 12 ");
    EXPECT_EQ(number_text(-1), "-1 ");
    EXPECT_EQ(number_text(16777216), " 16777216 ");
}

}  // namespace
}  // namespace scoreloom::ui
