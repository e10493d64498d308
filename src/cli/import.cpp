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
#include "cli/encoding.hpp"
#include "cli/folder_view.hpp"
#include "cli/input_file.hpp"
#include "cli/interrupts.hpp"
#include "cli/name_list.hpp"
#include "cli/refusal.hpp"
#include "cli/table.hpp"
#include "cli/text.hpp"
#include "cli/workbook.hpp"
#include "platform/disk.hpp"
#include "platform/folder_lock.hpp"
#include "record/class_file.hpp"
#include "record/class_reader.hpp"
#include "record/class_record.hpp"
#include "record/class_scan.hpp"
#include "record/history.hpp"

namespace scoreloom::cli {

const char* const kImportHelp =
    "  scoreloom import [OPTIONS] SUBJECT FILE\n"
    "      makes the next class from a list of student names, as CREATE NEW CLASS\n"
    "      would: one name a line (a row of a workbook), or with --columns a table\n"
    "      whose first row is a header, each name made of the COLUMNS named (by\n"
    "      header text or number) joined with \", \", as in\n"
    "      --columns \"Last Name,First Name\". FILE is text (the columns separated\n"
    "      by commas, semicolons or tabs) or an Excel workbook (.xlsx); - reads the\n"
    "      standard input.\n"
    "      --columns COLUMNS  the columns of the names (--csv COLUMNS does the same)\n"
    "      --sheet NAME       the sheet of a workbook to read, not the first\n"
    "      --encoding ENC     utf-8, utf-16 or windows-1252, when a text's byte-order\n"
    "                         mark or bytes do not tell it right\n"
    "      --delimiter D      ',', ';' or tab, when the header row does not tell it\n"
    "      --dry-run          shows how FILE was read and the names as they would be\n"
    "                         stored, and writes nothing\n";

namespace {

constexpr std::string_view kCommand = "import";
constexpr const char* kUsageLine =
    "Usage: scoreloom import [--columns COLUMNS] [--sheet NAME] [--encoding ENC]\n"
    "                        [--delimiter D] [--dry-run] SUBJECT FILE";

struct Options {
    bool dry_run = false;
    std::optional<std::string> columns;
    std::string columns_option;  // the option that named them: --columns, or --csv
    std::optional<std::string> sheet;
    std::optional<EncodingChoice> encoding;
    std::optional<char> delimiter;
    std::string subject;
    std::string file;
};

struct UsageError {
    std::string problem;
};

// The names of --columns (or --csv, the option), read as one CSV record so that a name holding a
// comma can be quoted.
std::vector<std::string> asked_columns(const std::string& columns, const std::string& option) {
    CsvReader reader(columns);
    std::optional<CsvRecord> record;
    try {
        record = reader.next();
        if (reader.next()) throw UsageError{option + " takes one line of column names"};
    } catch (const Refusal& r) {
        throw UsageError{option + " " + quoted(columns) + ": " + r.problem};
    }
    std::vector<std::string> asked;
    if (record) {
        for (const std::string& f : record->fields)
            asked.emplace_back(trim(f));
    }
    for (const std::string& wanted : asked) {
        if (wanted.empty()) {
            throw UsageError{option + " " + quoted(columns) + " names an empty column"};
        }
    }
    if (asked.empty()) throw UsageError{option + " needs the names or numbers of columns"};
    return asked;
}

// The value of the option at args[i] when it is the option named, given as "--name VALUE" or
// "--name=VALUE"; i is moved past it.
std::optional<std::string> value_of(const std::vector<std::string>& args, std::size_t& i,
                                    std::string_view name, std::string_view needs) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 == args.size())
            throw UsageError{std::string(name) + " needs " + std::string(needs)};
        return args[++i];
    }
    if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
        return a.substr(name.size() + 1);
    }
    return std::nullopt;
}

