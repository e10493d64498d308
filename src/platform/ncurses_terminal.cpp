// The ncursesw terminal: drawing the screen model, reading keys, the break, resizing, restoring.
#include "platform/ncurses_terminal.hpp"

#include <langinfo.h>
#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"

// Curses last, and without its function-like macros (clear(), erase(), move() ...), which would
// otherwise rewrite member calls of the same names.
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace scoreloom::platform {
namespace {

constexpr int kEscDelayMs = 25;
// Reads that find input announced but deliver nothing, in a row, before the terminal is taken
// to have gone away.
constexpr int kFailedReadLimit = 8;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stop_signal = 0;
volatile std::sig_atomic_t g_winch = 0;

std::atomic<bool> g_active{false};
SCREEN* g_screen = nullptr;
struct sigaction g_previous[4];   // SIGINT, SIGTERM, SIGHUP, SIGWINCH before the terminal started
struct sigaction g_curses_winch;  // the resize handler curses installed, called from ours

void on_stop_signal(int) {
    g_stop_signal = 1;
}

void on_winch(int sig, siginfo_t* info, void* context) {
    g_winch = 1;
    if (g_curses_winch.sa_flags & SA_SIGINFO) {
        if (g_curses_winch.sa_sigaction != nullptr) g_curses_winch.sa_sigaction(sig, info, context);
    } else if (g_curses_winch.sa_handler != SIG_DFL && g_curses_winch.sa_handler != SIG_IGN) {
        g_curses_winch.sa_handler(sig);
    }
}

int signal_slot(int sig) {
    switch (sig) {
        case SIGINT:
            return 0;
        case SIGTERM:
            return 1;
        case SIGHUP:
            return 2;
        default:
            return 3;
    }
}

void save_signal_actions() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) {
        sigaction(sig, nullptr, &g_previous[signal_slot(sig)]);
    }
}

// Installed after curses started, replacing the handlers curses put in for SIGINT and SIGTERM
// (they end the program on the spot). No SA_RESTART: a signal must end a wait for input.
void install_signal_handlers() {
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;
    for (int sig : kStopSignals)
        sigaction(sig, &stop, nullptr);

    sigaction(SIGWINCH, nullptr, &g_curses_winch);
    struct sigaction winch {};
    winch.sa_sigaction = on_winch;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_SIGINFO;
    sigaction(SIGWINCH, &winch, nullptr);
}

void restore_signal_actions() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) {
        sigaction(sig, &g_previous[signal_slot(sig)], nullptr);
    }
}

// Escape sequences that terminals send for the keys the program uses, bound where the terminal
// description does not have them. Under TERM=xterm-256color inside tmux, for one, Home and End
// arrive as ESC [ 1 ~ and ESC [ 4 ~, which the description does not list.
void define_fallback_keys() {
    struct Binding {
        const char* sequence;
        int key;
    };
    static const Binding kBindings[] = {
        {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},   {"\033[H", KEY_HOME},
        {"\033OH", KEY_HOME},    {"\033[4~", KEY_END},    {"\033[8~", KEY_END},
        {"\033[F", KEY_END},     {"\033OF", KEY_END},     {"\033[2~", KEY_IC},
        {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
        {"\033[A", KEY_UP},      {"\033OA", KEY_UP},      {"\033[B", KEY_DOWN},
        {"\033OB", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033OC", KEY_RIGHT},
        {"\033[D", KEY_LEFT},    {"\033OD", KEY_LEFT},    {"\033OP", KEY_F(1)},
        {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
        {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},
        {"\033[14~", KEY_F(4)},  {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},
        {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},   {"\033[[E", KEY_F(5)},
        {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},
        {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},  {"\033[21~", KEY_F(10)},
        {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)}, {"\033OM", KEY_ENTER},
    };
    for (const Binding& b : kBindings) {
        if (key_defined(b.sequence) == 0) define_key(b.sequence, b.key);
    }
}

// PC colour numbers (IBM order: blue is 1, red is 4) as curses colours (ANSI order).
short curses_colour(int pc) {
    static const short kColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return kColours[pc & 7];
}

// Colour pairs: one for each foreground and background. When the terminal has a pair to spare
// they are 1 onwards and pair 0 is never drawn with; otherwise light grey on black, the most
// common cell, takes pair 0 (set up with assume_default_colors) and black on black its number.
constexpr int kPlainIndex = 7 * 8 + 0;

short pair_for(int fg, int bg, bool pair_zero_is_default) {
    const int index = fg * 8 + bg;
    if (!pair_zero_is_default) return static_cast<short>(index + 1);
    if (index == kPlainIndex) return 0;
    if (index == 0) return static_cast<short>(kPlainIndex);
    return static_cast<short>(index);
}

void init_colour_pairs(NcursesTerminal::Colours colours, bool pair_zero_is_default) {
    const int foregrounds = colours == NcursesTerminal::Colours::kSixteen ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            const short pair = pair_for(fg, bg, pair_zero_is_default);
            if (pair == 0) continue;
            const short fore = static_cast<short>(curses_colour(fg) + (fg >= 8 ? 8 : 0));
            init_pair(pair, fore, curses_colour(bg));
        }
    }
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::string_view(codeset) == "UTF-8";
}

