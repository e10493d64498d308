// The terminal backend on ncursesw: the screen model shown in a text terminal, keys read from it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/key_decoder.hpp"
#include "platform/screen.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"

namespace scoreloom::platform {

class NcursesTerminal;

// What starting the terminal gave: the terminal, or one line telling why it cannot be used.
struct TerminalStart {
    std::unique_ptr<NcursesTerminal> terminal;
    std::string error;
};

// Takes over the terminal on standard input and output. Refuses (with the error line, and
// without touching the terminal) when they are not a terminal, when TERM names no known terminal
// type, or when that type cannot place the cursor. Only one terminal exists at a time.
TerminalStart start_ncurses_terminal(const Settings& settings);

// Gives the terminal back as the program found it: cursor shown, curses ended, signal handlers
// as before. Runs once, whoever calls it first (the terminal's destructor, main's error path, the
// terminate handler); does nothing when no terminal was started.
void restore_terminal();

class NcursesTerminal final : public Terminal {
  public:
    enum class Colours { kNone, kEight, kSixteen };

    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    void present(const Screen& screen) override;
    Key wait_key() override;
    std::optional<Key> poll_key() override;
    void beep() override;
    bool break_pending() override;
    bool monochrome() const override { return monochrome_; }

  private:
    friend TerminalStart start_ncurses_terminal(const Settings& settings);
    NcursesTerminal(KeyDecoder decoder, bool utf8, bool monochrome, Colours colours,
                    bool pair_zero_is_default);

    enum class Read { kNothing, kBytes, kGone };
    // Reads what the terminal has sent into the decoder, waiting up to timeout_ms for it. Gone:
    // the end of the input or EIO, the terminal has gone away.
    Read read_input(int timeout_ms);
    // Takes keys from the decoder, reading without waiting (but for the escape delay inside a
    // sequence), until one gives a key for the program; nothing when no more input is waiting.
    // Resizes and continues are dealt with on the way; while the terminal is too small, the keys
    // sent before one are thrown away first.
    std::optional<Key> next_key();
    // While the terminal is too small: takes every key already sent and throws it away. False
    // when the break is among them or the terminal has gone away.
    bool drop_keys_sent_while_small();
    void take_resize();
    // After the program continued from a stop: the keypad mode back, the whole screen drawn.
    void take_continue();
    Key raise_break();
    void on_resize();
    void draw();
    void draw_size_notice();
    void show_cursor(bool shown);
    void put_cell(int row, int col, const Cell& cell);

    KeyDecoder decoder_;
    bool utf8_;
    bool monochrome_;
    Colours colours_;
    bool pair_zero_is_default_;
    std::array<bool, 129> pair_made_{};  // colour pairs made so far, by number

    Screen shown_;  // the last screen presented, drawn again after a resize
    Screen drawn_;  // what the curses window holds, when drawn_valid_ (cells only)
    bool drawn_valid_ = false;
    const Screen* shown_source_ = nullptr;
    std::uint64_t shown_version_ = 0;
    bool have_screen_ = false;
    bool too_small_ = false;
    int cursor_state_ = -1;  // as last set with curs_set; -1 before the first time

    bool break_ = false;
    // A poll within a millisecond of the last read of the terminal takes only the keys already
    // read.
    bool skip_read_ = false;
    std::chrono::steady_clock::time_point next_read_{};
};

}  // namespace scoreloom::platform
