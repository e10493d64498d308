// Screen output and key input with the break key checked at every step.
#include "platform/console.hpp"

namespace scoreloom::platform {

// Drawing calls change only the screen model; the terminal receives it when a key is waited for or
// polled, or on a beep. A pending break is thrown as BreakExit before the model is touched, so it
// unwinds from whatever code is drawing.
void Console::check_break() {
    if (terminal_.break_pending()) throw BreakExit{};
}

void Console::clear() {
    check_break();
    screen_.clear();
}

void Console::locate(int row, int col) {
    check_break();
    screen_.locate(row, col);
}

void Console::set_attr(Attr a) {
    // No break check here: a pending break comes out at the next write or locate.
    screen_.set_attr(a);
}

void Console::show_cursor(bool shown) {
    check_break();
    screen_.show_cursor(shown);
}

void Console::write(std::string_view item) {
    check_break();
    screen_.write(item);
}

void Console::write_repeated(std::uint8_t ch, int n) {
    check_break();
    screen_.write_repeated(ch, n);
}

void Console::line_end() {
    check_break();
    screen_.line_end();
}

void Console::write_at(int row, int col, std::string_view item) {
    locate(row, col);
    write(item);
}

Key Console::wait_key() {
    check_break();
    terminal_.present(screen_);
    terminal_.note_wait(where_, in_field_);
    Key k = terminal_.wait_key();
    // A break pressed during the wait arrives as a key, after the check above has passed.
    if (k.is_break) throw BreakExit{};
    return k;
}

std::optional<Key> Console::poll_key() {
    check_break();
    terminal_.present(screen_);
    std::optional<Key> k = terminal_.poll_key();
    if (k && k->is_break) throw BreakExit{};
    return k;
}

void Console::beep() {
    check_break();
    terminal_.present(screen_);
    terminal_.beep();
}

}  // namespace scoreloom::platform
