// The floor of the start-up benchmark: a bare ncursesw program that draws a screen like the
// title screen (the same characters, colours and cursor, cell by cell, in one update) and waits
// for a key. It reads no file and keeps no state: what the program spends beyond it is its own.
#include <clocale>
#include <cwchar>

#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>
#include <unistd.h>

namespace {

constexpr int kRows = 25, kCols = 80;

// Colour pairs: 1 bright white on blue (normal), 2 blue on white (highlight), 3 red on white
// (the blinking title).
constexpr short kNormal = 1, kHighlight = 2, kTitle = 3;

wchar_t g_cells[kRows][kCols];
short g_pairs[kRows][kCols];
attr_t g_attrs[kRows][kCols];

void put(int row, int col, const wchar_t* text, short pair = kNormal, attr_t attrs = A_NORMAL) {
    for (int c = col; *text != L'\0' && c <= kCols; ++c, ++text) {
        g_cells[row - 1][c - 1] = *text;
        g_pairs[row - 1][c - 1] = pair;
        g_attrs[row - 1][c - 1] = attrs;
    }
}

void repeat(int row, int col, wchar_t ch, int n) {
    for (int c = col; c < col + n && c <= kCols; ++c)
        g_cells[row - 1][c - 1] = ch;
}

void box(int top, int bottom, int left, int right, const wchar_t* corners, wchar_t across,
         wchar_t down) {
    g_cells[top - 1][left - 1] = corners[0];
    g_cells[top - 1][right - 1] = corners[1];
    g_cells[bottom - 1][left - 1] = corners[2];
    g_cells[bottom - 1][right - 1] = corners[3];
    repeat(top, left + 1, across, right - left - 1);
    repeat(bottom, left + 1, across, right - left - 1);
    for (int row = top + 1; row < bottom; ++row) {
        g_cells[row - 1][left - 1] = down;
        g_cells[row - 1][right - 1] = down;
    }
}

void compose() {
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            g_cells[r][c] = L' ';
            g_pairs[r][c] = kNormal;
            g_attrs[r][c] = A_NORMAL;
        }
    }
    for (int row = 8; row <= 16; ++row)
        repeat(row, 21, L'\u2588', 41);
    put(7, 31, L"BRINDLECOTE");
    box(6, 18, 19, 63, L"\u2554\u2557\u255a\u255d", L'\u2550', L'\u2551');
    box(4, 20, 10, 72, L"\u250c\u2510\u2514\u2518", L'\u2500', L'\u2502');
    box(1, 22, 1, 80, L"\u2554\u2557\u255a\u255d", L'\u2550', L'\u2551');
    put(12, 37, L"SCORELOOM", kTitle, A_BLINK);
    put(19, 38, L"Ver. 2.1");
    put(25, 30, L"PRESS ANY KEY FOR MENU ", kHighlight);
}

}  // namespace

int main() {
    std::setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return 1;
    set_term(screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    start_color();
    init_pair(kNormal, COLOR_WHITE + 8, COLOR_BLUE);
    init_pair(kHighlight, COLOR_BLUE, COLOR_WHITE);
    init_pair(kTitle, COLOR_RED, COLOR_WHITE);

    compose();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const wchar_t text[2] = {g_cells[r][c], L'\0'};
            cchar_t cell;
            setcchar(&cell, text, g_attrs[r][c], g_pairs[r][c], nullptr);
            mvwadd_wch(stdscr, r, c, &cell);
        }
    }
    wmove(stdscr, kRows - 1, 52);
    wnoutrefresh(stdscr);
    doupdate();
    curs_set(1);

    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0) {
    }
    endwin();
    delscreen(screen);
    return 0;
}
