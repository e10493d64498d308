// Typing a field: echo, deletion, the length and range checks and the range message; the field
// marked in the highlight colours.
#include "ui/field_editor.hpp"

#include <cstdint>
#include <optional>

#include "platform/cp437.hpp"
#include "platform/keys.hpp"
#include "record/typed_values.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::ui {

namespace {

// Reads typed values key by key, holding the text in a string and keeping the screen in step with
// it from the cursor position found on entry. Each key is tried as Enter, as a deletion, as an
// accent for the letter before it and last as a character to add; one that fits nowhere beeps.
// Range and length wait until Enter. The number check tests text that has already been typed.
bool admitted(FieldKind kind, const platform::Key& key, bool first) {
    if (key.is_extended()) return false;
    const std::uint8_t c = key.code;
    switch (kind) {
        case FieldKind::kAlpha:
            return platform::cp437::is_text_code(c);
        case FieldKind::kAsciiAlpha:
            return c >= 32 && c <= 126;
        case FieldKind::kNumer:
            return c >= '0' && c <= '9';
        case FieldKind::kGrade:
            // X is admitted only while the text is empty: "X5" can be typed, "5X" cannot.
            return (c >= '0' && c <= '9') || (first && (c == 'X' || c == 'x'));
    }
    return false;
}

bool deletes(const platform::Key& key) {
    using namespace platform;
    return (!key.is_extended() && key.code == kBackspace) ||
           (key.is_extended() && (key.scan == scan::kLeft || key.scan == scan::kDel));
}

}  // namespace

namespace {

// Clears the console's in-field flag in its destructor, so an exception that leaves the editor
// clears it as a return does.
struct InField {
    explicit InField(platform::Console& c) : console(c) { console.set_in_field(true); }
    ~InField() { console.set_in_field(false); }
    platform::Console& console;
};

}  // namespace

std::string enter_field(App& app, const FieldSettings& f) {
    auto& con = app.console;
    InField in_field(con);
    const int row = con.screen().cursor_row();
    const int col = con.screen().cursor_col();
    std::string text;
    con.show_cursor(true);
    for (;;) {
        const platform::Key key = con.wait_key();
        // The length before this key acts: with col 20 and three characters typed, a new one goes
        // to column 23 and a deletion blanks column 22.
        const int length = static_cast<int>(text.size());
        if (!key.is_extended() && key.code == platform::kEnter) {
            // Other kinds ignore the bounds. A digits field left with the default 0 and 0 accepts
            // only a value of 0.
            if (f.kind == FieldKind::kNumer || f.kind == FieldKind::kGrade) {
                const long v = record::typed_number(text);
                if (v < f.lower || v > f.upper) {
                    con.beep();
                    // kNone and kSilent both take the other branch, which empties the field
                    // without a message.
                    if (f.reaction == RangeReaction::kMessage) {
                        text.clear();
                        con.locate(row + 1, 8);
                        con.show_cursor(true);
                        con.write("ENTRY MUST BE BETWEEN");
                        con.write(number_text(f.lower));
                        con.write("AND");
                        con.write(number_text(f.upper));
                        con.write(". . . PRESS  ANY KEY TO CONTINUE");
                        app.last_key.assign(1, con.wait_key().as_char());
                        con.show_cursor(false);
                        blank_row(app, row + 1);
                        con.locate(row, col);
                        // Blanks through column 78 whatever the field's length, so anything else
                        // on the row up to there goes too: from column 20, 59 spaces.
                        con.write_repeated(' ', 78 - col + 1);
                        con.locate(row, col);
                        con.show_cursor(true);
                    } else {
                        con.locate(row, col);
                        con.write_repeated(' ', length);
                        con.locate(row, col);
                        text.clear();
                        con.show_cursor(true);
                    }
                    continue;
                }
            }
            // An entry that is too short keeps its text, unlike one out of range, and typing goes
            // on from there.
            if (length < f.min_length) {
                con.beep();
                continue;
            }
            return text;
        }
        if (deletes(key)) {
            if (text.empty()) {
                con.beep();
                continue;
            }
            text.pop_back();
            con.locate(row, col + length - 1);
            con.write(" ");
            con.locate(row, col + length - 1);
            continue;
        }
        // A combining accent becomes one letter with the letter before it, as import takes
        // it; it adds no character, so a full field takes it too.
        if (key.is_extended() && key.accent != 0 && f.kind == FieldKind::kAlpha && length > 0) {
            const auto last = static_cast<std::uint8_t>(text.back());
            // When the pair has no composed letter, the key falls through to the test below, which
            // beeps because extended keys are not admitted.
            if (const std::optional<std::uint8_t> letter =
                    platform::cp437::compose_code(last, key.accent)) {
                text.back() = static_cast<char>(*letter);
                con.locate(row, col + length - 1);
                con.write(std::string(1, static_cast<char>(*letter)));
                continue;
            }
        }
        if (length >= f.max_length || !admitted(f.kind, key, text.empty())) {
            con.beep();
            continue;
        }
        text += static_cast<char>(key.code);
        con.locate(row, col + length);
        con.write(std::string(1, static_cast<char>(key.code)));
    }
}

std::string highlighted_field(App& app, int row, int col, const FieldSettings& settings) {
    app.console.locate(row, col);
    use(app, Role::kHighlight);
    app.console.write_repeated(' ', settings.max_length);
    // Writing the blanks moved the cursor, and enter_field takes the field's start from it.
    app.console.locate(row, col);
    std::string typed = enter_field(app, settings);
    use(app, Role::kNormal);
    return typed;
}

NumberCheck number_check(App& app, std::string_view text, int max_length, long lower, long upper) {
    bool passes = !text.empty() && static_cast<int>(text.size()) <= max_length;
    for (char c : text)
        passes = passes && c >= '0' && c <= '9';
    // The value is computed only for 1 to max_length digits; an empty text, a sign or a space has
    // failed by now.
    if (passes) {
        const long v = record::typed_number(text);
        passes = v >= lower && v <= upper;
    }
    if (passes) return NumberCheck::kNeg;
    beep(app);
    return NumberCheck::kPos;
}

}  // namespace scoreloom::ui