// Breaks a text into lines of at most width characters at spaces (cutting words longer than a
// line).
std::vector<std::string> wrap_words(std::string_view text, int width) {
    std::vector<std::string> lines;
    const std::size_t w = static_cast<std::size_t>(width < 1 ? 1 : width);
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        while (word.size() > w) {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.emplace_back(word.substr(0, w));
            word.remove_prefix(w);
        }
        if (!line.empty() && line.size() + 1 + word.size() > w) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// What one read from curses gave.
struct Input {
    enum Kind { kNothing, kChar, kKey, kFailed } kind = kNothing;
    wint_t value = 0;
};

Input read_input(int timeout_ms) {
    wtimeout(stdscr, timeout_ms);
    wint_t value = 0;
    errno = 0;
    const int rc = wget_wch(stdscr, &value);
    if (rc == OK) return {Input::kChar, value};
    if (rc == KEY_CODE_YES) return {Input::kKey, value};
    return {errno == EIO ? Input::kFailed : Input::kNothing, 0};
}

void push_back(const Input& in) {
    if (in.kind == Input::kChar) unget_wch(static_cast<wchar_t>(in.value));
    if (in.kind == Input::kKey) ungetch(static_cast<int>(in.value));
}

std::optional<Key> key_for_curses_key(wint_t key) {
    switch (key) {
        case KEY_ENTER:
            return Key::character(kEnter);
        case KEY_BACKSPACE:
            return Key::character(kBackspace);
        case KEY_LEFT:
            return Key::extended(scan::kLeft);
        case KEY_RIGHT:
            return Key::extended(scan::kRight);
        case KEY_UP:
            return Key::extended(scan::kUp);
        case KEY_DOWN:
            return Key::extended(scan::kDown);
        case KEY_HOME:
        case KEY_A1:
        case KEY_FIND:
            return Key::extended(scan::kHome);
        case KEY_END:
        case KEY_C1:
        case KEY_SELECT:
            return Key::extended(scan::kEnd);
        case KEY_PPAGE:
        case KEY_A3:
            return Key::extended(scan::kPgUp);
        case KEY_NPAGE:
        case KEY_C3:
            return Key::extended(scan::kPgDn);
        case KEY_IC:
            return Key::extended(scan::kIns);
        case KEY_DC:
            return Key::extended(scan::kDel);
        case KEY_F(11):
            return Key::extended(scan::kF11);
        case KEY_F(12):
            return Key::extended(scan::kF12);
        default:
            break;
    }
    if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
        return Key::extended(static_cast<std::uint8_t>(scan::kF1 + (key - KEY_F(1))));
    }
    return std::nullopt;
}

}  // namespace

void restore_terminal() {
    if (!g_active.exchange(false)) return;
    curs_set(1);
    endwin();
    restore_signal_actions();
}

TerminalStart start_ncurses_terminal(const Settings& settings) {
    TerminalStart start;
    if (g_active.load()) {
        start.error = "scoreloom: the terminal is already in use";
        return start;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        start.error = "scoreloom: standard input and output must be a terminal";
        return start;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        start.error = "scoreloom: TERM is not set, so the kind of terminal is not known";
        return start;
    }
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = locale_is_utf8();

    save_signal_actions();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        start.error = std::string("scoreloom: the terminal type TERM=") + term +
                      " is not known on this system";
        return start;
    }
    set_term(screen);
    const char* cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(screen);
        restore_signal_actions();
        start.error =
            std::string("scoreloom: the terminal type TERM=") + term + " cannot place the cursor";
        return start;
    }
    g_screen = screen;
    g_stop_signal = 0;
    g_winch = 0;
    g_active.store(true);

    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(kEscDelayMs);
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    define_fallback_keys();
    install_signal_handlers();

    const bool has_colours = has_colors();
    const bool mono = decide_monochrome(settings, has_colours);
    NcursesTerminal::Colours colours = NcursesTerminal::Colours::kNone;
    bool pair_zero_is_default = false;
    if (!mono && has_colours && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS >= 129) {
            colours = NcursesTerminal::Colours::kSixteen;
        } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
            colours = NcursesTerminal::Colours::kEight;
            pair_zero_is_default = COLOR_PAIRS < 65;
        }
        if (colours != NcursesTerminal::Colours::kNone) {
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
            init_colour_pairs(colours, pair_zero_is_default);
        }
    }
    start.terminal.reset(new NcursesTerminal(utf8, mono, colours, pair_zero_is_default));
    return start;
}

