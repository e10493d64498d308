// What the terminal has to draw while a report prints: the printing controls are drawn for every
// sheet, but a screen that already shows them is not drawn again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/disk.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"
#include "reports/grade_report.hpp"
#include "support/harness.hpp"
#include "ui/app.hpp"

namespace scoreloom::reports {
namespace {

// A terminal that counts the screens it is given to draw: those whose version differs from the
// last one drawn. The end bar's key is M.
class CountingTerminal final : public platform::Terminal {
  public:
    void present(const platform::Screen& screen) override {
        if (drawn_ > 0 && screen.version() == version_) return;
        version_ = screen.version();
        ++drawn_;
    }
    platform::Key wait_key() override { return platform::Key::character('M'); }
    std::optional<platform::Key> poll_key() override { return std::nullopt; }
    void beep() override {}
    bool break_pending() override { return false; }
    bool monochrome() const override { return false; }
    int drawn() const { return drawn_; }

  private:
    std::uint64_t version_ = 0;
    int drawn_ = 0;
};

// The screens drawn while the grade report of a class of this many students prints.
int screens_drawn(int students) {
    const std::filesystem::path dir = testing::make_temp_dir();
    std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(dir.string(), false);
    testing::CapturedPrinter printer;
    platform::Settings settings;
    CountingTerminal terminal;
    platform::Console console(terminal);
    ui::App app(console, *disk, printer, settings);
    app.record = testing::example_class();
    app.record.student_count = students;
    for (int j = 1; j <= students; ++j)
        app.record.roster[static_cast<std::size_t>(j - 1)] = "STUDENT " + std::to_string(j);
    EXPECT_EQ(class_grade_report(app), ui::Dest::kMainMenu);
    EXPECT_EQ(printer.jobs().size(), 1u);
    std::filesystem::remove_all(dir);
    return terminal.drawn();
}

TEST(PrintingScreen, IsDrawnAsOftenForAWholeClassAsForOneStudent) {
    const int one = screens_drawn(1);
    EXPECT_GT(one, 0);
    EXPECT_EQ(screens_drawn(3), one);
    EXPECT_EQ(screens_drawn(50), one);
}

}  // namespace
}  // namespace scoreloom::reports
