// `scoreloom import` as a teacher uses it: the school's list in, the class file out byte for byte,
// or one line naming what is wrong and nothing written.
#include "cli/import.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <thread>

#include "cli_fixtures.hpp"
#include "platform/folder_lock.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::cli {
namespace {

namespace fs = std::filesystem;
using platform::DiskOp;
using testing::class_file;
using testing::Harness;
using testing::import;
using testing::lines;
using testing::numbered_names;
using testing::Ran;
namespace code = platform::code;

// A command line and its input that the command refuses with one line, writing nothing.
struct Refusal {
    // Label for SCOPED_TRACE, so a failed check names its case; the command never sees it.
    const char* what;
    // The full argument list, options first and then SUBJECT and FILE; "-" as FILE makes the
    // command read the input given below.
    std::vector<std::string> args;
    std::string input;
    // All of standard error, with the program's prefix and the final line end. It is compared for
    // equality, so a second line of output would fail the case too.
    std::string err;
};

// Each case in a folder of its own: status 1, the line expected, nothing out, no file made.
void expect_each_refused(std::span<const Refusal> cases) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each case keeps one case's files out of the next, so the empty folder
        // checked below is the work of this command alone.
        Harness h;
        const Ran ran = import(h, c.args, c.input);
        // Status 1 means the command line was understood but its content refused; a malformed
        // command line gives 2, which UsageErrorsExitWithTwo checks.
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(h.file_names().empty());
    }
}

// Ends each name with LF, the last one too, so name k stands on line k; the expected line numbers
// in the tests rely on this.
std::string name_lines(int n) {
    std::string out;
    for (const std::string& name : numbered_names(n))
        out += name + "\n";
    return out;
}

// A disk that hands every operation on to another; the tests' disks change one of them.
class ForwardingDisk : public platform::Disk {
  public:
    // Only a reference is kept, so the inner disk must outlive this one. The tests declare the
    // harness first and wrap its disk afterwards.
    explicit ForwardingDisk(platform::Disk& inner) : inner_(inner) {}
    void probe(const std::string& name) override { inner_.probe(name); }
    void open_read(const std::string& name) override { inner_.open_read(name); }
    std::string read_line() override { return inner_.read_line(); }
    // A derived disk that changes this step still calls the version here, so the real work reaches
    // the inner disk and only the added event differs.
    void create(const std::string& name, bool exclusive, int permissions) override {
        inner_.create(name, exclusive, permissions);
    }
    void write(std::string_view bytes) override { inner_.write(bytes); }
    void close() override { inner_.close(); }
    void discard() override { inner_.discard(); }
    void rename(const std::string& from, const std::string& to) override {
        inner_.rename(from, to);
    }
    void remove(const std::string& name) override { inner_.remove(name); }
    void remove_class_files() override { inner_.remove_class_files(); }
    void remove_leftovers(std::span<const std::string_view> other_ends) override {
        inner_.remove_leftovers(other_ends);
    }
    std::string read_file(const std::string& name) override { return inner_.read_file(name); }
    int permissions(const std::string& name) override { return inner_.permissions(name); }
    std::vector<std::string> list_folder(const std::string& folder) override {
        return inner_.list_folder(folder);
    }
    void make_folder(const std::string& name) override { inner_.make_folder(name); }
    std::uint64_t file_size(const std::string& name) override { return inner_.file_size(name); }
    std::string read_part(const std::string& name, std::uint64_t offset,
                          std::size_t length) override {
        return inner_.read_part(name, offset, length);
    }
    void write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                  int permissions) override {
        inner_.write_at(name, offset, bytes, permissions);
    }

  private:
    // Not owned: destroying the wrapper leaves the inner disk as it is.
    platform::Disk& inner_;
};

TEST(Import, WritesTheClassNewClassWouldWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string input;
        std::vector<std::string> names;  // as stored: code page 437 bytes
    };
    // The header ends in CR LF while the rows of some cases end in LF alone, so those inputs also
    // show that both line ends may be mixed in one file.
    const std::string kHeader = "Student ID,Last Name,First Name,Grade\r\n";
    // Some literals are split after a hex escape because the escape takes all the hex digits that
    // follow: in "\xA4ez" the e would become part of the number. For the columns, "--csv=3,2"
    // takes field 3 and then field 2 and joins them with a comma and a blank, giving "John,
    // Adams"; a row with only one of the names filled, as "Cher,", gives that name without a
    // comma.
    const Case cases[] = {
        {"blanks and empty lines",
         {},
         "  ADAMS, JOHN  \n\n\t BAKER, MARY\t\n   \n",
         {"ADAMS, JOHN", "BAKER, MARY"}},
        {"CR LF", {}, "ADAMS, JOHN\r\nBAKER, MARY\r\n", {"ADAMS, JOHN", "BAKER, MARY"}},
        {"a byte-order mark, no last line end",
         {},
         "\xEF\xBB\xBF"
         "ADAMS, JOHN\nBAKER, MARY",
         {"ADAMS, JOHN", "BAKER, MARY"}},
        {"case and inner blanks as typed",
         {},
         "de la Cruz,  Ana\nMcAdams\n",
         {"de la Cruz,  Ana", "McAdams"}},
        {"accented names",
         {},
         "Jos\u00e9 N\u00fa\u00f1ez\nZo\u00eb \u00c7elik\n\u00c5sa Str\u00f6m\n",
         {"Jos\x82 N\xA3\xA4"
          "ez",
          "Zo\x89 \x80"
          "elik",
          "\x8F"
          "sa Str\x94m"}},
        {"accents written as combining marks",
         {},
         "Jose\u0301 Nu\u0301n\u0303ez\n",
         {"Jos\x82 N\xA3\xA4"
          "ez"}},
        {"CSV columns by header text",
         {"--csv", "Last Name,First Name"},
         kHeader + "1001,N\u00fa\u00f1ez,Jos\u00e9,9\r\n1002,Adams,John,9\r\n",
         {"N\xA3\xA4"
          "ez, Jos\x82",
          "Adams, John"}},
        {"CSV columns by number",
         {"--csv=3,2"},
         kHeader + "1001,Adams,John,9\n1002,Baker,Mary,9\n",
         {"John, Adams", "Mary, Baker"}},
        {"CSV quoted fields with commas, quotes and line ends",
         {"--csv", "2"},
         kHeader + "1,\"Adams, John\",,9\r\n2,\"Baker, \"\"May\"\" Mary\",\"Mae\r\nMay\",9\r\n"
                   "3,Carr,,9\r\n",
         {"Adams, John", "Baker, \"May\" Mary", "Carr"}},
        {"CSV header names with blanks, a row with one name, an empty row",
         {"--csv", "Last Name, First Name"},
         "\xEF\xBB\xBF"
         " Last Name , First Name \n Adams , John \n\nCher,\n,,\n",
         {"Adams, John", "Cher"}},
        {"CSV header name in quotes holding a comma",
         {"--csv", "\"Name, full\""},
         "Id,\"Name, full\"\n1,\"Adams, John\"\n",
         {"Adams, John"}},
        {"a 25-character name", {}, std::string(25, 'W') + "\n", {std::string(25, 'W')}},
        {"text that is not UTF-8: Windows-1252",
         {},
         "Ren\xE9\nM\xFCller\n",
         {"Ren\x82", "M\x81ller"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::vector<std::string> args = c.options;
        // SUBJECT and FILE go after the options, so a case with no options becomes just these two
        // arguments.
        args.insert(args.end(), {"ALGEBRA I", "-"});
        const Ran ran = import(h, args, c.input);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        // The whole file is compared, so a changed count, line end or accent byte fails the case
        // as much as a wrong name does.
        EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ALGEBRA I", c.names));
        // The count is of names stored, not of lines read: the first case has five lines, three of
        // them blank, and reports 2 students. The 25-character name is the case that checks the
        // singular.
        EXPECT_EQ(ran.out, "Wrote CLASS01.DAT: ALGEBRA I, " + std::to_string(c.names.size()) +
                               (c.names.size() == 1 ? " student\n" : " students\n"));
        // The list has to hold the class file alone, which also shows that no working file stays
        // behind after a success.
        EXPECT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});
    }
}

