// The scoreloom executable: the command line, the terminal, the program run, and the exit status.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.hpp"
#include "cli/cli.hpp"
#include "cli/history.hpp"
#include "cli/import.hpp"
#include "platform/disk.hpp"
#include "platform/drives.hpp"
#include "platform/exit_status.hpp"
#include "platform/folder_lock.hpp"
#include "platform/ncurses_terminal.hpp"
#include "platform/printer.hpp"
#include "platform/settings.hpp"

#ifndef SCORELOOM_VERSION
#error "SCORELOOM_VERSION must be defined by the build"
#endif

#ifdef SCORELOOM_PLAIN_DELETE
// The release build's delete is the C library's free, with which the C++ runtime's operator new
// allocates (the other forms of delete come down to this one). The runtime's own lies in a part
// of the program that nothing else uses at the start, which the first delete brought into
// memory. The sanitizer builds keep the sanitizer's.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

using enum scoreloom::platform::ExitStatus;

const std::string kVersionLine = std::string("scoreloom ") + SCORELOOM_VERSION;

// The text of --help, all of it in this one place: add a command or a setting here.
std::string about_text() {
    return kVersionLine +
           "\n"
           "A teacher's gradebook for up to 17 classes of up to 50 students each, used\n"
           "full-screen in a text terminal of at least 80 columns by 25 rows.\n"
           "\n"
           "Usage: scoreloom [--help | --version]\n"
           "       scoreloom list | export N | export --all DIR\n"
           "       scoreloom export N --xlsx FILE | export --all --xlsx FILE\n"
           "       scoreloom import [OPTIONS] SUBJECT FILE\n"
           "       scoreloom history [N | --subject SUBJECT] [--student NAME]\n"
           "       scoreloom restore [--dry-run] ID\n"
           "\n"
           "One SCORELOOM works in a folder at a time: a second start there (or an\n"
           "import) is refused while SCORELOOM or an import works there.\n"
           "\n"
           "It keeps its files in the current directory: the classes in CLASS01.DAT to\n"
           "CLASS17.DAT and the printing options in PRINTOPT.PRF.\n"
           "\n"
           "Keys:\n"
           "  1-9, letters  choose a menu item or an option on a bar\n"
           "  Enter         ends a typed field\n"
           "  Backspace     deletes the last character typed\n"
           "  Ctrl+C        ends the program at once, without saving\n"
           "  9             (main menu) quits without saving\n"
           "  7             (main menu) saves the loaded class\n"
           "\n"
           "Settings, from the environment:\n"
           "  SCORELOOM_OWNER    the owner notice shown on the title screen\n"
           "  SCORELOOM_DISPLAY  mono or colour: the kind of display to use\n"
           "  NO_COLOR           when set and not empty, a monochrome display\n"
           "                     (SCORELOOM_DISPLAY, when given, wins over it)\n"
           "  SCORELOOM_PRINTER  where reports print: a file, appended to (PRINTER.TXT\n"
           "                     by default), or |command, e.g. |lp\n"
           "  SCORELOOM_DRIVE_A, SCORELOOM_DRIVE_B, SCORELOOM_DRIVE_C\n"
           "                     the folders that the backup's drives A, B and C stand\n"
           "                     for (a USB stick's folder, for instance)\n"
           "  TERM               the kind of terminal; it must be set and known to the\n"
           "                     system\n"
           "  ESCDELAY           milliseconds to wait for the rest of a key's sequence\n"
           "                     before Esc is taken alone (0 to 10000; 100 by default)\n"
           "  LC_ALL, LC_CTYPE, LANG\n"
           "                     the locale: in a UTF-8 one the screen shows its lines\n"
           "                     and accented letters, in any other plain stand-ins\n"
           "\n"
           "Commands that read the class files of the current directory, change none of\n"
           "them and need no terminal:\n"
           "  list               the classes, numbered as the class selection numbers them,\n"
           "                     with their numbers of students and assignments\n"
           "  export N           class N as CSV (for a spreadsheet) on the standard output\n"
           "  export --all DIR   every class as a CSV file in the folder DIR, named like\n"
           "                     \"01 ALGEBRA I.csv\"\n"
           "  export N --xlsx FILE\n"
           "                     class N as an Excel workbook FILE, for a spreadsheet to open\n"
           "                     as it is\n"
           "  export --all --xlsx FILE\n"
           "                     every class as a sheet of the workbook FILE\n"
           "\n"
           "A command that makes a class, refused while SCORELOOM or another import\n"
           "works in the folder:\n" +
           scoreloom::cli::kImportHelp +
           "\n"
           "The grade history (the folder HISTORY): every change to a class, kept from\n"
           "the first change on. The history reads it without the terminal; restore\n"
           "writes a class, refused while SCORELOOM or an import works in the folder:\n" +
           scoreloom::cli::kHistoryHelp;
}

