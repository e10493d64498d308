// Writing classes as CSV, to the standard output or as files written safely into a folder.
#include "cli/export.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "cli/cli.hpp"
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

// The files of export --all, written into one folder together: every file is written beside its
// name first and flushed, and only when all are whole do they take their names, with one flush of
// the folder for all the renames. A failure, or an interrupt, before the renames leaves the folder
// as it was; one during the renames leaves the files renamed so far whole and the others as they
// were. No temporary file is left either way.
class FolderWrite {
  public:
    FolderWrite(std::string dir, platform::FileCalls& calls) : dir_(std::move(dir)), calls_(calls) {
        if (dir_.back() != '/') dir_ += '/';
    }
    ~FolderWrite() { drop_temporaries(); }
    FolderWrite(const FolderWrite&) = delete;
    FolderWrite& operator=(const FolderWrite&) = delete;

    // Writes the file under its temporary name and leaves it open, not yet flushed. It gets the
    // permission bits of the regular file it is to replace (of the file a link there points to),
    // or 0666 less the umask when there is none, as every file the disk writes.
    void write(const std::string& name, std::string_view bytes) {
        Pending file{name, -1};
        struct stat st {};
        const int bits = calls_.stat(path(name), st) == 0 && S_ISREG(st.st_mode)
                             ? static_cast<int>(st.st_mode & kPermissionBits)
                             : -1;
        const std::string temp = path(temporary_name(name));
        // A leftover of a crash goes first; the file is then made anew, never through a link.
        if (calls_.unlink(temp) != 0 && errno != ENOENT) fail(name);
        file.fd = calls_.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                              bits >= 0 ? static_cast<mode_t>(bits) : 0666);
        if (file.fd < 0) fail(name);
        pending_.push_back(file);
        // The bits the umask took off a file that replaces another are given back; a file system
        // that refuses (FAT) leaves it no more open than the file it replaces.
        struct stat made {};
        if (bits >= 0 && (calls_.fstat(file.fd, made) != 0 ||
                          static_cast<int>(made.st_mode & kPermissionBits) != bits)) {
            calls_.fchmod(file.fd, static_cast<mode_t>(bits));
        }
        while (!bytes.empty()) {
            const ssize_t n = calls_.write(file.fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = ENOSPC;
                fail(name);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Flushes and closes every file written. The writing back of all of them is started first, so
    // that the file system takes them in as one: the flush of the first then commits what all
    // need, and the others' flushes find little left to do (a third of the time, 17 classes on a
    // journalling disk). Starting is only a hint: what a flush keeps is the same without it.
    void flush_files() {
#ifdef SYNC_FILE_RANGE_WRITE
        for (const Pending& file : pending_)
            ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        for (Pending& file : pending_) {
            if (calls_.fsync(file.fd) != 0) fail(file.name);
            const int fd = file.fd;
            file.fd = -1;
            if (calls_.close(fd) != 0) fail(file.name);
        }
    }

    // Gives the next file its name; false when every file has it.
    bool rename_next() {
        if (renamed_ == pending_.size()) return false;
        const Pending& file = pending_[renamed_];
        if (calls_.rename(path(temporary_name(file.name)), path(file.name)) != 0) fail(file.name);
        ++renamed_;
        return true;
    }

    // The names that files have taken so far, in order.
    std::vector<std::string> renamed() const {
        std::vector<std::string> names;
        for (std::size_t k = 0; k < renamed_; ++k)
            names.push_back(pending_[k].name);
        return names;
    }

    // One flush of the folder for every rename. A folder the file system cannot flush, or that
    // may be written but not opened for reading, has nothing more to do.
    void flush_folder() {
        if (renamed_ == 0) return;
        const int fd = calls_.open(dir_, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == EACCES) return;
            fail("");
        }
        const int synced = calls_.fsync(fd);
        const int err = errno;
        calls_.close(fd);
        if (synced != 0 && err != EINVAL && err != ENOTSUP) {
            errno = err;
            fail("");
        }
    }

    // Closes and deletes the files that have not taken their names.
    void drop_temporaries() {
        for (std::size_t k = renamed_; k < pending_.size(); ++k) {
            Pending& file = pending_[k];
            if (file.fd >= 0) calls_.close(file.fd);
            file.fd = -1;
            calls_.unlink(path(temporary_name(file.name)));
        }
        pending_.resize(renamed_);
    }

    // A failure: the file it concerns (empty for the folder itself) and its code.
    struct Failure {
        std::string name;
        int code;
    };

  private:
    struct Pending {
        std::string name;
        int fd;
    };

    static constexpr int kPermissionBits = 0777;  // read, write, execute of owner, group, others

    // The temporary name of a file being written: the class scan never takes it for a class.
    static std::string temporary_name(const std::string& name) {
        return "~" + name + ".NEW";
    }

    std::string path(const std::string& name) const {
        return dir_ + name;
    }

    [[noreturn]] static void fail(const std::string& name) {
        throw Failure{name, platform::failure_code_of(errno)};
    }

    std::string dir_;
    platform::FileCalls& calls_;
    std::vector<Pending> pending_;
    std::size_t renamed_ = 0;
};

int export_all(const std::string& dir, platform::Disk& folder, platform::FileCalls& calls,
               std::ostream& out, std::ostream& err) {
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

    std::optional<std::string> failure;
    std::vector<std::string> written;
    {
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
        written = target.renamed();
        if (!failure && written.size() < files.size()) {
            failure = "interrupted; " + std::to_string(files.size() - written.size()) +
                      " of the files were not written";
        }
        for (const std::string& name : written)
            out << name << '\n';
        out << std::flush;
        if (failure) complain(err, kCommand, *failure);
        // An interrupt that came meanwhile lands here, once no temporary file is left.
    }
    if (failure) return kExitFailed;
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
