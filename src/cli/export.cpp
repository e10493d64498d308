// Writing classes as CSV, to the standard output or as files written safely into a folder.
#include "cli/export.hpp"

#include <sys/stat.h>

#include <memory>
#include <optional>

#include "cli/cli.hpp"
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

std::string csv_row(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        row += fields[i];
    }
    return row + "\r\n";
}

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
    out << class_csv(reading->record) << std::flush;
    if (!out) {
        complain(err, kCommand, "the class could not be written to the standard output");
        return kExitFailed;
    }
    return kExitDone;
}

int export_all(const std::string& dir, platform::Disk& folder, std::ostream& out,
               std::ostream& err) {
    if (const std::optional<std::string> why = not_a_folder(dir)) {
        complain(err, kCommand, *why);
        return kExitFailed;
    }
    // Every class is read before anything is written: a class that cannot be read leaves the
    // folder as it was.
    struct Ready {
        std::string name;
        std::string csv;
    };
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
    std::unique_ptr<platform::Disk> target = platform::make_posix_disk(dir);
    for (const Ready& f : files) {
        // The disk writes a temporary file beside the name, flushes it and only then renames
        // it: a failure leaves no file half-written.
        try {
            target->create(f.name);
            target->write(f.csv);
            target->close();
        } catch (const platform::DiskFailure& failure) {
            target->discard();
            complain(err, kCommand,
                     "cannot write " + f.name + " in " + as_shown(dir) + ": " +
                         record::code_in_words(failure.code));
            return kExitFailed;
        }
        out << f.name << '\n' << std::flush;
    }
    if (!out) {
        complain(err, kCommand, "the names written could not be shown on the standard output");
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace

int export_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                   std::ostream& err) {
    if (args.size() == 1 && args[0] != "--all") return export_one(args[0], folder, out, err);
    if (args.size() == 2 && args[0] == "--all") return export_all(args[1], folder, out, err);
    complain(err, kCommand, kUsage);
    return kExitUsage;
}

std::string csv_text(std::string_view text) {
    std::string field(text);
    if (!field.empty() &&
        (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@')) {
        field.insert(field.begin(), '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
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
    std::string name = number < 10 ? "0" + std::to_string(number) : std::to_string(number);
    name += ' ';
    for (const char c : subject) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
        name += kept ? c : '_';
    }
    return name + ".csv";
}

}  // namespace scoreloom::cli