char delimiter_named(const std::string& value) {
    if (value == "," || value == ";" || value == "\t") return value[0];
    if (value == "tab" || value == "TAB") return '\t';
    throw UsageError{"--delimiter takes ',', ';' or tab, not " + quoted(value)};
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
        } else if (auto columns = value_of(args, i, "--columns", "the names of columns")) {
            o.columns = std::move(columns);
            o.columns_option = "--columns";
        } else if (auto csv = value_of(args, i, "--csv", "the names of columns")) {
            o.columns = std::move(csv);
            o.columns_option = "--csv";
        } else if (auto sheet = value_of(args, i, "--sheet", "the name of a sheet")) {
            o.sheet = std::move(sheet);
        } else if (auto encoding =
                       value_of(args, i, "--encoding", "utf-8, utf-16 or windows-1252")) {
            o.encoding = encoding_choice(*encoding);
            if (!o.encoding) {
                throw UsageError{"--encoding takes utf-8, utf-16 or windows-1252, not " +
                                 quoted(*encoding)};
            }
        } else if (auto delimiter = value_of(args, i, "--delimiter", "',', ';' or tab")) {
            o.delimiter = delimiter_named(*delimiter);
        } else {
            throw UsageError{"unknown option " + quoted(a)};
        }
    }
    if (operands.size() != 2) {
        throw UsageError{operands.size() < 2 ? "SUBJECT and FILE are needed"
                                             : "only SUBJECT and FILE are taken"};
    }
    if (o.delimiter && !o.columns) {
        throw UsageError{
            "--delimiter separates the columns that --columns names: without them "
            "FILE is read one name a line"};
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
    // The grade history has the class first, in a log of its own.
    record::HistoryRecording history(disk, disk);
    try {
        record::ClassChange made;
        made.kind = record::ChangeKind::kImported;
        made.file = name;
        made.after = record::format_new_class(r);
        made.new_class = true;
        history.record({made});
        disk.create(name, true);
        disk.write(*made.after);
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
    history.commit();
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

// The names of FILE as they will be stored, in its order, and how FILE was read.
struct NamesRead {
    std::vector<std::string> names;
    std::string how;  // "read as Windows-1252, separated by \";\"", "read from sheet \"7B\""
};

// FILE as its refusals name it.
std::string file_shown(const Options& o) {
    return o.file == "-" ? std::string("the standard input") : quoted(o.file);
}

// The names of a workbook's sheet.
NamesRead names_of_workbook(const Options& o, const std::vector<std::string>& asked,
                            std::string_view bytes) {
    if (o.encoding) {
        throw Refusal{
            "", file_shown(o) + " is a workbook, whose text needs no --encoding: leave it out"};
    }
    if (o.delimiter) {
        throw Refusal{
            "", file_shown(o) + " is a workbook, whose columns need no --delimiter: leave it out"};
    }
    const Sheet sheet = read_sheet(bytes, o.sheet, file_shown(o));
    NamesRead read;
    read.names = o.columns ? names_from_table(sheet.table, asked) : names_from_rows(sheet.table);
    read.how = "read from sheet " + quoted(sheet.name) + (o.columns ? "" : ", one name a row");
    return read;
}

// The names of a text file, in the encoding found or named.
NamesRead names_of_text(const Options& o, const std::vector<std::string>& asked,
                        std::string_view bytes) {
    if (o.sheet) {
        throw Refusal{"", file_shown(o) +
                              " is text, not a workbook with sheets: leave out "
                              "--sheet"};
    }
    const DecodedText text = decode_text(bytes, o.encoding);
    NamesRead read;
    read.how = std::string("read as ") + encoding_name(text.encoding);
    try {
        if (o.columns) {
            const char delimiter = o.delimiter.value_or(find_delimiter(text.text));
            read.names = names_from_table(csv_table(text.text, delimiter), asked);
            read.how += ", separated by " + delimiter_in_words(delimiter);
        } else {
            read.names = names_from_lines(text.text);
            read.how += ", one name a line";
        }
    } catch (Refusal& r) {
        // Text that is mostly UTF-8 but for a stray byte reads as Windows-1252 into letters the
        // screens lack (Ã for the first byte of é).
        if (r.cannot_show && text.guessed && text.encoding == Encoding::kWindows1252) {
            r.problem +=
                "; the file is not UTF-8 throughout, so it was read as Windows-1252: if it is "
                "in another encoding, name it with --encoding";
        }
        throw;
    }
    return read;
}

// FILE read and its names taken; refused when it holds none.
NamesRead names_of(const Options& o, const std::vector<std::string>& asked, std::istream& in) {
    const std::string bytes =
        o.file == "-" ? read_input_stream(in, "the standard input") : read_input_file(o.file);
    NamesRead read = looks_like_workbook(bytes) ? names_of_workbook(o, asked, bytes)
                                                : names_of_text(o, asked, bytes);
    if (read.names.empty()) throw Refusal{"", file_shown(o) + " holds no names"};
    return read;
}

// What a dry run shows: the file the class would take, and the names numbered as the roster
// numbers them.
void show_dry_run(std::ostream& out, const std::string& file_name, const std::string& subject,
                  const NamesRead& read) {
    const std::vector<std::string>& names = read.names;
    out << file_name << " would hold " << as_shown(subject) << ", " << students(names.size())
        << " (a dry run: nothing is written)\n"
        << read.how << "\n";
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
        if (o.columns) asked = asked_columns(*o.columns, o.columns_option);
    } catch (const UsageError& e) {
        complain(err, kCommand, e.problem);
        err << kUsageLine << "\n";
        return kExitUsage;
    }

    try {
        if (o.subject.empty()) throw Refusal{"", "the subject is empty"};
        const std::string subject = to_stored(o.subject, "the subject", record::kSubjectLength, "");
        const NamesRead read = names_of(o, asked, in);
        const std::vector<std::string>& names = read.names;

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
            show_dry_run(out, file_name, subject, read);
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