TEST(Import, FiftyNamesAndTheSubjectAtItsLimits) {
    Harness h;
    // 39 letters and one accented letter make 40 characters but 41 bytes of UTF-8. The subject is
    // accepted, so the limit counts characters and not the bytes typed; in the class file the
    // accented letter is the single byte \x82.
    const std::string subject = std::string(39, 'S') + "\u00e9";
    const Ran ran = import(h, {subject, "-"}, name_lines(50));
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file(std::string(39, 'S') + "\x82", numbered_names(50)));
    // The message repeats the subject in UTF-8 as it was typed, not in the code page bytes of the
    // file.
    EXPECT_EQ(ran.out, "Wrote CLASS01.DAT: " + subject + ", 50 students\n");
}

TEST(Import, RefusesWithOneLineAndWritesNothing) {
    const std::string kHeader = "Student ID,Last Name,First Name\n";
    // Refusals tied to a place in the input name the source and the line or row. Those about the
    // input as a whole, or about the subject, have no such place and leave this out.
    const std::string kPrefix = "scoreloom: import: standard input, ";
    const Refusal cases[] = {
        {"51 names",
         {"ALGEBRA I", "-"},
         "\n" + name_lines(51),
         kPrefix + "line 52: a 51st name; a class holds at most 50 students\n"},
        {"no names",
         {"ALGEBRA I", "-"},
         "\xEF\xBB\xBF \n\t\n\n",
         "scoreloom: import: the standard input holds no names\n"},
        {"nothing at all",
         {"ALGEBRA I", "-"},
         "",
         "scoreloom: import: the standard input holds no names\n"},
        {"a 26-character name",
         {"ALGEBRA I", "-"},
         "ADAMS\n" + std::string(26, 'W') + "  \n",
         kPrefix + "line 2: the name \"" + std::string(26, 'W') +
             "\" has 26 characters; at most 25 are allowed\n"},
        {"a line far too long, quoted by its start",
         {"ALGEBRA I", "-"},
         std::string(59, 'W') + "\u00e9" + std::string(40, 'W') + "\n",
         kPrefix + "line 1: the name \"" + std::string(59, 'W') +
             "\"... has 100 characters; at most 25 are allowed\n"},
        {"a name with a character no byte shows",
         {"ALGEBRA I", "-"},
         "Li Wei\n\u674e\u5a1c\n",
         kPrefix + "line 2: the name \"\u674e\u5a1c\" holds \u674e (U+674E), a character the "
                   "screens cannot show\n"},
        {"a character beyond the basic plane",
         {"ALGEBRA I", "-"},
         "Ann \U0001F600\n",
         kPrefix + "line 1: the name \"Ann \U0001F600\" holds \U0001F600 (U+1F600), a character "
                   "the screens cannot show\n"},
        {"a glyph of a control code",
         {"ALGEBRA I", "-"},
         "Ann \u263a\n",
         kPrefix + "line 1: the name \"Ann \u263a\" holds \u263a (U+263A), a character the "
                   "screens cannot show\n"},
        {"a control character",
         {"ALGEBRA I", "-"},
         "ADAMS\tJOHN\nBAKER\x1b[2J\n",
         kPrefix + "line 1: the name \"ADAMS<U+0009>JOHN\" holds U+0009, a control character\n"},
        {"a lone CR inside a line",
         {"ALGEBRA I", "-"},
         "ADAMS\rBAKER\n",
         kPrefix + "line 1: the name \"ADAMS<U+000D>BAKER\" holds U+000D, a control character\n"},
        {"text that is not UTF-8, named UTF-8",
         {"--encoding", "utf-8", "ALGEBRA I", "-"},
         "Ren\xE9\n",
         kPrefix + "line 1: the byte \\xE9 is not UTF-8 text; name the file's encoding otherwise "
                   "with --encoding, or leave --encoding out\n"},
        {"a CSV column that does not exist",
         {"--csv", "Surname", "ALGEBRA I", "-"},
         kHeader + "1,Adams,John\n",
         kPrefix + "row 1: the header has no column \"Surname\" (its columns: \"Student ID\", "
                   "\"Last Name\", \"First Name\")\n"},
        {"a CSV column number beyond the header",
         {"--csv", "2,4", "ALGEBRA I", "-"},
         kHeader + "1,Adams,John\n",
         kPrefix + "row 1: there is no column 4: the header has 3 columns\n"},
        {"a CSV column number 0",
         {"--csv", "0", "ALGEBRA I", "-"},
         kHeader,
         kPrefix + "row 1: there is no column 0: the header has 3 columns\n"},
        {"a CSV header naming a column twice",
         {"--csv", "Name", "ALGEBRA I", "-"},
         "Name,Id,Name\nAdams,1,John\n",
         kPrefix + "row 1: the header has two columns \"Name\" (1 and 3): name the one meant by "
                   "its number\n"},
        {"a CSV row too short",
         {"--csv", "Last Name,First Name", "ALGEBRA I", "-"},
         kHeader + "1,Adams,John\n2,Baker\n",
         kPrefix + "row 3: the row has 2 fields and no column \"First Name\"\n"},
        {"a CSV row of one field",
         {"--csv", "Last Name,First Name", "ALGEBRA I", "-"},
         kHeader + "Adams John\n",
         kPrefix + "row 2: the row has 1 field and no column \"Last Name\"\n"},
        {"a CSV quote never closed",
         {"--csv", "2", "ALGEBRA I", "-"},
         kHeader + "1,\"Adams,John\n2,Baker,Mary\n",
         kPrefix + "row 2: a quoted field is never closed\n"},
        {"CSV text after a closing quote",
         {"--csv", "2", "ALGEBRA I", "-"},
         kHeader + "1,\"Adams\" Jr,John\n",
         kPrefix + "row 2: text follows the closing quote of a field\n"},
        {"a CSV name too long once joined",
         {"--csv", "2,3", "ALGEBRA I", "-"},
         kHeader + "1,Christopherson,Elizabeth\n2,Christopherson,Elizabeth A\n",
         kPrefix + "row 3: the name \"Christopherson, Elizabeth A\" has 27 characters; at most "
                   "25 are allowed\n"},
        {"a CSV name holding a line end",
         {"--csv", "2", "ALGEBRA I", "-"},
         kHeader + "1,\"Carr,\r\nLee\",Ann\n",
         kPrefix + "row 2: the name \"Carr,<U+000D><U+000A>Lee\" holds U+000D, a control "
                   "character\n"},
        {"a CSV row of 51 names",
         {"--csv", "Name", "ALGEBRA I", "-"},
         "Name\n" + name_lines(51),
         kPrefix + "row 52: a 51st name; a class holds at most 50 students\n"},
        {"an empty subject", {"", "-"}, "ADAMS\n", "scoreloom: import: the subject is empty\n"},
        {"a 41-character subject",
         {std::string(41, 'S'), "-"},
         "ADAMS\n",
         "scoreloom: import: the subject \"" + std::string(41, 'S') +
             "\" has 41 characters; at most 40 are allowed\n"},
        {"a subject with a character no byte shows",
         {"\u4e2d\u6587", "-"},
         "ADAMS\n",
         "scoreloom: import: the subject \"\u4e2d\u6587\" holds \u4e2d (U+4E2D), a character the "
         "screens cannot show\n"},
        {"a subject with a control character",
         {"MATH\n", "-"},
         "ADAMS\n",
         "scoreloom: import: the subject \"MATH<U+000A>\" holds U+000A, a control character\n"},
    };
    expect_each_refused(cases);
}

