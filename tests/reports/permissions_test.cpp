// What the files of printing let other users of the machine do: the print options file keeps
// its bits when the page option is written, and a printer file the program makes gets what the
// umask leaves of 0666.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report_fixtures.hpp"
#include "support/harness.hpp"
#include "support/modes.hpp"

namespace scoreloom::reports {
namespace {

namespace fs = std::filesystem;
using fixtures::load_and_open_reports;
using testing::Harness;
using testing::mode_of;
using testing::octal;
using testing::ScopedUmask;

TEST(PrintOptionsPermissions, TheFileKeepsItsBitsWhenThePageOptionChanges) {
    for (const mode_t mode : {0600, 0660}) {
        SCOPED_TRACE(octal(mode));
        const ScopedUmask umask(022);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        fs::permissions(h.dir() / "PRINTOPT.PRF", static_cast<fs::perms>(mode));
        auto r = h.run(load_and_open_reports() + "51");
        EXPECT_EQ(r.waiting_at, "print options");
        EXPECT_EQ(h.file("PRINTOPT.PRF"), " 1 \r\n");
        EXPECT_EQ(mode_of(h.dir() / "PRINTOPT.PRF"), octal(mode));
    }
}

// The printer file, made by the first report printed to it.
TEST(PrinterFilePermissions, ANewPrinterFileFollowsTheUmask) {
    struct Case {
        mode_t umask;
        const char* mode;
    };
    for (const Case& c : {Case{077, "600"}, Case{022, "644"}, Case{002, "664"}, Case{0, "666"}}) {
        SCOPED_TRACE("umask " + octal(c.umask));
        const ScopedUmask umask(c.umask);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        const fs::path printer = h.dir() / "PRINTER.TXT";
        h.use_printer_setting(printer.string());
        auto r = h.run(load_and_open_reports() + "1");
        EXPECT_EQ(h.text(12, 34, 16), "REPORT COMPLETED");
        std::ifstream in(printer, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(printed.find("ADAMS, JOHN"), std::string::npos);
        EXPECT_EQ(mode_of(printer), c.mode);
    }
}

}  // namespace
}  // namespace scoreloom::reports
