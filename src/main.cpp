// The scoreloom executable: the command line, the terminal, the program run, and the exit status.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk.hpp"
#include "platform/ncurses_terminal.hpp"
#include "platform/printer.hpp"
#include "platform/settings.hpp"
#include "shell/program.hpp"

#ifndef SCORELOOM_VERSION
#error "SCORELOOM_VERSION must be defined by the build"
#endif

namespace {

// Separate statuses let a calling script tell the endings apart. 130 is the shell convention for a
// program ended by an interrupt, 128 plus signal number 2.
constexpr int kExitQuit = 0;
constexpr int kExitFatal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInternal = 70;
constexpr int kExitBreak = 130;

const std::string kVersionLine = std::string("scoreloom ") + SCORELOOM_VERSION;

const std::string kWhatItIs =
    "A teacher's gradebook for up to 17 classes of up to 50 students each, used\n"
    "full-screen in a text terminal of at least 80 columns by 25 rows.\n";

std::string about_text() {
    return kVersionLine + "\n" + kWhatItIs +
           "\n"
           "Usage: scoreloom [--help | --version]\n"
           "\n"
           "It keeps its files in the current directory: the classes in CLASS01.DAT to\n"
           "CLASS17.DAT and the printing options in PRINTOPT.PRF.\n"
           "\n"
           "Settings, from the environment:\n"
           "  SCORELOOM_OWNER    the owner notice shown on the title screen\n"
           "  SCORELOOM_DISPLAY  mono or colour: the kind of display to use\n"
           "  NO_COLOR           when set and not empty, a monochrome display\n"
           "                     (SCORELOOM_DISPLAY, when given, wins over it)\n"
           "  SCORELOOM_PRINTER  where reports print: a file, appended to (PRINTER.TXT\n"
           "                     by default), or |command, e.g. |lp\n";
}

// Last resort when an exception cannot reach the handlers in main. The terminal is restored first
// so that the message appears on a normal screen. A terminate handler must not return, hence the
// abort.
[[noreturn]] void on_terminate() {
    scoreloom::platform::restore_terminal();
    std::fputs("scoreloom: internal error: the program was terminated\n", stderr);
    std::fflush(stderr);
    std::abort();
}

// Builds the terminal, disk and printer, hands them to the program and turns its outcome into an
// exit status. It owns all three, and run_program receives references, so they have to live until
// it returns.
int run() {
    using scoreloom::shell::Outcome;
    const scoreloom::platform::Settings settings = scoreloom::platform::read_settings();
    scoreloom::platform::TerminalStart start =
        scoreloom::platform::start_ncurses_terminal(settings);
    // Without a terminal there is nothing to restore, so the reason can go straight to stderr.
    if (!start.terminal) {
        std::fprintf(stderr, "%s\n", start.error.c_str());
        return kExitFatal;
    }
    std::unique_ptr<scoreloom::platform::Disk> disk = scoreloom::platform::make_posix_disk(".");
    std::unique_ptr<scoreloom::platform::Printer> printer =
        scoreloom::platform::make_printer(settings.printer);
    scoreloom::platform::Terminal& terminal = *start.terminal;
    // The check holds a reference to the terminal, so the printer must go first. When an exception
    // leaves this function the order holds too: locals are destroyed in reverse, and start was
    // declared before printer.
    printer->set_stop_check([&terminal] { return terminal.break_pending(); });
    const Outcome outcome =
        scoreloom::shell::run_program(*start.terminal, *disk, *printer, settings);
    printer.reset();         // before the terminal its stop check asks
    start.terminal.reset();  // gives the terminal back before anything is printed
    switch (outcome.kind) {
        case Outcome::Kind::kQuit:
            return kExitQuit;
        case Outcome::Kind::kBreak:
            return kExitBreak;
        case Outcome::Kind::kFatal:
            std::fprintf(stderr, "%s\n", outcome.report.c_str());
            return kExitFatal;
    }
    // Reached only if kind holds none of the listed values; such an outcome counts as a failure.
    return kExitFatal;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments are dealt with before the terminal is started, so this output is plain text that
    // can be piped. An option counts only when it stands alone: --help followed by another word is
    // refused with status 2.
    if (argc > 1) {
        const std::string_view arg = argv[1];
        if (argc == 2 && (arg == "--help" || arg == "-h")) {
            std::fputs(about_text().c_str(), stdout);
            return kExitQuit;
        }
        if (argc == 2 && arg == "--version") {
            std::printf("%s\n%s", kVersionLine.c_str(), kWhatItIs.c_str());
            return kExitQuit;
        }
        std::fprintf(stderr, "scoreloom: unknown argument: %s\n\n%s", argv[1],
                     about_text().c_str());
        return kExitUsage;
    }

    // Installed before run so that it also covers failures during start-up. Ordinary exceptions go
    // to the handlers below instead; this one serves cases such as an exception leaving a noexcept
    // function.
    std::set_terminate(on_terminate);
    try {
        return run();
    } catch (const std::exception& e) {
        // The message has to wait for this call, or it would be written while the full-screen
        // display may still be active.
        scoreloom::platform::restore_terminal();
        std::fprintf(stderr, "scoreloom: internal error: %s\n", e.what());
        return kExitInternal;
    } catch (...) {
        scoreloom::platform::restore_terminal();
        std::fputs("scoreloom: internal error: an unknown exception\n", stderr);
        return kExitInternal;
    }
}
