// `scoreloom import`: reading the list of names (plain lines or CSV), turning it into the bytes the
// screens show, checking it against the limits and the classes on file, and writing the class.
#include "cli/import.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <vector>

#include "cli/cli.hpp"
#include "platform/cp437.hpp"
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

constexpr const char* kUsageLine =
    "Usage: scoreloom import [--csv COLUMNS] [--dry-run] SUBJECT FILE";

// No roster comes near this; it keeps a wrong FILE (a device, a disk image) from eating memory.
constexpr std::size_t kLargestInput = 4 * 1024 * 1024;

// A refusal: the problem, and where in FILE it is ("line 7", "row 3"; empty when nowhere).
struct Refusal {
    std::string where;
    std::string problem;
};

struct Options {
    bool dry_run = false;
    std::optional<std::string> columns;
    std::string subject;
    std::string file;
};

// ---- Characters ----------------------------------------------------------------------------

// A letter and a combining accent that code page 437 holds as one letter (text exported in
// decomposed form writes é as e and U+0301).
std::optional<char32_t> compose(char32_t base, char32_t mark) {
    struct Pair {
        char32_t base, mark, letter;
    };
    static constexpr Pair kPairs[] = {
        {U'C', 0x327, U'Ç'}, {U'c', 0x327, U'ç'}, {U'u', 0x308, U'ü'}, {U'U', 0x308, U'Ü'},
        {U'a', 0x308, U'ä'}, {U'A', 0x308, U'Ä'}, {U'e', 0x308, U'ë'}, {U'i', 0x308, U'ï'},
        {U'o', 0x308, U'ö'}, {U'O', 0x308, U'Ö'}, {U'y', 0x308, U'ÿ'}, {U'a', 0x301, U'á'},
        {U'e', 0x301, U'é'}, {U'E', 0x301, U'É'}, {U'i', 0x301, U'í'}, {U'o', 0x301, U'ó'},
        {U'u', 0x301, U'ú'}, {U'a', 0x300, U'à'}, {U'e', 0x300, U'è'}, {U'i', 0x300, U'ì'},
        {U'o', 0x300, U'ò'}, {U'u', 0x300, U'ù'}, {U'a', 0x302, U'â'}, {U'e', 0x302, U'ê'},
        {U'i', 0x302, U'î'}, {U'o', 0x302, U'ô'}, {U'u', 0x302, U'û'}, {U'a', 0x30A, U'å'},
        {U'A', 0x30A, U'Å'}, {U'n', 0x303, U'ñ'}, {U'N', 0x303, U'Ñ'},
    };
    for (const Pair& p : kPairs) {
        if (p.base == base && p.mark == mark) return p.letter;
    }
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    return "\"" + printable(text) + "\"";
}

// A name or subject quoted in a message: a long one only by its start, cut between characters.
std::string excerpt(std::string_view text) {
    constexpr std::size_t kShown = 60;
    if (text.size() <= kShown) return quoted(text);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return quoted(text.substr(0, cut)) + "...";
}

// A name or the subject as the class file stores it: printable ASCII as itself, every other
// character as the code page 437 byte the screens show it with. `what` names it in a refusal.
std::string to_stored(std::string_view text, const std::string& what, std::size_t limit,
                      const std::string& where) {
    std::u32string chars;
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> c = platform::cp437::next_utf8(text, i);
        if (!c) throw Refusal{where, what + " " + excerpt(text) + " is not UTF-8 text"};
        if (*c >= 0x300 && *c <= 0x36F && !chars.empty()) {
            if (const auto letter = compose(chars.back(), *c)) {
                chars.back() = *letter;
                continue;
            }
        }
        chars += *c;
    }
    std::string bytes;
    for (char32_t c : chars) {
        // A control or format character is named by its code only: written as it is, it would
        // act on the terminal (a right-to-left override turns the rest of the line around).
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            throw Refusal{where, what + " " + excerpt(text) + " holds " + code_point(c) +
                                     ", a control character"};
        }
        const std::optional<std::uint8_t> code = platform::cp437::from_unicode(c);
        if (!code && is_control_or_format(c)) {
            throw Refusal{where, what + " " + excerpt(text) + " holds " + code_point(c) +
                                     ", a character the screens cannot show"};
        }
        if (!code) {
            std::string glyph;
            platform::cp437::append_utf8(glyph, c);
            throw Refusal{where, what + " " + excerpt(text) + " holds " + glyph + " (" +
                                     code_point(c) + "), a character the screens cannot show"};
        }
        bytes += static_cast<char>(*code);
    }
    if (bytes.size() > limit) {
        throw Refusal{where, what + " " + excerpt(text) + " has " + std::to_string(bytes.size()) +
                                 " characters; at most " + std::to_string(limit) + " are allowed"};
    }
    return bytes;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// ---- Reading FILE ---------------------------------------------------------------------------