NcursesTerminal::NcursesTerminal(bool utf8, bool monochrome, Colours colours,
                                 bool pair_zero_is_default)
    : utf8_(utf8),
      monochrome_(monochrome),
      colours_(colours),
      pair_zero_is_default_(pair_zero_is_default) {
    too_small_ = getmaxy(stdscr) < Screen::kRows || getmaxx(stdscr) < Screen::kCols;
    werase(stdscr);
}

NcursesTerminal::~NcursesTerminal() {
    restore_terminal();
    if (g_screen != nullptr) {
        delscreen(g_screen);
        g_screen = nullptr;
    }
}

void NcursesTerminal::present(const Screen& screen) {
    if (have_screen_ && &screen == shown_source_ && screen.version() == shown_version_) return;
    shown_ = screen;
    shown_source_ = &screen;
    shown_version_ = screen.version();
    have_screen_ = true;
    draw();
}

void NcursesTerminal::put_cell(int row, int col, const Cell& cell) {
    const Attr a = cell.attr;
    attr_t attrs = a.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colours_ == Colours::kNone || monochrome_) {
        // As a monochrome adapter shows the attribute byte: background 7 reversed, foreground 1
        // on black underlined, the bright foregrounds in high intensity. No colour at all.
        if (a.bg == 7) attrs |= A_REVERSE;
        if ((a.fg & 7) == 1 && a.bg == 0) attrs |= A_UNDERLINE;
        if (a.fg >= 8) attrs |= A_BOLD;
    } else {
        const int fg = colours_ == Colours::kSixteen ? (a.fg & 15) : (a.fg & 7);
        if (colours_ == Colours::kEight && a.fg >= 8) attrs |= A_BOLD;
        pair = pair_for(fg, a.bg & 7, pair_zero_is_default_);
    }
    wchar_t text[2] = {0, 0};
    text[0] = utf8_ ? static_cast<wchar_t>(cp437::to_unicode(cell.ch))
                    : static_cast<wchar_t>(cp437::to_ascii(cell.ch));
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    // The bottom right cell is drawn although curses reports an error for it (the cursor cannot
    // move past it).
    mvwadd_wch(stdscr, row, col, &cc);
}

void NcursesTerminal::show_cursor(bool shown) {
    const int state = shown ? 1 : 0;
    if (state == cursor_state_) return;
    curs_set(state);
    cursor_state_ = state;
}

void NcursesTerminal::draw() {
    if (too_small_) {
        draw_size_notice();
        return;
    }
    if (!have_screen_) return;
    for (int r = 1; r <= Screen::kRows; ++r) {
        for (int c = 1; c <= Screen::kCols; ++c) {
            put_cell(r - 1, c - 1, shown_.cell(r, c));
        }
    }
    const int row = std::max(1, std::min(shown_.cursor_row(), Screen::kRows));
    const int col = std::max(1, std::min(shown_.cursor_col(), Screen::kCols));
    wmove(stdscr, row - 1, col - 1);
    wnoutrefresh(stdscr);
    // A cursor that goes is hidden before the update and one that comes is shown after it, so it
    // never shows up at a place it is leaving.
    if (!shown_.cursor_shown()) show_cursor(false);
    doupdate();
    if (shown_.cursor_shown()) show_cursor(true);
}

void NcursesTerminal::draw_size_notice() {
    const int rows = getmaxy(stdscr);
    const int cols = getmaxx(stdscr);
    const std::string text = "SCORELOOM needs a terminal of 80 columns by 25 rows; this one is " +
                             std::to_string(cols) + "x" + std::to_string(rows) +
                             ". Please enlarge it.";
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    const std::vector<std::string> lines = wrap_words(text, cols);
    for (int i = 0; i < static_cast<int>(lines.size()) && i < rows; ++i) {
        mvwaddnstr(stdscr, i, 0, lines[static_cast<std::size_t>(i)].c_str(), cols);
    }
    wmove(stdscr, 0, 0);
    show_cursor(false);
    wnoutrefresh(stdscr);
    doupdate();
}

void NcursesTerminal::on_resize() {
    const bool was_small = too_small_;
    too_small_ = getmaxy(stdscr) < Screen::kRows || getmaxx(stdscr) < Screen::kCols;
    werase(stdscr);
    clearok(curscr, TRUE);
    if (was_small && !too_small_) cursor_state_ = -1;
    if (too_small_ || have_screen_) {
        draw();
    } else {
        wnoutrefresh(stdscr);
        doupdate();
    }
}

Key NcursesTerminal::raise_break() {
    break_ = true;
    flushinp();
    return Key::brk();
}

