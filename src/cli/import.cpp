// `scoreloom import`: its options, and its steps from the list of names read to the class written.
#include "cli/import.hpp"

#include <exception>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/cli.hpp"
#include "cli/csv.hpp"
#include "cli/folder_view.hpp"
#include "cli/input_file.hpp"
#include "cli/interrupts.hpp"
#include "cli/name_list.hpp"
#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "platform/disk.hpp"
#include "platform/folder_lock.hpp"
#include "record/class_file.hpp"
#include "record/class_reader.hpp"
#include "record/class_record.hpp"
#include "record/class_scan.hpp"

namespace scoreloom::cli {

const char* const kImportHelp =
    "  scoreloom import [--csv COLUMNS] [--dry-run] SUBJECT FILE\n"
    "      makes the next class from a list of student names, as CREATE NEW CLASS\n"
    "      would: one name a line, or with --csv a CSV file whose first row is a\n"
    "      header, each name taken from the COLUMNS named (by header text or number,\n"
    "      joined with \", \", e.g. --csv \"Last Name,First Name\"). FILE - reads the\n"
    "      standard input. --dry-run shows the names as they would be stored and\n"
    "      writes nothing.\n";

namespace {

constexpr std::string_view kCommand = "import";
constexpr const char* kUsageLine =
    "Usage: scoreloom import [--csv COLUMNS] [--dry-run] SUBJECT FILE";

struct Options {
    bool dry_run = false;
    std::optional<std::string> columns;
    std::string subject;
    std::string file;
};

struct UsageError {
    std::string problem;
};

// The names of --csv, read as one CSV record so that a name holding a comma can be quoted.
std::vector<std::string> asked_columns(const std::string& columns) {
    CsvReader reader(columns);
    std::optional<CsvRecord> record;
    try {
        record = reader.next();
        if (reader.next()) throw UsageError{"--csv takes one line of column names"};
    } catch (const Refusal& r) {
        throw UsageError{"--csv " + quoted(columns) + ": " + r.problem};
    }
    std::vector<std::string> asked;
    if (record) {
        for (const std::string& f : record->fields)
            asked.emplace_back(trim(f));
    }
    for (const std::string& wanted : asked) {
        if (wanted.empty()) throw UsageError{"--csv " + quoted(columns) + " names an empty column"};
    }
    if (asked.empty()) throw UsageError{"--csv needs the names or numbers of columns"};
    return asked;
}

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> operands;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_end || a == "-" || a.empty() || a[0] != '-') {
            operands.push_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--dry-run") {
            o.dry_run = true;
        } else if (a == "--csv") {
            if (i + 1 == args.size()) throw UsageError{"--csv needs the names of columns"};
            o.columns = args[++i];
        } else if (a.rfind("--csv=", 0) == 0) {
            o.columns = a.substr(6);
        } else {
            throw UsageError{"unknown option " + quoted(a)};
        }
    }
    if (operands.size() != 2) {
        throw UsageError{operands.size() < 2 ? "SUBJECT and FILE are needed"
                                             : "only SUBJECT and FILE are taken"};
    }
    o.subject = operands[0];
    o.file = operands[1];
    return o;
}

// ---- The steps ----------------------------------------------------------------------------

// A failure of the disk in words, with the file it concerns; the scan reads only the first
// line of each file.
std::string in_words(const platform::DiskFailure& f) {
    return record::failure_in_words(f, f.name, f.op == platform::DiskOp::kReadLine ? 1 : 0);
}

// The subjects of the class list as start-up builds it, in slot order, renumbering the class
// files on this disk.
std::vector<std::string> scan(platform::Disk& disk) {
    std::vector<std::string> subjects;
    try {
        record::renumber_class_files(
            disk, [&](const std::string& subject) { subjects.push_back(subject); });
    } catch (const platform::DiskFailure& f) {
        disk.discard();
        throw Refusal{"", "the class files on file cannot be listed (" + in_words(f) + ")"};
    }
    return subjects;
}

std::string without_trailing_blanks(std::string_view s) {
    return std::string(s.substr(0, s.find_last_not_of(' ') + 1));
}

void check_room(const std::vector<std::string>& subjects, const std::string& subject) {
    if (subjects.size() >= static_cast<std::size_t>(record::kMaxClasses)) {
        throw Refusal{"", "17 classes are on file already, the most a folder holds"};
    }
    // The class list would show two classes alike.
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        if (without_trailing_blanks(subjects[s]) == without_trailing_blanks(subject)) {
            throw Refusal{"", "class " + std::to_string(s + 1) + " on file has the subject " +
                                  quoted(as_shown(subject)) + " already"};
        }
    }
}

std::string students(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " student" : " students");
}