// Nothing that FILE or the command line holds reaches the terminal as a control or format
// character: such a character is named by its code alone, in the quoted text too.
TEST(Import, ControlAndFormatCharactersAreShownOnlyByTheirCodes) {
    const std::string kPrefix = "scoreloom: import: standard input, ";
    // The shared end of the refusals for characters that have no byte to show them. Control
    // characters, U+009B among them, end in other words, so those cases spell out their own text.
    const std::string kCannotShow = ", a character the screens cannot show\n";
    // The first unfit character is the one reported, while all format and control characters in
    // the quoted text are replaced by their codes: the name made of U+674E and U+202E is refused
    // for U+674E, yet shows <U+202E>. An unfit character also goes before the length: 30 letters
    // and U+202E are over the limit of 25, but the line names U+202E. A byte-order mark is dropped
    // at the start of the input only; within the text it is refused.
    const Refusal cases[] = {
        {"a right-to-left override",
         {"ALGEBRA I", "-"},
         "Ann \u202Etxt.exe\n",
         kPrefix + "line 1: the name \"Ann <U+202E>txt.exe\" holds U+202E" + kCannotShow},
        {"a right-to-left isolate",
         {"ALGEBRA I", "-"},
         "Ann\u2067X\n",
         kPrefix + "line 1: the name \"Ann<U+2067>X\" holds U+2067" + kCannotShow},
        {"a zero-width blank",
         {"ALGEBRA I", "-"},
         "Zo\u200B\u00eb\n",
         kPrefix + "line 1: the name \"Zo<U+200B>\u00eb\" holds U+200B" + kCannotShow},
        {"a zero-width joiner",
         {"ALGEBRA I", "-"},
         "A\u200DB\n",
         kPrefix + "line 1: the name \"A<U+200D>B\" holds U+200D" + kCannotShow},
        {"a byte-order mark inside the text",
         {"ALGEBRA I", "-"},
         "ADAMS\nBA\uFEFFKER\n",
         kPrefix + "line 2: the name \"BA<U+FEFF>KER\" holds U+FEFF" + kCannotShow},
        {"a soft hyphen",
         {"ALGEBRA I", "-"},
         "Mc\u00ADAdams\n",
         kPrefix + "line 1: the name \"Mc<U+00AD>Adams\" holds U+00AD" + kCannotShow},
        {"a tag character beyond the basic plane",
         {"ALGEBRA I", "-"},
         "Ann\U000E0041\n",
         kPrefix + "line 1: the name \"Ann<U+E0041>\" holds U+E0041" + kCannotShow},
        {"a control character of the upper range (a CSI)",
         {"ALGEBRA I", "-"},
         "Ann\u009B2J\n",
         kPrefix + "line 1: the name \"Ann<U+009B>2J\" holds U+009B, a control character\n"},
        {"an escape sequence",
         {"ALGEBRA I", "-"},
         "Ann\x1b[2J\n",
         kPrefix + "line 1: the name \"Ann<U+001B>[2J\" holds U+001B, a control character\n"},
        {"a format character after one the screens cannot show",
         {"ALGEBRA I", "-"},
         "\u674e\u202E\n",
         kPrefix + "line 1: the name \"\u674e<U+202E>\" holds \u674e (U+674E)" + kCannotShow},
        {"a name too long that holds one",
         {"ALGEBRA I", "-"},
         std::string(30, 'W') + "\u202E\n",
         kPrefix + "line 1: the name \"" + std::string(30, 'W') + "<U+202E>\" holds U+202E" +
             kCannotShow},
        {"a subject",
         {"MATH \u202E1", "-"},
         "ADAMS\n",
         "scoreloom: import: the subject \"MATH <U+202E>1\" holds U+202E" + kCannotShow},
        {"a header's column names",
         {"--csv", "Surname", "ALGEBRA I", "-"},
         "Id,Last\u202EName\n1,Adams\n",
         kPrefix + "row 1: the header has no column \"Surname\" (its columns: \"Id\", "
                   "\"Last<U+202E>Name\")\n"},
        {"a column asked for",
         {"--csv", "Sur\u202Ename", "ALGEBRA I", "-"},
         "Id,Last\n1,Adams\n",
         kPrefix + "row 1: the header has no column \"Sur<U+202E>name\" (its columns: \"Id\", "
                   "\"Last\")\n"},
    };
    expect_each_refused(cases);
    // The name of FILE and an unknown option are shown the same way.
    Harness h;
    // The source file lives outside the harness folder, so that the check for an empty folder at
    // the end sees only what the command made.
    const fs::path source = testing::make_temp_dir();
    const fs::path file = source / "roster\u202Etxt.csv";
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before the command reads it.
    std::ofstream(file, std::ios::binary) << "ADAMS\n" << std::string(26, 'W') << "\n";
    Ran ran = import(h, {"ALGEBRA I", file.string()});
    EXPECT_EQ(ran.status, 1);
    // Before a line number the path stands without quotes, though its format character is still
    // replaced by its code.
    EXPECT_EQ(ran.err, "scoreloom: import: " + source.string() +
                           "/roster<U+202E>txt.csv, line 2: the name \"" + std::string(26, 'W') +
                           "\" has 26 characters; at most 25 are allowed\n");
    // The same harness can be used again because the refusal before it wrote nothing. An unknown
    // option is a usage error, so the status is 2 here and not 1.
    ran = import(h, {"--\u202E", "ALGEBRA I", "-"});
    EXPECT_EQ(ran.status, 2);
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // test; the usage text follows the line and is not compared here.
    EXPECT_EQ(ran.err.rfind("scoreloom: import: unknown option \"--<U+202E>\"\n", 0), 0u)
        << ran.err;
    EXPECT_TRUE(h.file_names().empty());
    fs::remove_all(source);
}

