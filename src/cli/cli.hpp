// The subcommands of the command line, which read the class files of a folder without the
// terminal, and what they share: the classes as the class selection numbers them, and how they
// tell a failure.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text.hpp"  // printable, with which main shows an argument it does not know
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

// One line on the error stream: "scoreloom: <command>: <text>".
void complain(std::ostream& err, std::string_view command, std::string_view text);

// Writes the text on the output and flushes it. When it does not get there (a full disk, a
// closed pipe), says so on the error stream ("<what> could not be written to the standard
// output") and gives false.
bool write_out(std::ostream& out, std::string_view text, std::ostream& err,
               std::string_view command, std::string_view what);

}  // namespace scoreloom::cli
