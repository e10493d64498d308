// The screen kit every screen is built from: colours, frame, rule, prompts, messages, option bars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/palette.hpp"

namespace scoreloom::ui {

struct App;

inline constexpr std::uint8_t kBlock = 219;
inline constexpr std::uint8_t kDoubleHorizontal = 205;
inline constexpr std::uint8_t kDoubleVertical = 186;
inline constexpr std::uint8_t kSingleHorizontal = 196;

// Switches the current colours to a role's.
void use(App& app, Role role);
// Writes an item in a role's colours and goes back to the normal colours.
void write_in(App& app, Role role, std::string_view item);
void write_at(App& app, int row, int col, std::string_view item);

// A whole number as text: a sign position (blank or "-"), the digits, one blank.
std::string number_text(long value);

// 80 blanks from column 1 of the row, in the current colours.
void blank_row(App& app, int row);
// Clears the screen in the current colours.
void clear_screen(App& app);
void hide_cursor(App& app);
void show_cursor(App& app);
void beep(App& app);

// Waits for one key without echo; extended keys give the character 0.
char read_key(App& app);
// A key's value as a decimal digit, 0 for anything that is not one.
int digit_value(char key);
// The letter of a choice in upper case.
char upper(char key);

// The longest title a frame shows whole: the frame is then 80 columns wide.
inline constexpr std::size_t kLongestTitle = 74;
// The frame that heads a screen, on the cursor's row and the two below it; the cursor ends at
// column 1 of the row after. Titles longer than kLongestTitle are cut to it.
void frame(App& app, std::string_view title);
// 80 double lines on a row.
void rule(App& app, int row);

// Rule on row 24, "PRESS ANY KEY FOR MENU " and one key; the last key is emptied.
void menu_pause(App& app);
void menu_pause_without_rule(App& app);
// Rule on row 23 and "ENTER THE NUMBER OF YOUR SELECTION: "; the caller reads the key.
void menu_number_prompt(App& app);
// What a numbered menu does at a key that names none of its items, after the beep.
enum class MenuRefusal {
    kBeep,            // nothing more
    kCursorToAnswer,  // the cursor goes back to its place after the number prompt
    kAnswerCleared,   // the 19 columns after the number prompt are blanked, the cursor back there
};

// A numbered menu: its items ("1.  SELECT CLASS", ...) from a row down, a step of rows apart, at
// one column; choosing an item is typing its number.
struct NumberedMenu {
    int first_row;
    int row_step;
    int col;
    std::span<const std::string_view> items;
    MenuRefusal refusal;
};
// Draws the items and the number prompt (menu_number_prompt), then reads keys until a digit
// names an item, beeping at every other key; returns that item's number, 1 to the item count.
int numbered_menu(App& app, const NumberedMenu& menu);

// "ENTER YOUR SELECTION: ", one key, stored as the last key and returned.
char selection_prompt(App& app);
// The same text with the cursor hidden; a field follows.
void selection_prompt_before_number(App& app);
void student_number_prompt(App& app);
void assignment_number_prompt(App& app);
void subject_number_prompt(App& app);

enum class Message { kNoStudents, kNoClassLoaded, kNoGrades, kNoClasses, kCount };
// A standard message at its place, followed by a line end.
void standard_message(App& app, Message message);

enum class Bar {
    kRosterAndChange,
    kRetry,
    kExamineWithNext,
    kChangeAndNext,
    kExamine,
    kChange,
    kRetryOrMenu,
    kProceed,
    kNextScreen,
    kShortSubmenu,
    kRosterOrMenu,
    kSubmenu,
    kCount,  // the number of bars; no bar
};
// Draws an option bar. Bars that end in "SELECTION: " and read a key return it (it is also the
// last key); the others return 0 and the using screen reads the key.
char option_bar(App& app, Bar bar);
// "REVISION HAS BEEN ACCEPTED" and the bar E XAMINE word, S UBMENU, M ENU.
void revision_accepted_bar(App& app, std::string_view word);

// The answer to a text field left empty: a beep, "NOT A VALID ENTRY" from column 30 of a row in a
// role's colours, the R ETRY, S UBMENU, M ENU bar and the selection prompt; returns the key read,
// in upper case. For R the rows from clear_from to 25 are blanked first, for the field to be
// asked for again.
char invalid_entry_retry(App& app, int row, Role role, int clear_from);

// Reads keys until one of Y, y, N, n, beeping at every other key; returns the key as typed.
char read_yes_no(App& app);

// The deletion bar at a row and column: A BORT, 10 blanks, P ROCEED WITH DELETION, 10 blanks,
// "SELECTION: ", the cursor shown after it; reads one key and returns it.
char abort_or_proceed(App& app, int row, int col);

// Draws an option item: its first letter in highlight colours, the rest in normal colours.
void option_item(App& app, std::string_view item);

}  // namespace scoreloom::ui