std::string too_large() {
    return "it is larger than " + std::to_string(kLargestInput / (1024 * 1024)) +
           " MB, far more than a roster";
}

std::string read_stream(std::istream& in, const std::string& shown_name) {
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLargestInput) throw Refusal{"", shown_name + ": " + too_large()};
    }
    if (in.bad()) throw Refusal{"", shown_name + " cannot be read"};
    return bytes;
}

// How long a named pipe may go without a program that writes to it before it is refused: ample
// for a writer started in the background just before the command (`cat list >pipe &`).
constexpr std::chrono::milliseconds kWriterWait{2000};

// Closes a descriptor at the end of its scope.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

// Waits until the descriptor can be read or its writer has gone, for at most the time given
// (forever when negative).
void wait_readable(int fd, int millis) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, millis) < 0 && errno == EINTR) {
    }
}

// FILE whole. It is opened without waiting, so that a named pipe no program writes to never holds
// the command: a writer that is there (a pipe of the shell's `<(...)`, a program writing into a
// named pipe) is waited for as long as it writes; a named pipe that no program opens for writing
// within kWriterWait is refused.
std::string read_file(const std::string& path) {
    const std::string name = quoted(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw Refusal{"", name + " cannot be opened: " + std::strerror(errno)};
    const OpenFile file{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        throw Refusal{"", name + " is a folder, not a file"};
    }
    // Only a named pipe can be empty for want of a writer; anything else ends where it ends.
    bool writer_seen = !S_ISFIFO(st.st_mode);
    const auto give_up = std::chrono::steady_clock::now() + kWriterWait;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            writer_seen = true;
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > kLargestInput) throw Refusal{"", name + ": " + too_large()};
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A writer is there and has sent nothing yet (or a terminal waits for typing).
            writer_seen = true;
            wait_readable(fd, -1);
            continue;
        }
        if (n < 0) throw Refusal{"", name + " cannot be read: " + std::strerror(errno)};
        if (writer_seen) break;
        // A named pipe with no writer: one may not have opened it yet, or it came and went
        // without writing (then the pipe reports the hang-up, and its text was empty).
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw Refusal{"", name + " is a named pipe that no program opened for writing within " +
                                  std::to_string(kWriterWait.count() / 1000) + " seconds"};
        }
        wait_readable(fd, static_cast<int>(left.count()) + 1);
    }
    return bytes;
}

void skip_byte_order_mark(std::string_view& text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
}

// ---- The names ------------------------------------------------------------------------------

// The names as they will be stored, in the order of FILE; refuses the 51st.
class Roster {
  public:
    void add(std::string_view text, const std::string& where) {
        if (names_.size() == static_cast<std::size_t>(record::kMaxStudents)) {
            throw Refusal{where, "a 51st name; a class holds at most 50 students"};
        }
        names_.push_back(to_stored(text, "the name", record::kNameLength, where));
    }
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
};

std::vector<std::string> plain_names(std::string_view text) {
    skip_byte_order_mark(text);
    Roster roster;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (!line.empty()) roster.add(line, "line " + std::to_string(line_number));
    }
    return roster.names();
}

// One CSV record (RFC 4180) and the row it is, the header being row 1.
struct Record {
    std::vector<std::string> fields;
    int row = 0;
};