[[noreturn]] void on_terminate() {
    scoreloom::platform::restore_terminal();
    std::fputs("scoreloom: internal error: the program was terminated\n", stderr);
    std::fflush(stderr);
    std::abort();
}

int run() {
    using scoreloom::app::Outcome;
    // Held to the end of the run; the system lets it go when the process ends, however it ends.
    const scoreloom::platform::FolderLock lock(".");
    if (lock.taken()) {
        std::fprintf(stderr, "scoreloom: %s\n",
                     scoreloom::platform::folder_taken_message(".").c_str());
        return kExitFailed;
    }
    const scoreloom::platform::Settings settings = scoreloom::platform::read_settings();
    scoreloom::platform::TerminalStart start =
        scoreloom::platform::start_ncurses_terminal(settings);
    if (!start.terminal) {
        std::fprintf(stderr, "%s\n", start.error.c_str());
        return kExitFailed;
    }
    std::unique_ptr<scoreloom::platform::Disk> disk = scoreloom::platform::make_posix_disk(".");
    // Drives A, B and C: the folders their settings name.
    scoreloom::platform::Drives drives;
    std::unique_ptr<scoreloom::platform::Disk> drive_disks[scoreloom::platform::kDriveCount];
    for (int i = 0; i < scoreloom::platform::kDriveCount; ++i) {
        const std::string& folder = settings.drive_folders[static_cast<std::size_t>(i)];
        drive_disks[i] = scoreloom::platform::make_drive_disk(folder, ".");
        drives.disks[static_cast<std::size_t>(i)] = drive_disks[i].get();
        drives.folders[static_cast<std::size_t>(i)] = folder;
    }
    std::unique_ptr<scoreloom::platform::Printer> printer =
        scoreloom::platform::make_printer(settings.printer);
    scoreloom::platform::Terminal& terminal = *start.terminal;
    printer->set_stop_check([&terminal] { return terminal.break_pending(); });
    const Outcome outcome =
        scoreloom::app::run_program(*start.terminal, *disk, *printer, settings, drives);
    printer.reset();         // before the terminal its stop check asks
    start.terminal.reset();  // gives the terminal back before anything is printed
    switch (outcome.kind) {
        case Outcome::Kind::kQuit:
            return kExitDone;
        case Outcome::Kind::kBreak:
            return kExitBreak;
        case Outcome::Kind::kFatal:
            std::fprintf(stderr, "%s\n", outcome.report.c_str());
            return kExitFailed;
    }
    return kExitFailed;
}

// Prints the text of --help or --version; a text that does not reach the standard output (a
// full disk, a closed pipe) is a failure.
int print_text(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs("scoreloom: the text could not be written to the standard output\n", stderr);
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = scoreloom::cli::run_subcommand(argc, argv))
        return *status;
    if (argc > 1) {
        const std::string_view arg = argv[1];
        const bool text_asked = arg == "--help" || arg == "-h" || arg == "--version";
        if (argc == 2 && arg == "--version") return print_text(kVersionLine + "\n");
        if (argc == 2 && text_asked) return print_text(about_text());
        // One line, whatever it is: the first argument that means nothing here, shown so that
        // it cannot act on the terminal.
        const std::string unknown = scoreloom::cli::printable(argv[text_asked ? 2 : 1]);
        std::fprintf(stderr,
                     "scoreloom: unknown argument '%s' (scoreloom --help lists the commands)\n",
                     unknown.c_str());
        return kExitUsage;
    }

    std::set_terminate(on_terminate);
    try {
        return run();
    } catch (const std::exception& e) {
        scoreloom::platform::restore_terminal();
        std::fprintf(stderr, "scoreloom: internal error: %s\n", e.what());
        return kExitInternal;
    } catch (...) {
        scoreloom::platform::restore_terminal();
        std::fputs("scoreloom: internal error: an unknown exception\n", stderr);
        return kExitInternal;
    }
}
