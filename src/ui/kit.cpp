// The screen kit: frame, rule, prompts, standard messages and option bars, exactly placed.
#include "ui/kit.hpp"

#include <cctype>
#include <span>

#include "platform/enum_table.hpp"
#include "ui/app.hpp"

namespace scoreloom::ui {

// Draws the parts of an 80 by 25 text screen through the app's console and reads the single keys
// that answer them. The console keeps its current colours and cursor between calls, so each part
// depends on what the one before it left. Highlighted text returns to the normal colours, and
// plain writes after it rely on that. Messages and option bars are table rows picked by enum
// value. Several prompts leave their key in app.last_key for the screen that called them.
void use(App& app, Role role) {
    app.console.set_attr(role_attr(role, app.monochrome));
}

void write_in(App& app, Role role, std::string_view item) {
    use(app, role);
    app.console.write(item);
    // Goes back to the normal role, not to the one in use before, so a caller drawing in another
    // role must set it again.
    use(app, Role::kNormal);
}

void write_at(App& app, int row, int col, std::string_view item) {
    app.console.write_at(row, col, item);
}

// The sign position keeps positive and negative numbers aligned: 42 gives " 42 " and -7 gives "-7
// ".
std::string number_text(long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : " ") + digits + " ";
}

// The blanks fill the whole row, so callers place the cursor again before they write.
void blank_row(App& app, int row) {
    app.console.locate(row, 1);
    app.console.write_repeated(' ', 80);
}

void clear_screen(App& app) {
    app.console.clear();
}
void hide_cursor(App& app) {
    app.console.show_cursor(false);
}
void show_cursor(App& app) {
    app.console.show_cursor(true);
}
void beep(App& app) {
    app.console.beep();
}

char read_key(App& app) {
    return app.console.wait_key().as_char();
}

int digit_value(char key) {
    // The key 0 and a key that is no digit both give 0, which suits menus whose items start at 1.
    return key >= '0' && key <= '9' ? key - '0' : 0;
}

char upper(char key) {
    // The cast matters where char is signed: toupper is undefined for negative values other than
    // EOF, and character codes above 127 would be negative.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
}

void frame(App& app, std::string_view title) {
    auto& con = app.console;
    if (title.size() > kLongestTitle) title = title.substr(0, kLongestTitle);
    const int length = static_cast<int>(title.size());
    // Half the title's length, a half going to the even neighbour.
    int half = length / 2;
    // Length 7 gives 3, which is odd and becomes 4, so the frame starts at column 34; length 5
    // gives 2, which stays, and the frame starts at column 36.
    if (length % 2 == 1 && half % 2 == 1) ++half;
    // The longest title, 74, has half 37 and starts at column 1, the leftmost there is.
    const int col = 38 - half;

    con.show_cursor(false);
    // Each row is placed on its own: a frame that reaches column 80 moves the cursor to the next
    // row by itself, and a line end after it would leave an empty row inside the frame.
    const int row = con.screen().cursor_row();
    // The 4 are the two blanks on each side of the title; the corners add 2 more, so 74 characters
    // make 80 columns.
    const std::string line(static_cast<std::size_t>(length + 4),
                           static_cast<char>(kDoubleHorizontal));
    con.locate(row, col);
    con.write("\xC9" + line + "\xBB");
    con.locate(row + 1, col);
    con.write("\xBA  " + std::string(title) + "  \xBA");
    con.locate(row + 2, col);
    con.write("\xC8" + line + "\xBC");
    con.locate(row + 3, 1);
}

void rule(App& app, int row) {
    app.console.locate(row, 1);
    app.console.write_repeated(kDoubleHorizontal, 80);
}

namespace {

// Leaves the cursor just after the text and the colours normal, so that the key or field that
// follows stands right there.
void highlight_prompt(App& app, int row, int col, std::string_view text, bool cursor_shown) {
    app.console.show_cursor(cursor_shown);
    app.console.locate(row, col);
    write_in(app, Role::kHighlight, text);
}

}  // namespace