// Reads the records of CSV text: fields separated by commas, records by CR LF or LF; a field in
// double quotes may hold commas, line ends and doubled quotes.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    std::optional<Record> next() {
        if (pos_ >= text_.size()) return std::nullopt;
        Record record;
        record.row = ++row_;
        const std::string where = "row " + std::to_string(row_);
        for (;;) {
            std::size_t p = pos_;
            while (p < text_.size() && is_blank(text_[p]))
                ++p;
            std::string field;
            if (p < text_.size() && text_[p] == '"') {
                pos_ = p;
                field = read_quoted(where);
                while (pos_ < text_.size() && is_blank(text_[pos_]))
                    ++pos_;
            } else {
                while (pos_ < text_.size() && text_[pos_] != ',' && !at_record_end())
                    field += text_[pos_++];
            }
            record.fields.push_back(std::move(field));
            if (pos_ >= text_.size()) return record;
            if (text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (at_record_end()) {
                pos_ += text_[pos_] == '\r' ? 2 : 1;
                return record;
            }
            throw Refusal{where, "text follows the closing quote of a field"};
        }
    }

  private:
    bool at_record_end() const {
        return text_[pos_] == '\n' ||
               (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
    }

    std::string read_quoted(const std::string& where) {
        std::string value;
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= text_.size()) throw Refusal{where, "a quoted field is never closed"};
            const char c = text_[pos_++];
            if (c != '"') {
                value += c;
            } else if (pos_ < text_.size() && text_[pos_] == '"') {
                value += '"';
                ++pos_;
            } else {
                return value;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int row_ = 0;
};

// The columns named by --csv, as indexes into the header's fields.
std::vector<std::size_t> header_columns(const std::vector<std::string>& asked,
                                        const Record& header) {
    const std::string where = "row " + std::to_string(header.row);
    std::vector<std::size_t> indexes;
    for (const std::string& wanted : asked) {
        if (wanted.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long n = wanted.size() > 9 ? 0 : std::stoul(wanted);
            if (n < 1 || n > header.fields.size()) {
                throw Refusal{where, "there is no column " + wanted + ": the header has " +
                                         std::to_string(header.fields.size()) + " columns"};
            }
            indexes.push_back(n - 1);
            continue;
        }
        std::vector<std::size_t> found;
        for (std::size_t k = 0; k < header.fields.size(); ++k) {
            if (trim(header.fields[k]) == wanted) found.push_back(k);
        }
        if (found.empty()) {
            std::string list;
            for (const std::string& f : header.fields)
                list += (list.empty() ? "" : ", ") + quoted(trim(f));
            throw Refusal{where, "the header has no column " + quoted(wanted) +
                                     " (its columns: " + list + ")"};
        }
        if (found.size() > 1) {
            throw Refusal{where, "the header has two columns " + quoted(wanted) + " (" +
                                     std::to_string(found[0] + 1) + " and " +
                                     std::to_string(found[1] + 1) +
                                     "): name the one meant by its number"};
        }
        indexes.push_back(found[0]);
    }
    return indexes;
}

std::vector<std::string> csv_names(std::string_view text, const std::vector<std::string>& asked) {
    skip_byte_order_mark(text);
    CsvReader reader(text);
    const std::optional<Record> header = reader.next();
    if (!header) return {};
    const std::vector<std::size_t> columns = header_columns(asked, *header);
    Roster roster;
    while (const std::optional<Record> record = reader.next()) {
        // An empty line between the rows is no student.
        if (record->fields.size() == 1 && trim(record->fields[0]).empty()) continue;
        const std::string where = "row " + std::to_string(record->row);
        std::string name;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] >= record->fields.size()) {
                const std::size_t n = record->fields.size();
                throw Refusal{where, "the row has " + std::to_string(n) +
                                         (n == 1 ? " field" : " fields") + " and no column " +
                                         quoted(asked[k])};
            }
            // A part left empty (a student with one name) is left out with its separator.
            const std::string_view part = trim(record->fields[columns[k]]);
            if (part.empty()) continue;
            if (!name.empty()) name += ", ";
            name += part;
        }
        if (!name.empty()) roster.add(name, where);
    }
    return roster.names();
}

// ---- The command line -----------------------------------------------------------------------

struct UsageError {
    std::string problem;
};