// Line and row numbers count the lines of a file with CR LF line ends as a text editor does, and
// the rows of a CSV file as its records (a quoted field may hold a line end).
TEST(Import, RefusalsCountLinesAndRowsEndedByCrLf) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string input;
        std::string err;
    };
    const std::string kPrefix = "scoreloom: import: standard input, ";
    const Case cases[] = {
        {"plain lines",
         {},
         "ADAMS\r\n\r\nBAKER\r\n" + std::string(26, 'W') + "\r\nCARR\r\n",
         kPrefix + "line 4: the name \"" + std::string(26, 'W') +
             "\" has 26 characters; at most 25 are allowed\n"},
        {"plain lines, the 51st name",
         {},
         "\r\n" +
             [] {
                 std::string text;
                 for (const std::string& name : numbered_names(51))
                     text += name + "\r\n";
                 return text;
             }(),
         kPrefix + "line 52: a 51st name; a class holds at most 50 students\n"},
        {"CSV rows",
         {"--csv", "Last Name,First Name"},
         "Id,Last Name,First Name\r\n1,Adams,John\r\n2,Baker,Mary\r\n3,Carr\r\n",
         kPrefix + "row 4: the row has 2 fields and no column \"First Name\"\n"},
        {"CSV rows after a field holding a line end",
         {"--csv", "Last Name,First Name"},
         "Id,Last Name,First Name,Note\r\n1,Adams,John,\"two\r\nlines\"\r\n\r\n2,Baker\r\n",
         kPrefix + "row 4: the row has 2 fields and no column \"First Name\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"ALGEBRA I", "-"});
        const Ran ran = import(h, args, c.input);
        // The checks are those of expect_each_refused except for the one on standard output; the
        // cases differ in that SUBJECT and FILE are added by the loop.
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_TRUE(h.file_names().empty());
    }
}

// The 51st name is refused by the count, before anything is made of it: a dry run, which builds
// no class, refuses it too, and so does a 51st name that would be refused for itself.
TEST(Import, The51stNameIsRefusedByTheLimit) {
    const std::string kPrefix = "scoreloom: import: standard input, ";
    // The same words serve lines and rows; only the place before them changes.
    const std::string kLimit = "a 51st name; a class holds at most 50 students\n";
    const Refusal cases[] = {
        {"a dry run",
         {"--dry-run", "ALGEBRA I", "-"},
         name_lines(51),
         kPrefix + "line 51: " + kLimit},
        {"a dry run of CSV rows",
         {"--dry-run", "--csv", "1", "ALGEBRA I", "-"},
         "Name\n" + name_lines(51),
         kPrefix + "row 52: " + kLimit},
        {"a 51st name too long",
         {"ALGEBRA I", "-"},
         name_lines(50) + std::string(26, 'W') + "\n",
         kPrefix + "line 51: " + kLimit},
        {"a 51st name with a character the screens cannot show",
         {"--dry-run", "ALGEBRA I", "-"},
         name_lines(50) + "\u674e\n",
         kPrefix + "line 51: " + kLimit},
    };
    expect_each_refused(cases);
}

TEST(Import, ANameJoinedToItsLimitFits) {
    Harness h;
    // The limit applies to the joined name: 14 letters, the comma and blank, and 9 letters make
    // exactly 25. The refusal test adds " A" to the same name and gets 27.
    const Ran ran = import(h, {"--csv", "2,3", "ALGEBRA I", "-"},
                           "Id,Last,First\n1,Christopherson,Elizabeth\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ALGEBRA I", {"Christopherson, Elizabeth"}));
}

TEST(Import, TheNextSlotAfterTheClassesOnFile) {
    Harness h;
    // Three classes without a gap leave slot 4 as the next one.
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", {"ADAMS, JOHN"}));
    h.put_file("CLASS02.DAT", class_file("BIOLOGY", {"BAKER, MARY"}));
    h.put_file("CLASS03.DAT", testing::example_class_file());
    const Ran ran = import(h, {"GEOMETRY", "-"}, "EUCLID\nHYPATIA\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Wrote CLASS04.DAT: GEOMETRY, 2 students\n");
    // Spelled out line by line instead of through class_file, so the layout is checked on its own:
    // the subject, the number of students, the names, then the number of assignments, with a blank
    // on each side of the numbers.
    EXPECT_EQ(h.file("CLASS04.DAT"), lines({"GEOMETRY", " 2 ", "EUCLID", "HYPATIA", " 0 "}));
    // The classes on file are as they were.
    EXPECT_EQ(h.file("CLASS03.DAT"), testing::example_class_file());
    EXPECT_EQ(h.file_names().size(), 4u);
}

TEST(Import, RenumbersAGapAsStartUpDoesButOnlyWhenItWrites) {
    const std::string algebra = class_file("ALGEBRA I", {"ADAMS, JOHN"});
    const std::string biology = class_file("BIOLOGY", {"BAKER, MARY"});
    Harness h;
    h.put_file("CLASS01.DAT", algebra);
    // Slot 2 is left empty on purpose. Two classes are on file, so the new one becomes the third
    // once BIOLOGY has moved down.
    h.put_file("CLASS03.DAT", biology);

    Ran ran = import(h, {"--dry-run", "GEOMETRY", "-"}, "EUCLID\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The dry run names CLASS03.DAT although a file of that name still exists: it reports the slot
    // as it will be after the gap is closed.
    EXPECT_EQ(ran.out,
              "CLASS03.DAT would hold GEOMETRY, 1 student (a dry run: nothing is written)\n"
              "read as UTF-8, one name a line\n"
              " 1. EUCLID\n");
    ran = import(h, {"BIOLOGY", "-"}, "EUCLID\n");
    EXPECT_EQ(ran.status, 1);
    // BIOLOGY is called class 2, its place in the list, although its file is still CLASS03.DAT.
    EXPECT_EQ(ran.err, "scoreloom: import: class 2 on file has the subject \"BIOLOGY\" already\n");
    // Neither the dry run nor the refusal may close the gap; renaming is left to a command that
    // goes on to write.
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "CLASS03.DAT"}));

    ran = import(h, {"GEOMETRY", "-"}, "EUCLID\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Wrote CLASS03.DAT: GEOMETRY, 1 student\n");
    EXPECT_EQ(h.file("CLASS01.DAT"), algebra);
    // BIOLOGY has moved from CLASS03.DAT to CLASS02.DAT with its bytes unchanged, and the slot it
    // left holds the new class. Writing before renaming would have met BIOLOGY in slot 3.
    EXPECT_EQ(h.file("CLASS02.DAT"), biology);
    EXPECT_EQ(h.file("CLASS03.DAT"), class_file("GEOMETRY", {"EUCLID"}));
}

