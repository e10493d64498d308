// Listing the classes of the folder with their counts.
#include "cli/list.hpp"

#include "cli/cli.hpp"
#include "cli/text.hpp"
#include "record/class_reader.hpp"

namespace scoreloom::cli {

namespace {

// Builds the listing as one string and writes it in a single call at the end. A class that cannot
// be listed still gets its line, with the reason in it, and the loop goes on to the next. The
// status remembers that failure until the end.
constexpr std::string_view kCommand = "list";

}  // namespace

int list_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                 std::ostream& err) {
    if (!args.empty()) {
        complain(err, kCommand, "takes no arguments (usage: scoreloom list)");
        return kExitUsage;
    }
    int status = kExitDone;
    std::string text = "No.\tSubject\tStudents\tAssignments\n";
    for (const ClassOnFile& c : classes_on_file(folder)) {
        text += std::to_string(c.number) + "\t";
        // With no subject to show, the second tab keeps that column empty, so the reason starts in
        // the Students column, as it does for a class whose reading fails below.
        if (!c.failure.empty()) {
            text += "\t" + c.failure + "\n";
            status = kExitFailed;
            continue;
        }
        const record::ClassReading reading = record::read_class_on_disk(folder, c.file);
        text += as_shown(reading.subject) + "\t";
        if (!reading.read()) {
            text += as_shown(reading.failure) + "\n";
            status = kExitFailed;
            continue;
        }
        text += std::to_string(reading.record.student_count) + "\t" +
                std::to_string(reading.record.assignment_count) + "\n";
    }
    // A failed write outranks the status gathered in the loop.
    return write_out(out, text, err, kCommand, "the list") ? status : kExitFailed;
}

}  // namespace scoreloom::cli
