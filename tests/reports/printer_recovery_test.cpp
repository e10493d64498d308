// A printer that fails while a report prints: the printer recovery, R ETRY sending the failed
// line again in full, and S and M giving the report up.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/printer.hpp"
#include "report_fixtures.hpp"
#include "support/harness.hpp"
#include "ui/palette.hpp"

namespace scoreloom::reports {
namespace {

using fixtures::graded_class;
using fixtures::load_and_open_reports;
using fixtures::printed_lines;
using platform::printer_code::kOutOfPaper;
using platform::printer_code::kUnavailable;
using testing::FaultyCalls;
using testing::Harness;
using ui::Role;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The grade report of a class of 3 students and 4 assignments, printed without a failure.
std::string reference_printout() {
    Harness h;
    h.put_file("CLASS01.DAT", graded_class("PHYSICS", 3, 4, fixtures::eighty));
    h.run(load_and_open_reports() + "1");
    return h.printer().jobs().at(0);
}

struct PhysicsClass {
    Harness h;
    PhysicsClass() { h.put_file("CLASS01.DAT", graded_class("PHYSICS", 3, 4, fixtures::eighty)); }
};

TEST(PrinterRecovery, ShowsTheFailureOverThePrintingStatus) {
    for (const int code : {24, 25, 27, 57, 68}) {
        SCOPED_TRACE(code);
        PhysicsClass s;
        // Print operation 12 is the first assignment line of student 1.
        s.h.printer_faults().fail_print(12, code);
        auto r = s.h.run(load_and_open_reports() + "1");
        EXPECT_EQ(r.waiting_at, "recovery");
        EXPECT_EQ(s.h.beeps(), 1);
        EXPECT_EQ(
            s.h.trimmed_row(12),
            std::string(30, ' ') + (code == 27 ? "PRINTER OUT OF PAPER" : "PRINTER NOT AVAILABLE"));
        EXPECT_EQ(s.h.attr(12, 31), s.h.role(Role::kAlert));
        EXPECT_EQ(s.h.text(23, 18, 5), "RETRY");
        EXPECT_EQ(s.h.text(25, 29, 22), "ENTER YOUR SELECTION: ");
        EXPECT_EQ(s.h.trimmed_row(24), "");
        EXPECT_EQ(printed_lines(s.h.printer().dropped().at(0)).size(), 11u);
    }
}

// A printer file that cannot be opened (its folder is gone) fails at the report's first line,
// once its screen is drawn: the failure stands over the report's own screen, and nothing is made.
TEST(PrinterRecovery, APrinterFileThatCannotBeOpenedFailsOverTheReportsScreen) {
    PhysicsClass s;
    const std::filesystem::path missing = s.h.dir() / "NO SUCH FOLDER";
    s.h.use_printer_setting((missing / "PRINTER.TXT").string());
    auto r = s.h.run(load_and_open_reports() + "1");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(s.h.framed_title(), "PHYSICS");
    EXPECT_EQ(s.h.trimmed_row(12), std::string(30, ' ') + "PRINTER NOT AVAILABLE");
    EXPECT_EQ(s.h.text(23, 18, 5), "RETRY");
    // R tries the same line again and fails again; M gives the report up.
    r = s.h.run(load_and_open_reports() + "1<wait>r<wait>M");
    EXPECT_EQ(r.waiting_at, "main menu");
    EXPECT_EQ(s.h.beeps(), 2);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// R sends the failed line again in full and the report goes on: nothing doubled, nothing lost.
TEST(PrinterRecovery, RetryLeavesThePrintoutWhole) {
    const std::string whole = reference_printout();
    for (const int nth : {1, 12, 20, 37, 54}) {
        SCOPED_TRACE(nth);
        PhysicsClass s;
        s.h.printer_faults().fail_print(nth, kUnavailable);
        s.h.printer_faults().fail_print(nth + 1, kOutOfPaper);  // the first retry fails again
        auto r = s.h.run(load_and_open_reports() + "1" + "<wait>x<wait>r<wait>R");
        EXPECT_EQ(r.waiting_at, "grade report");
        ASSERT_EQ(s.h.printer().jobs().size(), 1u);
        EXPECT_EQ(s.h.printer().jobs()[0], whole);
        EXPECT_EQ(s.h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
        EXPECT_EQ(s.h.beeps(), 3);  // two failures and the wrong key
    }
}

TEST(PrinterRecovery, RetryRedrawsThePrintingControls) {
    PhysicsClass s;
    s.h.printer_faults().fail_print(12, kUnavailable);
    // After R, P pauses at the next poll: the bar of the report is back, the retry bar gone.
    auto r = s.h.run(load_and_open_reports() + "1<wait>RP");
    EXPECT_EQ(r.waiting_at, "grade report");
    EXPECT_EQ(s.h.trimmed_row(22), "");
    EXPECT_EQ(s.h.row(23), std::string(80, '\xCD'));
    EXPECT_EQ(s.h.text(25, 18, 5), "PAUSE");
    EXPECT_EQ(s.h.trimmed_row(12), std::string(32, ' ') + "PRINTING SUSPENDED");
}

TEST(PrinterRecovery, SubmenuAndMenuGiveTheReportUp) {
    PhysicsClass s;
    s.h.printer_faults().fail_print(20, kOutOfPaper);
    auto r = s.h.run(load_and_open_reports() + "1<wait>S");
    EXPECT_EQ(r.waiting_at, "report menu");
    EXPECT_EQ(s.h.printer().jobs().size(), 0u);
    ASSERT_EQ(s.h.printer().dropped().size(), 1u);
    EXPECT_EQ(printed_lines(s.h.printer().dropped()[0]).size(), 20u);  // 19 operations
    EXPECT_FALSE(s.h.printer().job_open());

    // M ends the pending report: loading a class afterwards shows it instead of printing.
    s.h.put_file("CLASS02.DAT", testing::example_class_file());
    s.h.printer_faults().heal();
    s.h.printer_faults().fail_print(0, kUnavailable);
    r = s.h.run(load_and_open_reports() + "3<wait>m122<ret>");
    EXPECT_EQ(r.waiting_at, "class list");
    EXPECT_EQ(s.h.text(10, 29, 28), "CLASS NOW LOADED INTO MEMORY");
}

// A printer that does not take the job when it ends (a spooler refusing it) is a failure too:
// the report is not called completed until R has the whole job taken.
TEST(PrinterRecovery, AJobRefusedAtItsEndIsNotCompleted) {
    PhysicsClass s;
    s.h.printer_faults().fail_end(1, 25);
    auto r = s.h.run(load_and_open_reports() + "4");
    EXPECT_EQ(r.waiting_at, "recovery");
    EXPECT_EQ(s.h.trimmed_row(12), std::string(30, ' ') + "PRINTER NOT AVAILABLE");
    EXPECT_TRUE(s.h.printer().jobs().empty());
    r = s.h.run(load_and_open_reports() + "4<wait>R");
    EXPECT_EQ(r.waiting_at, "roster report");
    ASSERT_EQ(s.h.printer().jobs().size(), 1u);
    EXPECT_EQ(printed_lines(s.h.printer().jobs()[0]).size(), 66u);
    EXPECT_EQ(s.h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(s.h.text(25, 13, 13), "ANOTHER CLASS");
}

// A stop asked while the printer waits (a signal to end the program) is the break: the program
// ends at once, the screen cleared, the report's job given up and nothing of it printed; no
// recovery is shown.
TEST(PrinterStop, EndsTheProgramAsTheBreakDoes) {
    for (const int nth : {1, 12}) {
        SCOPED_TRACE(nth);
        PhysicsClass s;
        s.h.printer_faults().stop_print(nth);
        auto r = s.h.run(load_and_open_reports() + "1");
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.outcome.kind, app::Outcome::Kind::kBreak);
        EXPECT_EQ(s.h.beeps(), 0);
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(s.h.trimmed_row(row), "") << row;
        EXPECT_TRUE(s.h.printer().jobs().empty());
        EXPECT_FALSE(s.h.printer().job_open());
        ASSERT_EQ(s.h.printer().dropped().size(), nth == 1 ? 0u : 1u);
        if (nth > 1) {
            EXPECT_EQ(printed_lines(s.h.printer().dropped()[0]).size(), 11u);
        }
    }
}

// What the teacher sees and the printer's output holds at each recovery screen of a run.
struct AtRecovery {
    std::vector<std::string> message;
    std::vector<std::string> output;
};

void watch_recoveries(Harness& h, AtRecovery& seen, const std::filesystem::path& output) {
    h.on_wait([&seen, output](const std::string& where, const platform::Screen& screen) {
        if (where != "recovery") return;
        const std::string row = screen.row_text(12);
        seen.message.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
        seen.output.push_back(read_file(output));
    });
}

const std::string kNotAvailable = std::string(30, ' ') + "PRINTER NOT AVAILABLE";

// A command that ends with part of the report unread has not printed it: the printer recovery
// comes instead of REPORT COMPLETED, and R sends the whole report again, to a new run.
TEST(PrinterRecovery, AReportIsCompletedOnlyWhenTheCommandHasReadAllOfIt) {
    const std::string whole = reference_printout();
    ASSERT_GT(whole.size(), 100u);
    PhysicsClass s;
    const std::filesystem::path out = s.h.dir() / "OUT";
    const std::string mark = (s.h.dir() / "MARK").string();
    s.h.use_printer_setting("|if [ -e '" + mark + "' ]; then cat >> '" + out.string() +
                            "'; else touch '" + mark + "'; head -c 100 >> '" + out.string() +
                            "'; fi");
    AtRecovery seen;
    watch_recoveries(s.h, seen, out);
    auto r = s.h.run(load_and_open_reports() + "1<wait>R");
    EXPECT_EQ(seen.message, std::vector<std::string>{kNotAvailable});
    EXPECT_EQ(seen.output, std::vector<std::string>{whole.substr(0, 100)});
    EXPECT_EQ(r.waiting_at, "grade report");
    EXPECT_EQ(s.h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(read_file(out), whole.substr(0, 100) + whole);
}

// The printer file is flushed to its device at the end of each report, through the same file
// calls as the disk. A flush that fails fails the report's job: the recovery shows, the job's
// lines are cut back out, and R sends the job again whole, once.
TEST(PrinterRecovery, AFlushOfThePrinterFileThatFailsFailsTheJobSentAgainWhole) {
    const std::string whole = reference_printout();
    PhysicsClass s;
    s.h.put_file("PRINTER.TXT", "EARLIER\r\n");
    s.h.use_file_printer("PRINTER.TXT");
    s.h.calls().fail(FaultyCalls::Call::kFsync, 1, EIO, "PRINTER.TXT");
    AtRecovery seen;
    watch_recoveries(s.h, seen, s.h.dir() / "PRINTER.TXT");
    auto r = s.h.run(load_and_open_reports() + "1<wait>R");
    EXPECT_EQ(seen.message, std::vector<std::string>{kNotAvailable});
    EXPECT_EQ(seen.output, std::vector<std::string>{"EARLIER\r\n"});
    EXPECT_EQ(r.waiting_at, "grade report");
    EXPECT_EQ(s.h.trimmed_row(12), std::string(33, ' ') + "REPORT COMPLETED");
    EXPECT_EQ(s.h.file("PRINTER.TXT"), "EARLIER\r\n" + whole);
}

// The first line of a report into a new printer file fails part-way (the disk fills after its
// first byte): the file is left empty, and after R it holds the report once.
TEST(PrinterRecovery, AFirstLineThatFailsPartWayLeavesNothingInANewPrinterFile) {
    const std::string whole = reference_printout();
    PhysicsClass s;
    s.h.put_file("PRINTOPT.PRF", " 0 \r\n");  // start-up writes nothing
    s.h.use_file_printer("PRINTER.TXT");
    s.h.calls().set_space_left(1);
    AtRecovery seen;
    s.h.on_wait([&](const std::string& where, const platform::Screen& screen) {
        if (where != "recovery") return;
        seen.message.push_back(screen.text_at(12, 31, 20));
        seen.output.push_back(s.h.file("PRINTER.TXT"));
        s.h.calls().heal();  // paper put in before R
    });
    auto r = s.h.run(load_and_open_reports() + "1<wait>R");
    EXPECT_EQ(seen.message, std::vector<std::string>{"PRINTER OUT OF PAPER"});
    EXPECT_EQ(seen.output, std::vector<std::string>{""});
    EXPECT_EQ(r.waiting_at, "grade report");
    EXPECT_EQ(s.h.file("PRINTER.TXT"), whole);
}

}  // namespace
}  // namespace scoreloom::reports