TEST(Import, RefusesASubjectOnFileAndAFullFolder) {
    struct Case {
        const char* what;
        // How many classes are put on file first, in slots 1 up to this number, with the subjects
        // "CLASS 1", "CLASS 2" and so on.
        int classes;
        std::string subject;
        std::string err;
    };
    // Blanks at the end do not make a subject different, yet the message quotes them as typed. The
    // last case has a new subject, so only the number of classes can refuse it.
    const Case cases[] = {
        {"the same subject", 3, "CLASS 2", "class 2 on file has the subject \"CLASS 2\" already"},
        {"the same subject but for trailing blanks", 3, "CLASS 3  ",
         "class 3 on file has the subject \"CLASS 3  \" already"},
        {"17 classes", 17, "GEOMETRY", "17 classes are on file already, the most a folder holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        for (int s = 1; s <= c.classes; ++s)
            h.put_file(record::class_file_name(s),
                       class_file("CLASS " + std::to_string(s), {"PUPIL"}));
        // The dry run has to give the same refusal as the real command, or it would promise a
        // class that cannot be made. Both can share one folder since neither adds a file.
        for (const bool dry_run : {false, true}) {
            std::vector<std::string> args{c.subject, "-"};
            if (dry_run) args.insert(args.begin(), "--dry-run");
            const Ran ran = import(h, args, "EUCLID\n");
            EXPECT_EQ(ran.status, 1);
            EXPECT_EQ(ran.err, "scoreloom: import: " + c.err + "\n");
            EXPECT_EQ(ran.out, "");
            EXPECT_EQ(h.file_names().size(), static_cast<std::size_t>(c.classes));
        }
    }
    // A subject that differs only in case or leading blanks is not alike on the list.
    Harness h;
    h.put_file("CLASS01.DAT", class_file("ALGEBRA I", {"ADAMS"}));
    // These two imports succeed one after the other and take slots 2 and 3, which is why the file
    // checked at the end is CLASS03.DAT.
    EXPECT_EQ(import(h, {"Algebra I", "-"}, "EUCLID\n").status, 0);
    EXPECT_EQ(import(h, {" ALGEBRA I", "-"}, "EUCLID\n").status, 0);
    // The leading blank is kept in the file, in contrast to names, whose outer blanks are cut.
    EXPECT_EQ(h.file("CLASS03.DAT"), class_file(" ALGEBRA I", {"EUCLID"}));
}

TEST(Import, ADryRunShowsTheNamesAsStoredAndWritesNothing) {
    Harness h;
    // The option stands between SUBJECT and FILE here, so options are accepted after the first
    // plain argument too. The first name is typed with combining marks and comes out with single
    // accented letters, because the list shows the names as they would be stored.
    const Ran ran = import(h, {"ALGEBRA I", "--dry-run", "-"},
                           "Jose\u0301 Nu\u0301n\u0303ez\n" + name_lines(10));
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::string expected =
        "CLASS01.DAT would hold ALGEBRA I, 11 students (a dry run: nothing is written)\n"
        "read as UTF-8, one name a line\n"
        " 1. Jos\u00e9 N\u00fa\u00f1ez\n";
    // The accented name is number 1, so STUDENT k is number k + 1. Numbers are set to a width of
    // two: k = 8 gives " 9." with a blank, k = 9 gives "10." without one.
    for (int k = 1; k <= 10; ++k)
        expected +=
            (k < 9 ? " " : "") + std::to_string(k + 1) + ". STUDENT " + std::to_string(k) + "\n";
    EXPECT_EQ(ran.out, expected);
    EXPECT_EQ(ran.err, "");
    EXPECT_TRUE(h.file_names().empty());
}

TEST(Import, UsageErrorsExitWithTwo) {
    // A lone "-" is FILE, but a dash followed by anything else is read as an option, hence the
    // refusal of "-n". The three bad column lists, one empty, one with an empty entry and one with
    // an open quote, are refused as usage errors before any header is compared with them.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"ALGEBRA I"},
        {"ALGEBRA I", "a.txt", "b.txt"},
        {"--csv"},
        {"ALGEBRA I", "-", "--csv"},
        {"--csv", "", "ALGEBRA I", "-"},
        {"--csv", "Last,,First", "ALGEBRA I", "-"},
        {"--csv", "\"Last", "ALGEBRA I", "-"},
        {"--tsv", "ALGEBRA I", "-"},
        {"-n", "ALGEBRA I", "-"},
    };
    for (const auto& args : cases) {
        Harness h;
        const Ran ran = import(h, args, "EUCLID\n");
        // Set after the run, so that a failed check shows what the command really said.
        SCOPED_TRACE(ran.err);
        EXPECT_EQ(ran.status, 2);
        // The search begins with a line end, so a line saying what is wrong must come before the
        // usage text; its words are left open here.
        EXPECT_NE(ran.err.find("\nUsage: scoreloom import [--columns COLUMNS] [--sheet NAME] "
                               "[--encoding ENC]\n                        [--delimiter D] "
                               "[--dry-run] SUBJECT FILE\n"),
                  std::string::npos);
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(h.file_names().empty());
    }
    // After --, a subject may begin with a dash.
    Harness h;
    // Without the "--" this subject would be taken for an option because of its first character.
    const Ran ran = import(h, {"--", "-ALGEBRA-", "-"}, "EUCLID\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("-ALGEBRA-", {"EUCLID"}));
    // The command's own help.
    const Ran help = import(h, {"--help"});
    // Help that is asked for is a success and goes to standard output, while the same usage text
    // after a mistake goes to standard error with status 2.
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: scoreloom import", 0), 0u);
}

TEST(Import, ReadsANamedFileAndRefusesOneItCannotRead) {
    Harness h;
    const fs::path source = testing::make_temp_dir();
    // The temporary stream closes the file at the end of the statement, so its bytes are on disk
    // before the command opens it.
    std::ofstream(source / "roster.csv", std::ios::binary)
        << "Last Name,First Name\r\nAdams,John\r\n";
    Ran ran =
        import(h, {"--csv", "Last Name,First Name", "ALGEBRA I", (source / "roster.csv").string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("ALGEBRA I", {"Adams, John"}));

    const std::string missing = (source / "missing.txt").string();
    ran = import(h, {"BIOLOGY", missing});
    EXPECT_EQ(ran.status, 1);
    // When the file as a whole is at fault its path is quoted and the reason follows; when a line
    // is at fault, as further down, the path is unquoted and the line number follows.
    EXPECT_EQ(ran.err, "scoreloom: import: \"" + missing +
                           "\" cannot be opened: No such file or directory\n");
    ran = import(h, {"BIOLOGY", source.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "scoreloom: import: \"" + source.string() + "\" is a folder, not a file\n");
    // A line names the file it is in.
    std::ofstream(source / "long.txt", std::ios::binary) << "ADAMS\n" << std::string(30, 'W');
    ran = import(h, {"BIOLOGY", (source / "long.txt").string()});
    EXPECT_EQ(ran.err, "scoreloom: import: " + (source / "long.txt").string() +
                           ", line 2: the name \"" + std::string(30, 'W') +
                           "\" has 30 characters; at most 25 are allowed\n");
    // The three refusals for BIOLOGY added nothing to the class made first.
    EXPECT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});
    fs::remove_all(source);
}

TEST(Import, NeverWritesOverAFileInTheNextSlot) {
    // A link to nothing left where the new class goes: like the program's own start-up, the scan
    // refuses it (it is never taken for a free slot), and the class is never written through it,
    // nor in its place.
    Harness h;
    // The link points into a separate folder, so that a file made through it would show up there
    // and could not be mistaken for one in the class folder.
    const fs::path elsewhere = testing::make_temp_dir();
    fs::create_symlink(elsewhere / "target", h.dir() / "CLASS01.DAT");
    const Ran ran = import(h, {"ALGEBRA I", "-"}, "EUCLID\n");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "scoreloom: import: the class files on file cannot be listed (CLASS01.DAT: looking "
              "for it: it is not a plain file (a folder, a FIFO, a device or a broken link))\n");
    // This asks about the link itself without following it, so it fails if the link had been
    // replaced by a real file.
    EXPECT_TRUE(fs::is_symlink(h.dir() / "CLASS01.DAT"));
    // Creating a file through a broken link makes its target, so the target must still be absent.
    EXPECT_FALSE(fs::exists(elsewhere / "target"));
    EXPECT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});
    fs::remove_all(elsewhere);
}