// The names of --csv, read as one CSV record so that a name holding a comma can be quoted.
std::vector<std::string> asked_columns(const std::string& columns) {
    CsvReader reader(columns);
    std::optional<Record> record;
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

// ---- The folder ---------------------------------------------------------------------------

// The folder as the scan sees it, with its renames kept in memory only: the class list that the
// next start-up shows, found without changing a file.
class LookingDisk final : public platform::Disk {
  public:
    explicit LookingDisk(platform::Disk& disk) : disk_(disk) {}

    void probe(const std::string& name) override { disk_.probe(actual(name, DiskOp::kProbe)); }
    void open_read(const std::string& name) override {
        disk_.open_read(actual(name, DiskOp::kOpenRead));
    }
    std::string read_line() override { return disk_.read_line(); }
    void close() override { disk_.close(); }
    void discard() override { disk_.discard(); }
    void rename(const std::string& from, const std::string& to) override {
        const std::string was = actual(from, DiskOp::kRename);
        disk_.probe(was);
        moved_[to] = was;
        moved_.erase(from);
        gone_.insert(from);
        gone_.erase(to);
    }
    void create(const std::string& name, bool, int) override { refuse(DiskOp::kCreate, name); }
    void write(std::string_view) override { refuse(DiskOp::kWrite, ""); }
    void remove(const std::string& name) override { refuse(DiskOp::kRemove, name); }
    void remove_class_files() override { refuse(DiskOp::kRemoveClassFiles, ""); }
    // The view only looks: leftovers stay for the program's own start-up.
    void remove_leftovers(std::span<const std::string_view>) override {}
    std::string read_file(const std::string& name) override {
        return disk_.read_file(actual(name, DiskOp::kReadFile));
    }
    int permissions(const std::string& name) override {
        try {
            return disk_.permissions(actual(name, DiskOp::kProbe));
        } catch (const platform::DiskFailure&) {
            return platform::kPermissionsOfReplaced;  // renamed away: no file there
        }
    }

  private:
    using DiskOp = platform::DiskOp;

    [[noreturn]] static void refuse(DiskOp op, const std::string& name) {
        throw platform::DiskFailure(platform::code::kPermissionDenied, op, name);
    }

    std::string actual(const std::string& name, DiskOp op) const {
        if (const auto m = moved_.find(name); m != moved_.end()) return m->second;
        if (gone_.count(name) != 0) {
            throw platform::DiskFailure(platform::code::kFileNotFound, op, name);
        }
        return name;
    }

    platform::Disk& disk_;
    std::map<std::string, std::string> moved_;  // a name and the file it stands for
    std::set<std::string> gone_;                // names renamed away
};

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
    err << "scoreloom: import: ";
    if (!r.where.empty()) {
        err << (file == "-" ? std::string("standard input") : printable(file)) << ", " << r.where
            << ": ";
    }
    err << r.problem << "\n";
    return kExitFailed;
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
        err << "scoreloom: import: " << e.problem << "\n" << kUsageLine << "\n";
        return kExitUsage;
    }

    try {
        if (o.subject.empty()) throw Refusal{"", "the subject is empty"};
        const std::string subject = to_stored(o.subject, "the subject", record::kSubjectLength, "");
        const std::string text =
            o.file == "-" ? read_stream(in, "the standard input") : read_file(o.file);
        const std::vector<std::string> names =
            o.columns ? csv_names(text, asked) : plain_names(text);
        if (names.empty()) {
            throw Refusal{
                "", (o.file == "-" ? "the standard input" : quoted(o.file)) + " holds no names"};
        }

        // FILE is read whole before the folder is locked, so that a pipe slow to fill never keeps
        // the program out of it. While the program (or another import) works in the folder,
        // nothing here may change it.
        const platform::FolderLock lock(folder);
        if (lock.taken()) throw Refusal{"", platform::folder_taken_message(folder)};

        LookingDisk looking(disk);
        const std::vector<std::string> listed = scan(looking);
        check_room(listed, subject);
        const std::string file_name = record::class_file_name(static_cast<int>(listed.size()) + 1);

        if (o.dry_run) {
            out << file_name << " would hold " << as_shown(subject) << ", "
                << students(names.size()) << " (a dry run: nothing is written)\n";
            for (std::size_t j = 0; j < names.size(); ++j) {
                out << (j < 9 ? " " : "") << j + 1 << ". " << as_shown(names[j]) << "\n";
            }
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
        err << "scoreloom: import: internal error: " << e.what() << "\n";
        return kExitFailed;
    }
}

}  // namespace scoreloom::cli
