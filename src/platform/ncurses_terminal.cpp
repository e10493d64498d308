// The ncursesw terminal: drawing the screen model, reading keys, the break, resizing, restoring
// (the signals behind the break, a resize and a continue are in terminal_signals.cpp).
#include "platform/ncurses_terminal.hpp"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/key_decoder.hpp"
#include "platform/terminal_signals.hpp"

// Curses last, and without its function-like macros (clear(), erase(), move() ...), which would
// otherwise rewrite member calls of the same names.
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace scoreloom::platform {
namespace {

namespace signals = terminal_signals;

// How often a poll for a key reads the terminal at most.
constexpr std::chrono::microseconds kPollReadEvery{1000};
SCREEN* g_screen = nullptr;

// The bytes that undo what the program set on the terminal, for a fatal signal's handler to
// write: CAN first, which ends any sequence the program was in the middle of writing, then
// attributes off, keypad back to normal, the cursor shown and the normal screen back.
std::string restore_bytes() {
    std::string bytes = "\x18";
    for (const char* capability : {"sgr0", "rmkx", "cnorm", "rmcup"}) {
        const char* sequence = tigetstr(capability);
        if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
        const std::string_view more(sequence);
        if (bytes.size() + more.size() <= signals::kRestoreBytesMax) bytes += more;
    }
    return bytes;
}

// Keypad transmit mode: the keys send what the terminal description lists. The program reads
// and decodes the input itself and curses never looks at it, so the mode is set without
// keypad(), which would make curses' own table of every key's sequence first; endwin (and a
// stop) sends the keypad's normal mode back all the same.
void keypad_transmit() {
    const char* sequence = tigetstr("smkx");
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return;
    putp(sequence);
    std::fflush(stdout);
}

// The terminal description's own sequences for the keys the program knows, for the decoder to
// look up before the terminal grammar.
std::vector<KeyDecoder::Binding> terminal_bindings() {
    struct Capability {
        const char* name;
        Key key;
    };
    static const Capability kCapabilities[] = {
        {"kcuu1", Key::extended(scan::kUp)},    {"kcud1", Key::extended(scan::kDown)},
        {"kcub1", Key::extended(scan::kLeft)},  {"kcuf1", Key::extended(scan::kRight)},
        {"khome", Key::extended(scan::kHome)},  {"kend", Key::extended(scan::kEnd)},
        {"kpp", Key::extended(scan::kPgUp)},    {"knp", Key::extended(scan::kPgDn)},
        {"kich1", Key::extended(scan::kIns)},   {"kdch1", Key::extended(scan::kDel)},
        {"kf11", Key::extended(scan::kF11)},    {"kf12", Key::extended(scan::kF12)},
        {"kent", Key::character(kEnter)},       {"kf1", Key::extended(scan::kF1)},
        {"kf2", Key::extended(scan::kF1 + 1)},  {"kf3", Key::extended(scan::kF1 + 2)},
        {"kf4", Key::extended(scan::kF1 + 3)},  {"kf5", Key::extended(scan::kF1 + 4)},
        {"kf6", Key::extended(scan::kF1 + 5)},  {"kf7", Key::extended(scan::kF1 + 6)},
        {"kf8", Key::extended(scan::kF1 + 7)},  {"kf9", Key::extended(scan::kF1 + 8)},
        {"kf10", Key::extended(scan::kF1 + 9)},
    };
    std::vector<KeyDecoder::Binding> bindings;
    for (const Capability& c : kCapabilities) {
        const char* sequence = tigetstr(c.name);
        if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
        bindings.push_back({sequence, c.key});
    }
    return bindings;
}

// What each byte 128-255 is in an eight-bit locale.
std::array<char32_t, 128> locale_high_bytes() {
    std::array<char32_t, 128> high{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        const wint_t wide = std::btowc(b);
        if (wide != WEOF) high[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(wide);
    }
    return high;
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

void init_colour_pair(short pair, int fg, int bg) {
    const short fore = static_cast<short>(curses_colour(fg) + (fg >= 8 ? 8 : 0));
    init_pair(pair, fore, curses_colour(bg));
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

}  // namespace

void restore_terminal() {
    if (!signals::take_active()) return;
    curs_set(1);
    endwin();
    signals::restore_actions();
}

TerminalStart start_ncurses_terminal(const Settings& settings) {
    TerminalStart start;
    if (signals::active()) {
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

    signals::save_actions();
    signals::keep_shell_settings();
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
        signals::restore_actions();
        start.error =
            std::string("scoreloom: the terminal type TERM=") + term + " cannot place the cursor";
        return start;
    }
    g_screen = screen;
    signals::clear_flags();
    signals::set_restore_bytes(restore_bytes());
    signals::set_active();
    signals::install_handlers();

    raw();
    noecho();
    nonl();
    keypad_transmit();
    typeahead(-1);
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);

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
            // The pairs themselves are made as the cells first need them (put_cell).
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        }
    }
    KeyDecoder decoder(utf8, utf8 ? std::array<char32_t, 128>{} : locale_high_bytes(),
                       terminal_bindings(), escape_delay_from(std::getenv("ESCDELAY")));
    start.terminal.reset(
        new NcursesTerminal(std::move(decoder), utf8, mono, colours, pair_zero_is_default));
    return start;
}

NcursesTerminal::NcursesTerminal(KeyDecoder decoder, bool utf8, bool monochrome, Colours colours,
                                 bool pair_zero_is_default)
    : decoder_(std::move(decoder)),
      utf8_(utf8),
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
        // A screen uses a few of the pairs: each is made when it is first drawn with, which
        // spares the start the making of all 128.
        if (pair != 0 && !pair_made_[static_cast<std::size_t>(pair)]) {
            init_colour_pair(pair, fg, a.bg & 7);
            pair_made_[static_cast<std::size_t>(pair)] = true;
        }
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
    // Only the cells that differ from what was drawn last are handed to curses (all of them when
    // the window was emptied, after a resize or a continue).
    for (int r = 1; r <= Screen::kRows; ++r) {
        for (int c = 1; c <= Screen::kCols; ++c) {
            const Cell& cell = shown_.cell(r, c);
            if (!drawn_valid_ || cell != drawn_.cell(r, c)) put_cell(r - 1, c - 1, cell);
        }
    }
    drawn_ = shown_;
    drawn_valid_ = true;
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
                             ". Please enlarge it. Ctrl+C ends the program without saving.";
    werase(stdscr);
    drawn_valid_ = false;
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
    drawn_valid_ = false;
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
    tcflush(STDIN_FILENO, TCIFLUSH);
    decoder_.clear();
    return Key::brk();
}