// A file that takes the next slot after the folder was scanned (a class another program saved
// meanwhile) is never replaced: the new class is created exclusively, and nothing is left behind.
TEST(Import, AFileThatArrivesInTheNextSlotIsLeftAsItIs) {
    // Plays the other program: it puts a file of the same name in the folder while the command is
    // between creating its class file and closing it.
    class Arriving final : public ForwardingDisk {
      public:
        Arriving(platform::Disk& inner, fs::path folder)
            : ForwardingDisk(inner), folder_(std::move(folder)) {}
        void create(const std::string& name, bool exclusive, int permissions) override {
            // The inner create comes first, so the command has already found the slot free when
            // the other file appears. A check made only before creating would miss it.
            ForwardingDisk::create(name, exclusive, permissions);
            // Written straight into the folder, past the disk under test, as another program would
            // do it.
            std::ofstream(folder_ / name, std::ios::binary) << "ARRIVED\r\n";
        }

      private:
        fs::path folder_;
    };
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    // Wraps the harness's own disk, and both work on the same folder; the harness is declared
    // first and so outlives it.
    Arriving disk(h.faults(), h.dir());
    std::istringstream in("EUCLID\n");
    std::ostringstream out;
    std::ostringstream err;
    // Called directly because the helper import takes a harness and has no place for another disk.
    const int status = import_command({"BIOLOGY", "-"}, h.dir().string(), disk, in, out, err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(),
              "scoreloom: import: CLASS02.DAT is in the folder already; it was left as it is\n");
    EXPECT_EQ(out.str(), "");
    // The other file keeps its own bytes, and the list below shows that the command's unfinished
    // file is gone as well.
    EXPECT_EQ(h.file("CLASS02.DAT"), "ARRIVED\r\n");
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS01.DAT", "CLASS02.DAT"}));
}

TEST(Import, AFailingDiskLeavesNoClassFile) {
    // Built only for its length, which sets how many full-disk cases are made.
    const std::string content = class_file("BIOLOGY", {"EUCLID", "HYPATIA"});
    struct Case {
        std::string what;
        // Applied to the harness's disk after the example class is in place, so the fault meets
        // the command and not the preparation.
        std::function<void(testing::FaultyDisk&)> fault;
    };
    std::vector<Case> cases;
    // Runs from no space at all to one byte less than the class file needs, so the file cannot
    // become whole in any of these cases, wherever the write breaks off.
    for (long bytes = 0; bytes < static_cast<long>(content.size()); ++bytes) {
        // The number is captured by value because the function is called long after this loop has
        // ended.
        cases.push_back({"a full disk after " + std::to_string(bytes) + " bytes",
                         [bytes](testing::FaultyDisk& d) { d.set_space_left(bytes); }});
    }
    cases.push_back({"creating", [](testing::FaultyDisk& d) {
                         d.fail(DiskOp::kCreate, 1, code::kPermissionDenied);
                     }});
    cases.push_back({"flushing and naming the file", [](testing::FaultyDisk& d) {
                         // The bytes have been written by then and the failure comes at the close.
                         // Such a late failure must still leave no class file.
                         d.fail(DiskOp::kClose, 0, code::kDriveNotReady, "CLASS02.DAT");
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", testing::example_class_file());
        c.fault(h.faults());
        const Ran ran = import(h, {"BIOLOGY", "-"}, "EUCLID\nHYPATIA\n");
        EXPECT_EQ(ran.status, 1);
        // Only the start and the end of the message are compared, as the cause in brackets differs
        // from case to case.
        EXPECT_EQ(ran.err.rfind("scoreloom: import: the class could not be written (", 0), 0u)
            << ran.err;
        EXPECT_NE(ran.err.find("); no class file was made\n"), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
        // Neither a partial CLASS02.DAT nor a working file may be left, and the class already on
        // file must be intact.
        EXPECT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});
        EXPECT_EQ(h.file("CLASS01.DAT"), testing::example_class_file());
    }
}

TEST(Import, AClassFileThatCannotBeListedStopsIt) {
    Harness h;
    // An empty file in slot 1 is not taken for a free slot: it stops the command, and the new
    // class does not go in its place.
    h.put_file("CLASS01.DAT", "");
    const Ran ran = import(h, {"BIOLOGY", "-"}, "EUCLID\n");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err.rfind("scoreloom: import: the class files on file cannot be listed (", 0), 0u)
        << ran.err;
    EXPECT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});
}

TEST(Import, NamesTheFileAndTheFailureInWords) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // class files on file, each the example class
        std::function<void(Harness&)> fault;
        std::string err;
    };
    // In the third case CLASS02.DAT stands alone, so slot 1 is a gap. The command has to rename
    // the file before it can write, and the refused rename ends it with CLASS02.DAT still under
    // its old name.
    const Case cases[] = {
        {"an empty class file",
         {},
         [](Harness& h) { h.put_file("CLASS01.DAT", ""); },
         "the class files on file cannot be listed (CLASS01.DAT: the file is empty)"},
        {"a class file that cannot be looked at",
         {"CLASS01.DAT"},
         [](Harness& h) {
             h.faults().fail(DiskOp::kProbe, 1, code::kDriveNotReady, "CLASS01.DAT");
         },
         "the class files on file cannot be listed (CLASS01.DAT: looking for it: input/output "
         "error)"},
        {"a gap that cannot be closed",
         {"CLASS02.DAT"},
         [](Harness& h) { h.faults().fail(DiskOp::kRename, 1, code::kPermissionDenied); },
         "the class files on file cannot be listed (CLASS02.DAT: renaming it: access denied, or "
         "the disk is write-protected)"},
        {"a full disk",
         {"CLASS01.DAT"},
         [](Harness& h) { h.faults().set_space_left(0); },
         // The grade history's entry is written first, and fails first.
         "the class could not be written (HISTORY/000001.LOG: writing it: the disk is full); no "
         "class file was made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        for (const std::string& file : c.files)
            h.put_file(file, testing::example_class_file());
        c.fault(h);
        // Taken after the fault is set, because the first case's fault itself puts a file in the
        // folder.
        const std::vector<std::string> before = h.file_names();
        const Ran ran = import(h, {"BIOLOGY", "-"}, "EUCLID\n");
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, "scoreloom: import: " + c.err + "\n");
        EXPECT_EQ(ran.out, "");
        // The comparison by names also shows that nothing was renamed.
        EXPECT_EQ(h.file_names(), before);
    }
}

