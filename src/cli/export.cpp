// Classes as CSV, one on the standard output or all of them as files put into a folder together,
// and as a workbook of one class or of all.
#include "cli/export.hpp"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/class_table.hpp"
#include "cli/cli.hpp"
#include "cli/csv.hpp"
#include "cli/folder_write.hpp"
#include "cli/interrupts.hpp"
#include "cli/text.hpp"
#include "cli/workbook_writer.hpp"
#include "platform/cp437.hpp"
#include "platform/file_calls.hpp"
#include "record/class_changes.hpp"
#include "record/class_reader.hpp"
#include "record/history_log.hpp"
#include "record/print_options.hpp"

namespace scoreloom::cli {

namespace {

constexpr std::string_view kCommand = "export";
constexpr std::string_view kUsage =
    "usage: scoreloom export N [--xlsx FILE] | scoreloom export --all DIR | scoreloom export --all "
    "--xlsx FILE";

// Why the folder cannot take files, or nothing when it is a folder; shown is its path in a message.
std::optional<std::string> not_a_folder(const std::string& path, const std::string& shown) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "there is no folder " + shown;
    if (!S_ISDIR(st.st_mode)) return shown + " is not a folder";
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

// The class that N names; when there is none, the complaint is made and status says why.
std::optional<ClassOnFile> class_named(const std::string& number_text, platform::Disk& folder,
                                       std::ostream& err, int& status) {
    const std::optional<int> number = class_number(number_text);
    if (!number) {
        complain(err, kCommand,
                 "not a class number: " + as_shown(number_text) + " (" + std::string(kUsage) + ")");
        status = kExitUsage;
        return std::nullopt;
    }
    const std::vector<ClassOnFile> classes = classes_on_file(folder);
    if (*number < 1 || *number > static_cast<int>(classes.size())) {
        complain(err, kCommand,
                 "there is no class " + number_text + " (the folder holds " +
                     std::to_string(classes.size()) +
                     (classes.size() == 1 ? " class)" : " classes)"));
        status = kExitFailed;
        return std::nullopt;
    }
    return classes[static_cast<std::size_t>(*number - 1)];
}

int export_one(const std::string& number_text, platform::Disk& folder, std::ostream& out,
               std::ostream& err) {
    int status = kExitDone;
    const std::optional<ClassOnFile> chosen = class_named(number_text, folder, err, status);
    if (!chosen) return status;
    std::string failure;
    const std::optional<record::ClassReading> reading =
        read_class_numbered(folder, *chosen, failure);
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
    if (const std::optional<std::string> why = not_a_folder(dir, as_shown(dir))) {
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

// FILE as the folder it goes into and its name there.
struct FilePlace {
    std::string dir;
    std::string name;
};

FilePlace place_of(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return {".", file};
    return {slash == 0 ? "/" : file.substr(0, slash), file.substr(slash + 1)};
}

// Why no file can be written as FILE (its folder is missing, or it is a folder), or nothing.
std::optional<std::string> not_for_a_file(const std::string& file) {
    const FilePlace place = place_of(file);
    if (std::optional<std::string> why = not_a_folder(place.dir, printable(place.dir))) return why;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return printable(file) + " is a folder";
    return std::nullopt;
}

// Why FILE is no place for a workbook because the program keeps its own file there (a class
// file, whether on file yet or not, the print options, the aside file, a temporary file, the
// grade history or anything in it), or nothing.
std::optional<std::string> one_of_ours(const std::string& file, const std::string& class_folder) {
    const FilePlace place = place_of(file);
    struct stat dir {};
    if (::stat(place.dir.c_str(), &dir) != 0) return std::nullopt;
    const auto is_dir = [&](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == dir.st_dev && st.st_ino == dir.st_ino;
    };
    const std::string& name = place.name;
    const bool own = platform::matches_class_pattern(name) || name == record::kPrintOptionsFile ||
                     name == record::kAsideFile || name == record::kHistoryFolder ||
                     name.starts_with('~');
    if ((own && is_dir(class_folder)) || is_dir(class_folder + "/" + record::kHistoryFolder)) {
        return printable(file) + " is a file SCORELOOM keeps its classes in";
    }
    return std::nullopt;
}

// Writes the workbook as FILE: under a temporary name beside it, flushed, then renamed over it,
// with interrupts held back until then. A failure is told on the error stream; one before the
// rename leaves FILE as it was. No temporary file is left either way. True when FILE is written
// and its folder flushed.
bool write_workbook(const std::string& file, const std::string& bytes, platform::FileCalls& calls,
                    std::ostream& err) {
    const FilePlace place = place_of(file);
    std::optional<std::string> failure;
    const InterruptsHeld held;
    FolderWrite target(place.dir, calls);
    try {
        target.write(place.name, bytes);
        if (!held.pending()) target.flush_files();
        if (!held.pending()) target.rename_next();
    } catch (const FolderWrite::Failure& f) {
        failure = "cannot write " + printable(file) + ": " + record::code_in_words(f.code);
    }
    target.drop_temporaries();
    try {
        target.flush_folder();
    } catch (const FolderWrite::Failure& f) {
        if (!failure) {
            failure = printable(file) +
                      " is written but its folder could not be flushed to the disk: " +
                      record::code_in_words(f.code);
        }
    }
    if (!failure && target.renamed().empty()) {
        failure = "interrupted; nothing was written to " + printable(file);
    }
    if (failure) complain(err, kCommand, *failure);
    // An interrupt that came meanwhile lands as this returns, once no temporary file is left.
    return !failure;
}

// The classes as a workbook in FILE. Every class is read, and the workbook made, before anything
// is written: a class that cannot be read leaves FILE as it was.
int export_workbook(const std::vector<ClassOnFile>& chosen, const std::string& file,
                    platform::Disk& folder, platform::FileCalls& calls, std::ostream& err) {
    const std::string nothing = "; nothing was written to " + printable(file);
    std::vector<record::ClassReading> readings;
    for (const ClassOnFile& c : chosen) {
        std::string failure;
        std::optional<record::ClassReading> reading = read_class_numbered(folder, c, failure);
        if (!reading) {
            complain(err, kCommand, failure + nothing);
            return kExitFailed;
        }
        readings.push_back(std::move(*reading));
    }
    std::vector<WorkbookClass> classes;
    for (std::size_t k = 0; k < chosen.size(); ++k)
        classes.push_back(
            WorkbookClass{chosen[k].number, readings[k].subject, &readings[k].record});
    std::string bytes;
    try {
        bytes = workbook_bytes(classes);
    } catch (const WorkbookFailure& f) {
        complain(err, kCommand, std::string("cannot make the workbook: ") + f.what() + nothing);
        return kExitFailed;
    }
    return write_workbook(file, bytes, calls, err) ? kExitDone : kExitFailed;
}

int export_xlsx(const std::string& which, const std::string& file, platform::Disk& folder,
                platform::FileCalls& calls, const std::string& class_folder, std::ostream& err) {
    std::vector<ClassOnFile> chosen;
    if (which == "--all") {
        chosen = classes_on_file(folder);
        if (chosen.empty()) {
            complain(err, kCommand,
                     "the folder holds no class; nothing was written to " + printable(file));
            return kExitFailed;
        }
    } else {
        int status = kExitDone;
        const std::optional<ClassOnFile> c = class_named(which, folder, err, status);
        if (!c) return status;
        chosen.push_back(*c);
    }
    for (const std::optional<std::string>& why :
         {not_for_a_file(file), one_of_ours(file, class_folder)}) {
        if (why) {
            complain(err, kCommand, *why);
            return kExitFailed;
        }
    }
    return export_workbook(chosen, file, folder, calls, err);
}

}  // namespace

int export_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                   std::ostream& err, const std::string& class_folder) {
    return export_command(args, folder, platform::system_file_calls(), out, err, class_folder);
}

int export_command(const std::vector<std::string>& args, platform::Disk& folder,
                   platform::FileCalls& calls, std::ostream& out, std::ostream& err,
                   const std::string& class_folder) {
    if (args.size() == 1 && args[0] != "--all") return export_one(args[0], folder, out, err);
    if (args.size() == 2 && args[0] == "--all" && args[1] != "--xlsx") {
        return export_all(args[1], folder, calls, out, err);
    }
    if (args.size() == 3 && args[1] == "--xlsx" && !args[2].empty()) {
        return export_xlsx(args[0], args[2], folder, calls, class_folder, err);
    }
    complain(err, kCommand, kUsage);
    return kExitUsage;
}

std::string class_csv(const record::ClassRecord& r) {
    std::string csv;
    for (const ExportRow& row : class_table(r)) {
        std::vector<std::string> fields;
        for (const ExportCell& cell : row)
            fields.push_back(cell.number ? cell.text : csv_text(cell.text));
        csv += csv_row(fields);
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