// Creates the file of the slot exclusively, written whole through a temporary file.
void write_class(platform::Disk& disk, int slot, const std::string& subject,
                 const std::vector<std::string>& names) {
    record::ClassRecord r;
    record::clear_class(r);
    r.subject = subject;
    r.student_count = static_cast<int>(names.size());
    for (std::size_t j = 0; j < names.size(); ++j)
        r.roster[j] = names[j];
    const std::string name = record::class_file_name(slot);
    try {
        disk.create(name, true);
        disk.write(record::format_new_class(r));
        disk.close();
    } catch (const platform::DiskFailure& f) {
        // A file being written that failed replaces nothing and leaves nothing behind.
        disk.discard();
        if (f.code == platform::code::kFileExists) {
            throw Refusal{"", name + " is in the folder already; it was left as it is"};
        }
        throw Refusal{
            "", "the class could not be written (" + in_words(f) + "); no class file was made"};
    }
}

int refused(std::ostream& err, const std::string& file, const Refusal& r) {
    std::string text = r.problem;
    if (!r.where.empty()) {
        const std::string source = file == "-" ? std::string("standard input") : printable(file);
        text = source + ", " + r.where + ": " + text;
    }
    complain(err, kCommand, text);
    return kExitFailed;
}

// The names of FILE as they will be stored, in its order; refused when it holds none.
std::vector<std::string> names_of(const Options& o, const std::vector<std::string>& asked,
                                  std::istream& in) {
    const std::string text =
        o.file == "-" ? read_input_stream(in, "the standard input") : read_input_file(o.file);
    std::vector<std::string> names =
        o.columns ? names_from_csv(text, asked) : names_from_lines(text);
    if (names.empty()) {
        throw Refusal{"",
                      (o.file == "-" ? "the standard input" : quoted(o.file)) + " holds no names"};
    }
    return names;
}

// What a dry run shows: the file the class would take, and the names numbered as the roster
// numbers them.
void show_dry_run(std::ostream& out, const std::string& file_name, const std::string& subject,
                  const std::vector<std::string>& names) {
    out << file_name << " would hold " << as_shown(subject) << ", " << students(names.size())
        << " (a dry run: nothing is written)\n";
    for (std::size_t j = 0; j < names.size(); ++j) {
        out << (j < 9 ? " " : "") << j + 1 << ". " << as_shown(names[j]) << "\n";
    }
}

}  // namespace

int import_command(const std::vector<std::string>& args, const std::string& folder,
                   std::istream& in, std::ostream& out, std::ostream& err) {
    const std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
    return import_command(args, folder, *disk, in, out, err);
}

int import_command(const std::vector<std::string>& args, const std::string& folder,
                   platform::Disk& disk, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsageLine << "\n" << kImportHelp;
        return kExitDone;
    }
    Options o;
    std::vector<std::string> asked;
    try {
        o = parse_options(args);
        if (o.columns) asked = asked_columns(*o.columns);
    } catch (const UsageError& e) {
        complain(err, kCommand, e.problem);
        err << kUsageLine << "\n";
        return kExitUsage;
    }

    try {
        if (o.subject.empty()) throw Refusal{"", "the subject is empty"};
        const std::string subject = to_stored(o.subject, "the subject", record::kSubjectLength, "");
        const std::vector<std::string> names = names_of(o, asked, in);

        // FILE is read whole before the folder is locked, so that a pipe slow to fill never keeps
        // the program out of it. While the program (or another import) works in the folder,
        // nothing here may change it.
        const platform::FolderLock lock(folder);
        if (lock.taken()) throw Refusal{"", platform::folder_taken_message(folder)};

        FolderView view(disk);
        const std::vector<std::string> listed = scan(view);
        check_room(listed, subject);
        const std::string file_name = record::class_file_name(static_cast<int>(listed.size()) + 1);

        if (o.dry_run) {
            show_dry_run(out, file_name, subject, names);
            return kExitDone;
        }

        // The same scan for real: it renumbers the class files as the next start-up would. An
        // interrupt lands after the class is written and reported, never between the steps of the
        // exclusive creation (a stop there would leave the temporary name behind as a second link
        // to the new class file).
        const InterruptsHeld held;
        const std::vector<std::string> on_file = scan(disk);
        check_room(on_file, subject);
        const int slot = static_cast<int>(on_file.size()) + 1;
        write_class(disk, slot, subject, names);
        out << "Wrote " << record::class_file_name(slot) << ": " << as_shown(subject) << ", "
            << students(names.size()) << std::endl;
        return kExitDone;
    } catch (const Refusal& r) {
        return refused(err, o.file, r);
    } catch (const std::exception& e) {
        complain(err, kCommand, std::string("internal error: ") + e.what());
        return kExitFailed;
    }
}

}  // namespace scoreloom::cli
