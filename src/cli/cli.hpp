// The subcommands of the command line, which read the class files of a folder without the
// terminal, and what they share: the classes as the class selection numbers them.
#pragma once

#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"
#include "platform/exit_status.hpp"

namespace scoreloom::cli {

using enum platform::ExitStatus;

// Runs the subcommand named by args[0] on the class files of the folder, with its output and
// its errors on the streams; returns its exit status, or nothing when args[0] names no
// subcommand.
std::optional<int> run(const std::vector<std::string>& args, const std::string& folder,
                       std::ostream& out, std::ostream& err);

// The same for the program's arguments (argv[1] onward) in the current folder, on standard
// output and standard error.
std::optional<int> run_subcommand(int argc, char** argv);

// A class file the start-up scan would find, with the number it would give it. The files are
// not renamed: file is the name the class has on the disk now.
struct ClassOnFile {
    int number = 0;
    std::string file;
    std::string failure;  // why the file could not even be looked at; empty when it could
};

// The classes of the folder in the order of their numbers, by the scan's numbering rule.
std::vector<ClassOnFile> classes_on_file(platform::Disk& folder);

// A text as the screen shows it, in UTF-8: printable ASCII as itself, every other byte as the
// character its code page 437 code shows.
std::string as_shown(std::string_view bytes);

// True for a character that acts on a terminal rather than showing: the controls (U+0000 to
// U+001F, U+007F to U+009F) and the format characters (bidi overrides and isolates, zero-width
// blanks and joiners, the soft hyphen, tags and the rest of their kind).
bool is_control_or_format(char32_t c);

// "U+202E": a character by its code.
std::string code_point(char32_t c);

// Text of the command line or of a file (UTF-8) as a message may show it: every character as
// itself, but a control or format character as its code in angle brackets (<U+202E>) and a byte
// that is not UTF-8 as \xNN, so that nothing quoted can act on the terminal.
std::string printable(std::string_view text);

// One line on the error stream: "scoreloom: <command>: <text>".
void complain(std::ostream& err, std::string_view command, std::string_view text);

// Interrupts (SIGINT, SIGTERM, SIGHUP, SIGQUIT) held back while a command changes files: one that
// comes lands when the holder ends, after the files are whole or gone. pending() tells whether one
// has come meanwhile, so that a long task can stop at the next safe point.
class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

    bool pending() const;

  private:
    sigset_t held_{};
    sigset_t before_{};
};

}  // namespace scoreloom::cli