void menu_pause_without_rule(App& app) {
    highlight_prompt(app, 25, 30, "PRESS ANY KEY FOR MENU ", true);
    read_key(app);
    // The key only ends the pause; emptying last_key keeps an earlier choice from being taken for
    // a new one.
    app.last_key.clear();
}

void menu_pause(App& app) {
    rule(app, 24);
    menu_pause_without_rule(app);
}

void menu_number_prompt(App& app) {
    rule(app, 23);
    highlight_prompt(app, 25, 24, "ENTER THE NUMBER OF YOUR SELECTION: ", true);
}

int numbered_menu(App& app, const NumberedMenu& menu) {
    // Where the cursor stands after the number prompt.
    constexpr int kAnswerRow = 25;
    // The prompt starts at column 24 and is 36 characters long, so the answer stands at 60.
    constexpr int kAnswerCol = 60;
    constexpr int kAnswerWidth = 19;
    int row = menu.first_row;
    for (const std::string_view item : menu.items) {
        write_at(app, row, menu.col, item);
        row += menu.row_step;
    }
    // Drawn after the items, because it leaves the cursor where the answer is expected.
    menu_number_prompt(app);
    const int count = static_cast<int>(menu.items.size());
    for (;;) {
        // One key is one digit, so only items 1 to 9 can be chosen; 0 and other keys give 0 and
        // are refused.
        const int number = digit_value(read_key(app));
        if (number >= 1 && number <= count) return number;
        beep(app);
        switch (menu.refusal) {
            case MenuRefusal::kBeep:
                break;
            case MenuRefusal::kCursorToAnswer:
                app.console.locate(kAnswerRow, kAnswerCol);
                break;
            case MenuRefusal::kAnswerCleared:
                app.console.locate(kAnswerRow, kAnswerCol);
                app.console.write_repeated(' ', kAnswerWidth);
                // Writing the blanks moved the cursor to the right, so it is put back a second
                // time.
                app.console.locate(kAnswerRow, kAnswerCol);
                break;
        }
    }
}

char selection_prompt(App& app) {
    highlight_prompt(app, 25, 29, "ENTER YOUR SELECTION: ", true);
    char key = read_key(app);
    // An extended key is stored as one character of value 0, so last_key is not empty after it.
    app.last_key.assign(1, key);
    return key;
}

void selection_prompt_before_number(App& app) {
    highlight_prompt(app, 25, 29, "ENTER YOUR SELECTION: ", false);
}

void student_number_prompt(App& app) {
    highlight_prompt(app, 25, 28, "ENTER NUMBER OF STUDENT: ", false);
}

void assignment_number_prompt(App& app) {
    highlight_prompt(app, 25, 26, "ENTER NUMBER OF ASSIGNMENT: ", false);
}

void subject_number_prompt(App& app) {
    highlight_prompt(app, 25, 28, "ENTER NUMBER OF SUBJECT: ", false);
}

namespace {

struct StandardMessage {
    Message message;
    int row, col;
    const char* text;
};

constexpr platform::EnumTable<Message, StandardMessage> kMessages{{
    {Message::kNoStudents, 12, 26, "NO STUDENTS SHOWN FOR THIS CLASS"},
    {Message::kNoClassLoaded, 12, 23, "NO CLASSES HAVE BEEN LOADED INTO MEMORY"},
    {Message::kNoGrades, 13, 21, "NO GRADES HAVE BEEN ENTERED FOR THIS CLASS"},
    {Message::kNoClasses, 12, 32, "NO CLASSES ON FILE"},
}};
// standard_message picks a row by position and does not look at its message field, so a row out of
// order would show the wrong text.
static_assert(platform::rows_match_enum(kMessages, &StandardMessage::message),
              "one row for each message, in the order of Message");

}  // namespace

void standard_message(App& app, Message message) {
    // kCount has no row and must not be passed.
    const StandardMessage& m = kMessages[static_cast<std::size_t>(message)];
    app.console.write_at(m.row, m.col, m.text);
    app.console.line_end();
}