bool NcursesTerminal::break_pending() {
    if (!break_ && signals::break_signalled()) raise_break();
    return break_;
}

void NcursesTerminal::beep() {
    ::beep();
}

NcursesTerminal::Read NcursesTerminal::read_input(int timeout_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, timeout_ms);
    if (ready <= 0) return Read::kNothing;  // nothing in time, or a signal came
    if (input.revents & POLLNVAL) return Read::kGone;
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
        return Read::kBytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Read::kNothing;
    }
    // The end of the input, or EIO: the terminal has gone away.
    return Read::kGone;
}

void NcursesTerminal::take_continue() {
    signals::take_continue();
    // The stop left the keypad's normal mode; the terminal may also have another size now.
    keypad_transmit();
    cursor_state_ = -1;
    take_resize();
}

void NcursesTerminal::take_resize() {
    signals::take_resize();
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    on_resize();
}

bool NcursesTerminal::drop_keys_sent_while_small() {
    for (;;) {
        while (std::optional<Key> key = decoder_.next(false)) {
            if (key->is_break) return false;
        }
        const Read read = read_input(0);
        if (read == Read::kGone) return false;
        if (read == Read::kNothing) return true;
    }
}

std::optional<Key> NcursesTerminal::next_key() {
    for (;;) {
        if (break_pending()) return Key::brk();
        if (signals::continue_signalled() || signals::resize_signalled()) {
            // The keys sent while the terminal was too small were sent to the notice, also those
            // not yet read when it grows: they go before the screen comes back.
            if (too_small_ && !drop_keys_sent_while_small()) return raise_break();
            if (signals::continue_signalled()) {
                take_continue();
            } else {
                take_resize();
            }
            continue;
        }
        // The clock is asked only while the start of a unit is held.
        std::optional<Key> key = decoder_.next(false);
        if (!key && decoder_.holds_partial()) key = decoder_.next_at(KeyDecoder::Clock::now());
        if (!key) {
            // Nothing held: read what is waiting, without waiting. The start of a unit held: wait
            // for the rest until the escape delay has passed since its last byte, when the
            // decoder settles it (Esc alone is Esc). A signal cuts the wait short and the loop
            // waits again for what is left. A poll that skips its read of the terminal (poll_key)
            // still waits for the rest of a unit held.
            const std::optional<std::chrono::milliseconds> wait =
                decoder_.holds_partial() ? decoder_.settles_in(KeyDecoder::Clock::now())
                                         : std::nullopt;
            const int timeout =
                wait ? static_cast<int>(std::min<long long>(wait->count(), 60'000)) : 0;
            const Read read = wait || !skip_read_ ? read_input(timeout) : Read::kNothing;
            if (read == Read::kGone) return raise_break();
            if (read == Read::kNothing && !wait) return std::nullopt;
            continue;
        }
        if (key->is_break) return raise_break();
        // While the terminal is too small only the break counts.
        if (too_small_) continue;
        return key;
    }
}

std::optional<Key> NcursesTerminal::poll_key() {
    // A report polls after every line it prints, every few microseconds: the terminal is read at
    // most once a millisecond then, which no typist can tell, so that a printed line costs no
    // system call of its own (the monotonic clock is read without one). Keys already read, the
    // break and the signals are seen every time.
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    skip_read_ = now < next_read_;
    if (!skip_read_) next_read_ = now + kPollReadEvery;
    std::optional<Key> key = next_key();
    skip_read_ = false;
    return key;
}

Key NcursesTerminal::wait_key() {
    const int fd = STDIN_FILENO;
    for (;;) {
        if (std::optional<Key> key = next_key()) return *key;
        // Nothing waiting: sleep until input arrives or a signal comes. The signals are held back
        // between the last look at their flags and the wait, which lets them in again at once, so
        // none is missed. Input that arrives is read by next_key; a terminal that has gone away
        // reads as its end (or EIO) there.
        const sigset_t held = signals::flag_signals();
        sigset_t before;
        sigprocmask(SIG_BLOCK, &held, &before);
        int rc = 0;
        int wait_errno = 0;
        if (!signals::break_signalled() && !signals::resize_signalled() &&
            !signals::continue_signalled()) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            rc = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &before);
            wait_errno = errno;
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (rc < 0 && wait_errno != EINTR) return raise_break();
    }
}

}  // namespace scoreloom::platform
