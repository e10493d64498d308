// `scoreloom history` and `scoreloom restore`: the grade history of the folder read without the
// terminal, and a class brought back as it stood after a change.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace scoreloom::platform {
class Disk;
}

namespace scoreloom::cli {

// What `scoreloom --help` shows of the commands.
extern const char* const kHistoryHelp;

// `scoreloom history [N | --subject SUBJECT] [--student NAME]`, with the arguments after the
// word history: tab-separated with a header row, newest first. Returns 0, or 1 when the class or
// the history cannot be found or read (what can be read is shown first), 2 for a wrong command
// line.
int history_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                    std::ostream& err);

// `scoreloom restore [--dry-run] ID`, in the folder given (its lock taken), on a disk rooted in
// it. Returns 0 when the class was restored (or the dry run shown), 1 when refused with nothing
// changed, 2 for a wrong command line.
int restore_command(const std::vector<std::string>& args, const std::string& folder,
                    platform::Disk& disk, std::ostream& out, std::ostream& err);

}  // namespace scoreloom::cli
