// The console the program works with: the screen model, its terminal, the speaker and the break
// key.
#pragma once

#include <optional>
#include <string_view>

#include "platform/screen.hpp"
#include "platform/terminal.hpp"

namespace scoreloom::platform {

// Thrown when the break key ends the program: at the next screen output, or at once while the
// program waits for a key.
struct BreakExit {};

class Console {
  public:
    explicit Console(Terminal& terminal) : terminal_(terminal) {}

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Terminal& terminal() { return terminal_; }

    // Screen output: each checks the break key first.
    void clear();
    void locate(int row, int col);
    void set_attr(Attr a);
    void show_cursor(bool shown);
    void write(std::string_view item);
    void write_repeated(std::uint8_t ch, int n);
    void line_end();
    void write_at(int row, int col, std::string_view item);

    // Waits for a key (presenting the screen first).
    Key wait_key();
    // Takes a waiting key without waiting (presenting the screen first).
    std::optional<Key> poll_key();
    void beep();

    // Where the program stands, passed on to the terminal before each wait for a key.
    void set_position(const char* where) { where_ = where; }
    const char* position() const { return where_; }
    void set_in_field(bool in_field) { in_field_ = in_field; }

  private:
    void check_break();

    Terminal& terminal_;
    Screen screen_;
    const char* where_ = "start-up";
    bool in_field_ = false;
};

}  // namespace scoreloom::platform
