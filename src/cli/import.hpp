// `scoreloom import`: a new class made from the school's list of names, as NEW CLASS makes one.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace scoreloom::platform {
class Disk;
}

namespace scoreloom::cli {

// What `scoreloom --help` shows of the command.
extern const char* const kImportHelp;

// Runs `scoreloom import` with the arguments after the word import, in the folder given. FILE -
// reads the input stream. Prints one line on out when the class is written (or the numbered names
// of a dry run), one line on err when it is refused. Returns the exit status: 0 done, 1 refused
// with nothing written, 2 a usage error.
int import_command(const std::vector<std::string>& args, const std::string& folder,
                   std::istream& in, std::ostream& out, std::ostream& err);

// The same on a disk rooted in that folder.
int import_command(const std::vector<std::string>& args, const std::string& folder,
                   platform::Disk& disk, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace scoreloom::cli