bool NcursesTerminal::break_pending() {
    if (!break_ && g_stop_signal) raise_break();
    return break_;
}

void NcursesTerminal::beep() {
    ::beep();
}

// The rest of an escape sequence curses did not recognise, so it never types characters into
// a field: ESC [ parameters final, ESC O letter, or ESC with one character (Alt and a key). A
// control character or a key met on the way is no part of it and is read again afterwards.
void NcursesTerminal::drop_control_sequence() {
    const Input first = read_input(kEscDelayMs);
    if (first.kind != Input::kChar) {
        push_back(first);
        return;
    }
    if (first.value < 0x20 || first.value == 0x7F) {
        push_back(first);
        return;
    }
    if (first.value == 'O') {
        const Input last = read_input(kEscDelayMs);
        if (last.kind == Input::kKey || (last.kind == Input::kChar && last.value < 0x20)) {
            push_back(last);
        }
        return;
    }
    if (first.value != '[') return;
    for (int taken = 0; taken < 32; ++taken) {
        const Input in = read_input(kEscDelayMs);
        if (in.kind == Input::kNothing || in.kind == Input::kFailed) return;
        if (in.kind == Input::kKey || in.value < 0x20 || in.value > 0x7E) {
            push_back(in);
            return;
        }
        // The console's function keys: ESC [ [ letter.
        if (taken == 0 && in.value == '[') {
            const Input last = read_input(kEscDelayMs);
            if (last.kind == Input::kKey || (last.kind == Input::kChar && last.value < 0x20)) {
                push_back(last);
            }
            return;
        }
        if (in.value >= 0x40) return;  // the final character
    }
}

bool NcursesTerminal::escape_stands_alone() {
    // Curses has already waited the escape delay for a known sequence; whatever follows at once
    // belongs to one it did not know.
    const Input next = read_input(0);
    if (next.kind == Input::kNothing || next.kind == Input::kFailed) return true;
    push_back(next);
    drop_control_sequence();
    return false;
}

std::optional<Key> NcursesTerminal::key_for_char(char32_t ch) {
    switch (ch) {
        case 3:
            return raise_break();
        case 10:
        case 13:
            return Key::character(kEnter);
        case 8:
        case 127:
            return Key::character(kBackspace);
        case 27:
            if (escape_stands_alone()) return Key::character(kEsc);
            return std::nullopt;
        case 0:
            return std::nullopt;
        default:
            break;
    }
    if (ch < 0x20) return Key::character(static_cast<std::uint8_t>(ch));
    if (std::optional<std::uint8_t> code = cp437::from_unicode(ch)) return Key::character(*code);
    return std::nullopt;
}

std::optional<Key> NcursesTerminal::next_key() {
    took_input_ = false;
    for (;;) {
        if (break_pending()) return Key::brk();
        g_winch = 0;
        const Input in = read_input(0);
        if (in.kind == Input::kNothing) return std::nullopt;
        if (in.kind == Input::kFailed) {
            if (++reads_failed_ >= kFailedReadLimit) return raise_break();
            return std::nullopt;
        }
        took_input_ = true;
        reads_failed_ = 0;
        std::optional<Key> key;
        if (in.kind == Input::kKey) {
            if (in.value == static_cast<wint_t>(KEY_RESIZE)) {
                on_resize();
                continue;
            }
            key = key_for_curses_key(in.value);
        } else {
            key = key_for_char(static_cast<char32_t>(in.value));
        }
        if (!key) continue;
        // While the terminal is too small only the break counts.
        if (too_small_ && !key->is_break) continue;
        return key;
    }
}

std::optional<Key> NcursesTerminal::poll_key() {
    return next_key();
}

Key NcursesTerminal::wait_key() {
    const int fd = STDIN_FILENO;
    for (;;) {
        if (std::optional<Key> key = next_key()) return *key;
        // Nothing waiting: sleep until input arrives or a signal comes. The signals are held back
        // between the last look at their flags and the wait, which lets them in again at once, so
        // none is missed.
        sigset_t held, before;
        sigemptyset(&held);
        for (int sig : kStopSignals)
            sigaddset(&held, sig);
        sigaddset(&held, SIGWINCH);
        sigprocmask(SIG_BLOCK, &held, &before);
        int rc = 0;
        int wait_errno = 0;
        if (!g_stop_signal && !g_winch) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            rc = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &before);
            wait_errno = errno;
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (rc < 0 && wait_errno != EINTR) return raise_break();
        if (rc > 0) {
            // Announced input that curses could not read (a terminal that has gone away reads
            // as ready for ever): after a few of those, the terminal is taken to be gone.
            const std::optional<Key> key = next_key();
            if (key) return *key;
            if (!took_input_ && ++reads_failed_ >= kFailedReadLimit) return raise_break();
        }
    }
}

}  // namespace scoreloom::platform
