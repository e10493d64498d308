// Start-up: the class directory, the display kind, the print options, the title screen.
#include "app/startup.hpp"

#include "platform/cp437.hpp"
#include "record/next_period.hpp"
#include "reports/print_options.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::app {

using namespace ui;

namespace {

// The owner notice as the title screen shows it: the setting is UTF-8 text, each character
// shown as its code page 437 glyph, one column each, "?" for a character the screen cannot show
// (a control character among them) or a byte that is not UTF-8; at most 38 characters, so that
// it stays inside its box.
std::string owner_notice(const std::string& setting) {
    std::string out;
    for (std::size_t i = 0; i < setting.size() && out.size() < 38;) {
        const std::optional<char32_t> c = platform::cp437::next_utf8(setting, i);
        if (!c) ++i;
        const std::optional<std::uint8_t> code =
            c ? platform::cp437::from_unicode(*c) : std::nullopt;
        out += code ? static_cast<char>(*code) : '?';
    }
    return out;
}

void box(App& app, int top, int bottom, int left, int right, const char* corners,
         std::uint8_t horizontal, std::uint8_t vertical) {
    auto& con = app.console;
    const std::string line(static_cast<std::size_t>(right - left - 1),
                           static_cast<char>(horizontal));
    con.write_at(top, left, std::string(1, corners[0]) + line + corners[1]);
    con.write_at(bottom, left, std::string(1, corners[2]) + line + corners[3]);
    for (int row = top + 1; row < bottom; ++row) {
        con.write_at(row, left, std::string(1, static_cast<char>(vertical)));
        con.write_at(row, right, std::string(1, static_cast<char>(vertical)));
    }
}

}  // namespace

void draw_title_screen(App& app) {
    auto& con = app.console;
    clear_screen(app);
    hide_cursor(app);
    for (int row = 8; row <= 16; ++row) {
        con.locate(row, 21);
        con.write_repeated(kBlock, 41);
    }
    con.write_at(7, 31, "BRINDLECOTE");
    con.write_at(17, 25, owner_notice(app.settings.owner_notice));
    box(app, 6, 18, 19, 63, "\xC9\xBB\xC8\xBC", kDoubleHorizontal, kDoubleVertical);
    box(app, 4, 20, 10, 72, "\xDA\xBF\xC0\xD9", kSingleHorizontal, 179);
    box(app, 1, 22, 1, 80, "\xC9\xBB\xC8\xBC", kDoubleHorizontal, kDoubleVertical);
    con.locate(12, 37);
    write_in(app, Role::kTitle, "SCORELOOM");
    con.write_at(19, 38, "Ver. 2.1");
}

Dest startup(App& app) {
    // A set-up of the next marking period that was cut off once committed is finished first,
    // while the class files still have the numbers it staged their new contents for.
    finish_committed_set_up(app);
    scan_class_files(app);
    // Only once every class file has its name: a temporary file is never one of them.
    app.files.remove_leftovers(record::kTemporaryEnds);

    app.monochrome = app.console.terminal().monochrome();

    arm(app, Handler::kGeneral);
    reports::read_print_options(app);

    use(app, Role::kNormal);
    app.record.loaded_slot = 0;
    draw_title_screen(app);
    menu_pause_without_rule(app);
    return Dest::kMainMenu;
}

}  // namespace scoreloom::app