TEST(Import, RefusedWhileTheFolderIsLocked) {
    Harness h;
    // Held until the end of the test by the lifetime of this object, so both runs below meet a
    // locked folder.
    const platform::FolderLock program(h.dir().string());
    // Fatal on purpose: without the lock in hand the refusals below would prove nothing.
    ASSERT_EQ(program.state(), platform::FolderLock::State::kHeld);
    // A dry run is refused too, although it would write nothing.
    for (const bool dry_run : {false, true}) {
        std::vector<std::string> args{"ALGEBRA I", "-"};
        if (dry_run) args.insert(args.begin(), "--dry-run");
        const Ran ran = import(h, args, "EUCLID\n");
        EXPECT_EQ(ran.status, 1);
        // The message gives the folder's canonical path, so the expected text resolves links as
        // well; a temporary folder may be reached through one.
        EXPECT_EQ(ran.err,
                  "scoreloom: import: this folder is in use by SCORELOOM or a scoreloom "
                  "command: " +
                      fs::canonical(h.dir()).string() + "\n");
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(h.file_names().empty());
    }
}

// A named pipe in a folder of its own.
class Fifo {
  public:
    Fifo() : dir_(testing::make_temp_dir()) {
        // The fatal assertions of GoogleTest return from the function and cannot be used in a
        // constructor, so the failure is only recorded here.
        if (::mkfifo(path().c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo: " << errno;
    }
    ~Fifo() { fs::remove_all(dir_); }
    // The destructor deletes the folder; a copy would delete it while the first object still uses
    // the pipe.
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    std::string path() const { return (dir_ / "roster.fifo").string(); }

  private:
    fs::path dir_;
};

// FILE is read whole before the folder is locked: a writer that takes its time keeps neither the
// program nor another command out of the folder meanwhile, and once it ends the class is made.
TEST(Import, ReadsAPipeWholeBeforeLockingTheFolder) {
    Harness h;
    const Fifo fifo;
    // Stays empty if the writer never got the pipe open. The thread sets it and the test reads it
    // only after the join, so the two never touch it at the same time.
    std::optional<platform::FolderLock::State> seen;
    std::thread writer([&] {
        // The open returns once the command has opened the pipe for reading.
        const int fd = ::open(fifo.path().c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        {
            // The inner block ends the lock before any name is sent. Were it still held when the
            // pipe closes, the command would go on to lock the folder and find it in use.
            const platform::FolderLock meanwhile(h.dir().string());
            seen = meanwhile.state();
        }
        const std::string names = "EUCLID\nHYPATIA\n";
        (void)!::write(fd, names.data(), names.size());
        ::close(fd);
    });
    const Ran ran = import(h, {"GEOMETRY", fifo.path()});
    // A writer still waiting (the command never opened the pipe) is let go.
    const int release = ::open(fifo.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The read end was opened just above without waiting, which lets a writer still blocked in its
    // open go on. In the other order this join could wait for ever.
    writer.join();
    if (release >= 0) ::close(release);
    // Fatal, since the next line reads the value and it exists only if the writer ran.
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, platform::FolderLock::State::kHeld)
        << "the folder was locked while the pipe was read";
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Wrote CLASS01.DAT: GEOMETRY, 2 students\n");
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("GEOMETRY", {"EUCLID", "HYPATIA"}));
}

// A writer that opens the pipe only after the command did is waited for; one that ends without
// writing gave an empty list.
TEST(Import, AWriterThatComesLaterIsReadAndOneThatWritesNothingGaveNoNames) {
    // Both runs open and close the pipe alike and differ only in whether bytes are sent, so it is
    // the missing names, not a missing writer, that refuses the second.
    for (const bool writes : {true, false}) {
        SCOPED_TRACE(writes ? "writes" : "writes nothing");
        Harness h;
        const Fifo fifo;
        std::thread writer([&] {
            // Opening without waiting succeeds only once a reader is there.
            int fd = -1;
            // At most 4000 tries with a pause of a millisecond or more, about four seconds, which
            // is longer than the two seconds the command waits for a writer. If no reader ever
            // comes the loop still ends, and the join does not hang.
            for (int tries = 0; tries < 4000 && fd < 0; ++tries) {
                fd = ::open(fifo.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) ::usleep(1000);
            }
            if (fd < 0) return;
            // Seven bytes are the name and its line end. The negation before the cast keeps
            // compilers quiet about the unused result of write, which a plain cast to void does
            // not do everywhere.
            if (writes) (void)!::write(fd, "EUCLID\n", 7);
            ::close(fd);
        });
        const Ran ran = import(h, {"GEOMETRY", fifo.path()});
        writer.join();
        if (writes) {
            EXPECT_EQ(ran.status, 0) << ran.err;
            EXPECT_EQ(h.file("CLASS01.DAT"), class_file("GEOMETRY", {"EUCLID"}));
        } else {
            EXPECT_EQ(ran.status, 1);
            // A pipe closed without data is treated as an empty list and not as a pipe without a
            // writer, which has a message of its own.
            EXPECT_EQ(ran.err, "scoreloom: import: \"" + fifo.path() + "\" holds no names\n");
            EXPECT_TRUE(h.file_names().empty());
        }
    }
}

// A named pipe that no program opens for writing is refused after a while, and never holds the
// folder: the program can start there all the time the command waits.
TEST(Import, ANamedPipeNoProgramWritesToIsRefusedWithoutHoldingTheFolder) {
    Harness h;
    const Fifo fifo;
    // Placed beside the class folder and not in it, so that it does not count among the files
    // checked at the end.
    const fs::path err_file = h.dir().parent_path() / (h.dir().filename().string() + ".err");
    // The command runs in a process of its own: it can be killed if it never ends, and the folder
    // can be tried from outside while it waits.
    const pid_t pid = ::fork();
    // The child must leave through _exit. Returning would run the destructors of its copies of the
    // harness and the pipe, deleting folders the parent still uses, and would carry on with the
    // remaining tests a second time.
    if (pid == 0) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            import_command({"GEOMETRY", fifo.path()}, h.dir().string(), h.faults(), in, out, err);
        // The child's memory is not shared with the parent, so the message travels through a file.
        // The temporary stream closes it at once; _exit would not flush an open one.
        std::ofstream(err_file, std::ios::binary) << err.str();
        ::_exit(status);
    }
    ASSERT_GT(pid, 0);
    // Until the command ends, the folder stays free; a command that never ends fails the test.
    std::optional<int> status;
    bool locked = false;
    // 3000 rounds with a pause of 10 milliseconds are some 30 seconds, far more than the two the
    // command should wait, so a slow machine does not fail the test.
    for (int tries = 0; tries < 3000 && !status; ++tries) {
        {
            const platform::FolderLock meanwhile(h.dir().string());
            // Once seen as taken it stays recorded, even if later rounds find the folder free. The
            // probe's own lock ends with the block, before the pause.
            locked = locked || meanwhile.taken();
        }
        int raw = 0;
        // With WNOHANG the call returns 0 while the child is still running, and its process number
        // once it has ended and been collected.
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            // A child ended by a signal gives -1, which cannot be mistaken for the expected status
            // 1.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        } else {
            ::usleep(10000);
        }
    }
    // A child that is still running is killed and collected before the assertion, which returns
    // from the test and would otherwise leave it behind.
    if (!status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(status.has_value()) << "the command waited for a writer for good";
    EXPECT_FALSE(locked) << "the folder was locked while the command waited for a writer";
    EXPECT_EQ(*status, 1);
    std::ifstream in(err_file, std::ios::binary);
    const std::string err{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(err, "scoreloom: import: \"" + fifo.path() +
                       "\" is a named pipe that no program opened for writing within 2 seconds\n");
    EXPECT_TRUE(h.file_names().empty());
    fs::remove(err_file);
}

TEST(Import, TheImportedClassLoadsAndTakesAssignmentsAndGrades) {
    Harness h;
    h.put_file("CLASS01.DAT", testing::example_class_file());
    // The file has the first name in front, but the option asks for the last name first: the order
    // of the option decides, giving "Núñez, José".
    const Ran ran = import(h, {"--csv", "Last Name,First Name", "BIOLOGY", "-"},
                           "First Name,Last Name\nJos\u00e9,N\u00fa\u00f1ez\nZo\u00eb,Adams\n");
    ASSERT_EQ(ran.status, 0) << ran.err;

    // Listed, loaded and shown as a typed class would be.
    auto r = h.run(" 12");
    EXPECT_EQ(h.text(6, 30, 12), " 2 . BIOLOGY");
    r = h.run(" 122<ret>");
    EXPECT_EQ(h.text(14, 29, 17), "SUBJECT:  BIOLOGY");
    EXPECT_EQ(h.text(16, 29, 26), "NUMBER OF STUDENTS:     2 ");
    EXPECT_EQ(h.text(18, 29, 26), "NUMBER OF ASSIGNMENTS:  0 ");
    r = h.run(" 122<ret>R");
    EXPECT_EQ(r.waiting_at, "roster");
    EXPECT_EQ(h.text(5, 5, 15),
              " 1. N\xA3\xA4"
              "ez, Jos\x82");
    // One byte is one screen column in the code page, so the accented letter counts once in the
    // width of 14.
    EXPECT_EQ(h.text(6, 5, 14), " 2. Adams, Zo\x89");

    // An assignment and the grades of both students, saved into the imported file.
    r = h.run(" 122<ret>M209/08/88<ret>LAB 1<ret>10<ret><ret>P85<ret>X<ret> 7");
    EXPECT_EQ(r.waiting_at, "save data");
    // The lines up to the names are those import wrote. The number of assignments is now 1, and
    // the assignment and its grades follow in the same file.
    EXPECT_EQ(h.file("CLASS02.DAT"), lines({"BIOLOGY", " 2 ",
                                            "N\xA3\xA4"
                                            "ez, Jos\x82",
                                            "Adams, Zo\x89", " 1 ", " 1 ", "Y", "09/08/88", "LAB 1",
                                            " 10 ", " 85 ", "-1 "}));
    EXPECT_EQ(h.file("CLASS01.DAT"), testing::example_class_file());
}

// A name import stored with its accents is typed back with them in the student revision, as
// the letters themselves or as letters and combining accents: the field stores what import does.
TEST(Import, AnImportedNameRetypedInTheRevisionKeepsItsAccents) {
    struct Case {
        const char* what;
        // The replacement name as typed: <x82> stands for a code page byte, while <u0301> is a
        // combining accent that follows its letter.
        const char* keys;
        std::string stored;
    };
    const std::string imported =
        "Jos\x82 N\xA3\xA4"
        "ez";
    // The first case adds "-Ruiz", so the file has to change. The second types the same name in
    // another form and must end in the very bytes import stored.
    const Case cases[] = {
        {"the accented letters", "Jos<x82> N<xa3><xa4>ez-Ruiz<ret>", imported + "-Ruiz"},
        {"letters and combining accents", "Jose<u0301> Nu<u0301>n<u0303>ez<ret>", imported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Ran ran = import(h, {"SPANISH", "-"}, "Jos\u00e9 N\u00fa\u00f1ez\nZo\u00eb Adams\n");
        ASSERT_EQ(ran.status, 0) << ran.err;
        const std::string before = class_file("SPANISH", {imported, "Zo\x89 Adams"});
        ASSERT_EQ(h.file("CLASS01.DAT"), before);

        // This run stops before a new name is typed, to look at the old one on the screen; the
        // next run repeats the keys and goes on.
        auto r = h.run(" 121<ret>m42C1<ret>y");
        const std::string current = "CURRENT NAME OF STUDENT: " + imported + " ";
        // The size in bytes serves as the width in columns because the stored name has one byte
        // for each character.
        EXPECT_EQ(h.text(10, 14, static_cast<int>(current.size())), current);
        r = h.run(" 121<ret>m42C1<ret>y" + std::string(c.keys));
        EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
        EXPECT_EQ(h.beeps(), 0);
        // The second student is compared too, so a revision that disturbed the other name would
        // fail.
        EXPECT_EQ(h.file("CLASS01.DAT"), class_file("SPANISH", {c.stored, "Zo\x89 Adams"}));
    }
}

// A disk on which an interrupt arrives while the class file is written.
class InterruptedDisk final : public ForwardingDisk {
  public:
    using ForwardingDisk::ForwardingDisk;
    // The signal is sent before the bytes are handed on. If it took effect at once, the class file
    // would be left unfinished.
    void write(std::string_view bytes) override {
        ::kill(::getpid(), SIGINT);
        ForwardingDisk::write(bytes);
    }
};

TEST(Import, AnInterruptWhileWritingLandsAfterTheClassIsWhole) {
    Harness h;
    // The interrupt is meant to end the process that writes, so that has to be a child and not the
    // test program.
    const pid_t pid = ::fork();
    // The child first restores the default action for SIGINT, since an ignored signal would be
    // inherited through the fork and the interrupt would then have no effect.
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        InterruptedDisk disk(h.faults());
        std::istringstream in("EUCLID\nHYPATIA\n");
        std::ostringstream out;
        std::ostringstream err;
        // The interrupt should end the process before this call gives control back to the test. If
        // it does return, the child exits with 0 and the check for the signal fails.
        import_command({"GEOMETRY", "-"}, h.dir().string(), disk, in, out, err);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The interrupt is held back and not dropped: the process must still die by SIGINT in the end,
    // so that its parent can see it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    // Fatal, so that the comparison of contents runs only when the finished file is there under
    // its own name and nothing else is beside it.
    ASSERT_EQ(h.file_names(), std::vector<std::string>{"CLASS01.DAT"});
    EXPECT_EQ(h.file("CLASS01.DAT"), class_file("GEOMETRY", {"EUCLID", "HYPATIA"}));
}

}  // namespace
}  // namespace scoreloom::cli
