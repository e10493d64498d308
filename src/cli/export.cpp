// Classes as CSV: one on the standard output, or all of them as files put into a folder together.
#include "cli/export.hpp"

#include <sys/stat.h>

#include <optional>

#include "cli/cli.hpp"
#include "cli/csv.hpp"
#include "cli/folder_write.hpp"
#include "cli/interrupts.hpp"
#include "cli/text.hpp"
#include "platform/cp437.hpp"
#include "platform/file_calls.hpp"
#include "record/averages.hpp"
#include "record/class_reader.hpp"

namespace scoreloom::cli {

namespace {

constexpr std::string_view kCommand = "export";
constexpr std::string_view kUsage = "usage: scoreloom export N | scoreloom export --all DIR";

// Averages of class files not written by the program can pass 999; the screen's template would
// show them as "%1000.5". Enough positions for any average a class file can hold, with the
// screen's rounding; the leading blanks are dropped.
constexpr std::string_view kCsvAverageTemplate = "#########.#";

std::string average_cell(const record::StudentAverage& a) {
    if (!a.has_grades()) return std::string(record::kNoGrades);
    const std::string text = record::with_template(a.average, kCsvAverageTemplate);
    return text.substr(text.find_first_not_of(' '));
}

std::string grade_cell(long grade) {
    if (grade <= record::kExcused) return "EX";
    return std::to_string(grade);
}

// Why DIR cannot take the files, or nothing when it is a folder.
std::optional<std::string> not_a_folder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "there is no folder " + as_shown(path);
    if (!S_ISDIR(st.st_mode)) return as_shown(path) + " is not a folder";
    return std::nullopt;
}

// The class of that number, read whole; on a failure the reason, and nothing.
std::optional<record::ClassReading> read_class_numbered(platform::Disk& folder,
                                                        const ClassOnFile& c,
                                                        std::string& failure) {
    const std::string cannot = "class " + std::to_string(c.number) + " cannot be read: ";
    if (!c.failure.empty()) {
        failure = cannot + c.failure;
        return std::nullopt;
    }
    record::ClassReading reading = record::read_class_on_disk(folder, c.file);
    if (!reading.read()) {
        failure = cannot + as_shown(reading.failure);
        return std::nullopt;
    }
    return reading;
}

// A class number as typed: 1 to 9 digits, nothing else.
std::optional<int> class_number(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

int export_one(const std::string& number_text, platform::Disk& folder, std::ostream& out,
               std::ostream& err) {
    const std::optional<int> number = class_number(number_text);
    if (!number) {
        complain(err, kCommand,
                 "not a class number: " + as_shown(number_text) + " (" + std::string(kUsage) + ")");
        return kExitUsage;
    }
    const std::vector<ClassOnFile> classes = classes_on_file(folder);
    if (*number < 1 || *number > static_cast<int>(classes.size())) {
        complain(err, kCommand,
                 "there is no class " + number_text + " (the folder holds " +
                     std::to_string(classes.size()) +
                     (classes.size() == 1 ? " class)" : " classes)"));
        return kExitFailed;
    }
    std::string failure;
    const std::optional<record::ClassReading> reading =
        read_class_numbered(folder, classes[static_cast<std::size_t>(*number - 1)], failure);
    if (!reading) {
        complain(err, kCommand, failure);
        return kExitFailed;
    }
    if (!write_out(out, class_csv(reading->record), err, kCommand, "the class")) return kExitFailed;
    return kExitDone;
}

// A file of export --all, ready to be written: its name and its text.
struct Ready {
    std::string name;
    std::string csv;
};

// Writes the files into DIR together and names on the output those that took their names, with
// interrupts held back until then; a failure is told on the error stream. True when every file
// was written.
bool write_files(const std::string& dir, platform::FileCalls& calls,
                 const std::vector<Ready>& files, std::ostream& out, std::ostream& err) {
    std::optional<std::string> failure;
    const InterruptsHeld held;
    FolderWrite target(dir, calls);
    try {
        for (const Ready& f : files) {
            if (held.pending()) break;
            target.write(f.name, f.csv);
        }
        if (!held.pending()) target.flush_files();
        while (!held.pending() && target.rename_next()) {
        }
    } catch (const FolderWrite::Failure& f) {
        failure = "cannot write " + f.name + " in " + as_shown(dir) + ": " +
                  record::code_in_words(f.code);
    }
    target.drop_temporaries();
    try {
        target.flush_folder();
    } catch (const FolderWrite::Failure& f) {
        if (!failure) {
            failure = "the files are in " + as_shown(dir) +
                      " but the folder could not be flushed to the disk: " +
                      record::code_in_words(f.code);
        }
    }
    const std::vector<std::string> written = target.renamed();
    if (!failure && written.size() < files.size()) {
        failure = "interrupted; " + std::to_string(files.size() - written.size()) +
                  " of the files were not written";
    }
    for (const std::string& name : written)
        out << name << '\n';
    out << std::flush;
    if (failure) complain(err, kCommand, *failure);
    // An interrupt that came meanwhile lands as this returns, once no temporary file is left.
    return !failure;
}

int export_all(const std::string& dir, platform::Disk& folder, platform::FileCalls& calls,
               std::ostream& out, std::ostream& err) {
    if (const std::optional<std::string> why = not_a_folder(dir)) {
        complain(err, kCommand, *why);
        return kExitFailed;
    }
    // Every class is read before anything is written: a class that cannot be read leaves the
    // folder as it was.
    std::vector<Ready> files;
    for (const ClassOnFile& c : classes_on_file(folder)) {
        std::string failure;
        const std::optional<record::ClassReading> reading = read_class_numbered(folder, c, failure);
        if (!reading) {
            complain(err, kCommand, failure + "; nothing was written to " + as_shown(dir));
            return kExitFailed;
        }
        files.push_back(
            Ready{file_name_for(c.number, reading->subject), class_csv(reading->record)});
    }
    if (!write_files(dir, calls, files, out, err)) return kExitFailed;
    if (!out) {
        complain(err, kCommand, "the names written could not be shown on the standard output");
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace

int export_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                   std::ostream& err) {
    return export_command(args, folder, platform::system_file_calls(), out, err);
}

int export_command(const std::vector<std::string>& args, platform::Disk& folder,
                   platform::FileCalls& calls, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && args[0] != "--all") return export_one(args[0], folder, out, err);
    if (args.size() == 2 && args[0] == "--all") return export_all(args[1], folder, calls, out, err);
    complain(err, kCommand, kUsage);
    return kExitUsage;
}

std::string class_csv(const record::ClassRecord& r) {
    std::vector<std::string> header = {"No.", "Student"};
    for (int i = 1; i <= r.assignment_count; ++i) {
        const record::Assignment& a = r.assignment(i);
        header.push_back(csv_text(as_shown(a.description) + " (" + as_shown(a.date) + ") x" +
                                  std::to_string(a.weight)));
    }
    header.emplace_back("Average");
    std::string csv = csv_row(header);
    for (int j = 1; j <= r.student_count; ++j) {
        std::vector<std::string> row = {record::number_label(j), csv_text(as_shown(r.name(j)))};
        for (int i = 1; i <= r.assignment_count; ++i)
            row.push_back(grade_cell(r.grade(i, j)));
        row.push_back(average_cell(record::student_average(r, j)));
        csv += csv_row(row);
    }
    return csv;
}

std::string file_name_for(int number, std::string_view subject) {
    // What file systems (a USB stick's among them) cannot hold, and what a shell reads as its own.
    constexpr std::string_view kReplaced = "/\\:*?\"<>|$`'!&;()[]{}#~%^=";
    std::string name = number < 10 ? "0" + std::to_string(number) : std::to_string(number);
    name += ' ';
    for (const char c : subject) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 128 && code != 255) {
            // A letter with an accent (or another character of the screen's set) as it shows.
            platform::cp437::append_glyph(name, code);
            continue;
        }
        // Control codes, and the blank that is not one (255), are replaced as well.
        const bool kept = code >= 32 && code < 127 && kReplaced.find(c) == std::string_view::npos;
        name += kept ? c : '_';
    }
    return name + ".csv";
}

}  // namespace scoreloom::cli