char invalid_entry_retry(App& app, int row, Role role, int clear_from) {
    beep(app);
    app.console.locate(row, 30);
    write_in(app, role, "NOT A VALID ENTRY");
    option_bar(app, Bar::kRetry);
    // last_key keeps the key as typed while the result is in upper case: r stores "r" and returns
    // R. Keys that the bar does not offer are returned too, for the caller to judge.
    const char key = upper(selection_prompt(app));
    if (key == 'R') {
        // After other keys the screen stays as it is, since the caller leaves the field.
        for (int r = clear_from; r <= 25; ++r)
            blank_row(app, r);
    }
    return key;
}

char read_yes_no(App& app) {
    for (;;) {
        const char key = read_key(app);
        if (upper(key) == 'Y' || upper(key) == 'N') return key;
        beep(app);
    }
}

char abort_or_proceed(App& app, int row, int col) {
    app.console.locate(row, col);
    option_item(app, "ABORT");
    app.console.write_repeated(' ', 10);
    option_item(app, "PROCEED WITH DELETION");
    app.console.write_repeated(' ', 10);
    write_in(app, Role::kHighlight, "SELECTION: ");
    app.console.show_cursor(true);
    // The key is neither checked, folded to upper case nor stored in last_key; the caller does
    // what it needs.
    return read_key(app);
}

void option_item(App& app, std::string_view item) {
    // The item must have at least one character, as substr(1) throws std::out_of_range on an empty
    // view.
    write_in(app, Role::kHighlight, item.substr(0, 1));
    app.console.write(item.substr(1));
}

namespace {

// kShown still hides the cursor while the rule is drawn and shows it at the first item; kAsItWas
// leaves it alone throughout.
enum class Cursor { kHidden, kShown, kAsItWas };
enum class Tail { kLineEnd, kNothing, kSelection };

// An item of a bar and the blanks after it.
struct Piece {
    std::string_view item;
    // 0 writes none. A last item may have blanks too, which then stand before the selection
    // prompt.
    int blanks_after = 0;
};

// Where a bar stands: its rule row, the row and first column of its items, the items, what
// follows them, the cursor while they are drawn and whether the bar reads its key.
struct BarLayout {
    // Used only by the order check below the table.
    Bar bar;
    int rule_row;
    int items_row;
    int first_col;
    // Points into the constant arrays below, which last as long as the program.
    std::span<const Piece> pieces;
    Tail tail;
    Cursor cursor;
    bool reads_key;
};

constexpr Piece kRosterAndChange[]{{"ROSTER", 10}, {"CHANGE DATA", 10}, {"SUBMENU", 10}, {"MENU"}};
constexpr Piece kRetry[]{{"RETRY", 15}, {"SUBMENU", 15}, {"MENU"}};
constexpr Piece kExamineWithNext[]{
    {"EXAMINE GRADES", 6}, {"CHANGE DATA", 6}, {"NEXT SCREEN", 6}, {"SUBMENU", 8}, {"MENU"}};
constexpr Piece kChangeAndNext[]{{"CHANGE DATA", 6}, {"NEXT SCREEN", 6}, {"SUBMENU", 8}, {"MENU"}};
constexpr Piece kExamine[]{{"EXAMINE GRADES", 10}, {"CHANGE DATA", 10}, {"SUBMENU", 10}, {"MENU"}};
constexpr Piece kChange[]{{"CHANGE DATA", 12}, {"SUBMENU", 15}, {"MENU"}};
constexpr Piece kRetryOrMenu[]{{"RETRY", 15}, {"MENU", 20}};
// From column 8 the pieces take 28 + 10 + 4 + 14 columns, so "SELECTION: " begins at column 64.
constexpr Piece kProceed[]{{"PROCEED WITH ENTRY OF GRADES", 10}, {"MENU", 14}};
constexpr Piece kNextScreen[]{{"NEXT SCREEN", 7}, {"SUBMENU", 7}, {"MENU", 13}};
constexpr Piece kShortSubmenu[]{{"SUBMENU", 7}, {"MENU", 13}};
constexpr Piece kRosterOrMenu[]{{"ROSTER", 13}, {"MENU", 14}};
constexpr Piece kSubmenu[]{{"SUBMENU", 13}, {"MENU", 15}};

using enum Tail;
using enum Cursor;
// Bars without a selection tail have their items on row 23, which leaves row 25 free for a prompt
// such as selection_prompt. kProceed shows the selection text but leaves reading the key to its
// caller.
constexpr platform::EnumTable<Bar, BarLayout> kBars{{
    {Bar::kRosterAndChange, 22, 23, 10, kRosterAndChange, kLineEnd, kHidden, false},
    {Bar::kRetry, 22, 23, 18, kRetry, kLineEnd, kHidden, false},
    {Bar::kExamineWithNext, 22, 23, 3, kExamineWithNext, kNothing, kAsItWas, false},
    {Bar::kChangeAndNext, 22, 23, 15, kChangeAndNext, kNothing, kAsItWas, false},
    {Bar::kExamine, 22, 23, 7, kExamine, kNothing, kAsItWas, false},
    {Bar::kChange, 22, 23, 15, kChange, kLineEnd, kShown, false},
    {Bar::kRetryOrMenu, 22, 23, 15, kRetryOrMenu, kSelection, kShown, true},
    {Bar::kProceed, 24, 25, 8, kProceed, kSelection, kShown, false},
    {Bar::kNextScreen, 24, 25, 14, kNextScreen, kSelection, kShown, true},
    {Bar::kShortSubmenu, 24, 25, 23, kShortSubmenu, kSelection, kShown, true},
    {Bar::kRosterOrMenu, 23, 25, 21, kRosterOrMenu, kSelection, kShown, true},
    {Bar::kSubmenu, 23, 25, 20, kSubmenu, kSelection, kShown, true},
}};
// option_bar indexes by position as well, so a misplaced row would draw another bar.
static_assert(platform::rows_match_enum(kBars, &BarLayout::bar),
              "one row for each bar, in the order of Bar");

}  // namespace

char option_bar(App& app, Bar bar) {
    const BarLayout& b = kBars[static_cast<std::size_t>(bar)];
    auto& con = app.console;
    // The rule is drawn in the current colours before any item resets them; this bar sets them to
    // normal first, the others take what the caller left.
    if (bar == Bar::kRosterOrMenu) use(app, Role::kNormal);
    if (b.cursor != Cursor::kAsItWas) con.show_cursor(false);
    rule(app, b.rule_row);
    con.locate(b.items_row, b.first_col);
    // Shown only once it stands at the first item, so it is not seen moving along the rule.
    if (b.cursor == Cursor::kShown) con.show_cursor(true);
    for (const Piece& p : b.pieces) {
        option_item(app, p.item);
        if (p.blanks_after > 0) con.write_repeated(' ', p.blanks_after);
    }
    switch (b.tail) {
        case Tail::kLineEnd:
            con.line_end();
            break;
        case Tail::kNothing:
            break;
        case Tail::kSelection:
            write_in(app, Role::kHighlight, "SELECTION: ");
            break;
    }
    // last_key is untouched here. A bar that does read may also return 0, for an extended key.
    if (!b.reads_key) return 0;
    char key = read_key(app);
    app.last_key.assign(1, key);
    return key;
}

void revision_accepted_bar(App& app, std::string_view word) {
    auto& con = app.console;
    con.locate(20, 30);
    write_in(app, Role::kAlert, "REVISION HAS BEEN ACCEPTED");
    rule(app, 22);
    con.locate(23, 17);
    // The joined string is a temporary that lives until the call ends, long enough for the view
    // passed. Its last blank and the 8 after it put 9 columns before SUBMENU.
    option_item(app, "EXAMINE " + std::string(word) + " ");
    con.write_repeated(' ', 8);
    option_item(app, "SUBMENU");
    con.write_repeated(' ', 12);
    option_item(app, "MENU");
    con.line_end();
}

}  // namespace scoreloom::ui
