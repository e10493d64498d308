// scoreloom export: classes as CSV, byte for byte, on the standard output and into a folder.
#include "cli/export.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "cli_fixtures.hpp"
#include "platform/file_calls.hpp"
#include "record/class_file.hpp"
#include "support/faulty_disk.hpp"

namespace scoreloom::cli {
namespace {

using testing::example_class_file;
using testing::Harness;
using testing::lines;
using testing::run_cli;
using testing::split_lines;

// A class of 40 assignments: assignment i is "PART i" of 09/i/88 with weight i; the one student
// scored i on it, the second student is excused from the odd ones and scored 100 on the others.
record::ClassRecord forty_assignments() {
    // Roster slots count from 0, but grades count students and assignments from 1, so roster[0]
    // names the student whose marks are in grade(i, 1).
    record::ClassRecord r;
    r.subject = "LONG COURSE";
    r.student_count = 2;
    r.roster[0] = "FIRST, ONE";
    r.roster[1] = "SECOND";
    r.assignment_count = record::kMaxAssignments;
    for (int i = 1; i <= r.assignment_count; ++i) {
        r.assignment(i) = {"09/" + std::to_string(i) + "/88", "PART " + std::to_string(i), i};
        r.grade(i, 1) = i;
        // Excused marks leave both the sum and the weights. The second student keeps the even
        // weights 2 + 4 + .. + 40 = 420, each with a grade of 100, so the average is 42000 / 420 =
        // 100.0.
        r.grade(i, 2) = i % 2 == 1 ? record::kExcused : 100;
    }
    return r;
}

// Builds the expected text for forty_assignments() by plain concatenation, without the writer's
// own helpers, so a mistake in those cannot hide on both sides of the comparison. Only the first
// name is quoted, because only it holds a comma.
std::string forty_assignments_csv() {
    std::string header = "No.,Student";
    std::string first = "1,\"FIRST, ONE\"";
    std::string second = "2,SECOND";
    for (int i = 1; i <= record::kMaxAssignments; ++i) {
        header += ",PART " + std::to_string(i) + " (09/" + std::to_string(i) + "/88) x" +
                  std::to_string(i);
        first += "," + std::to_string(i);
        second += i % 2 == 1 ? ",EX" : ",100";
    }
    // Sum of i * i over 1..40 = 22140, of i = 820: 27.0; the second counts only grades of 100.
    return header + ",Average\r\n" + first + ",27.0\r\n" + second + ",100.0\r\n";
}

// Each file is exported from a folder of its own and compared with the whole expected text, so
// line ends, quoting and rounding all count. The averages are weighted: in the example class the
// first student has (85 * 10 + 92 * 20) / 30 = 89.67, written 89.7, and the second, excused from
// the first assignment, has 78 * 20 / 20 = 78.0.
TEST(Export, ClassesAsCsvByteForByte) {
    struct Case {
        const char* what;
        std::string file;
        std::string csv;
    };
    // In these files the grades come last, student by student, each student's in assignment order.
    // In the ROUNDING case 17 and 90 belong to the first student, 4 and 91 to the second. Its
    // averages 1727 / 20 = 86.35, 1733 / 20 = 86.65 and 1947 / 20 = 97.35 are all halves at one
    // decimal; single precision holds the first and last slightly below the half and the second
    // slightly above, hence 86.3, 86.7 and 97.3.
    const Case cases[] = {
        {"the example class, an excused grade", example_class_file(),
         "No.,Student,HOMEWORK 1 (09/08/88) x10,QUIZ 1 (09/15/88) x20,Average\r\n"
         "1,\"ADAMS, JOHN\",85,92,89.7\r\n"
         "2,\"BAKER, MARY\",EX,78,78.0\r\n"},
        {"an empty roster", lines({"EMPTY CLASS", " 0 "}), "No.,Student,Average\r\n"},
        {"students without assignments", testing::class_file("NEW", {"ONE", "TWO"}),
         "No.,Student,Average\r\n1,ONE,NO GRADES\r\n2,TWO,NO GRADES\r\n"},
        {"an excused column and a student excused from everything",
         lines({"HISTORY", " 2 ", "ALL OUT", "IN", " 2 ", " 0 ", "Y", "10/01/88", "ESSAY", " 5 ",
                "10/02/88", "TEST", " 20 ", "-1 ", "-1 ", "-1 ", " 0 "}),
         "No.,Student,ESSAY (10/01/88) x5,TEST (10/02/88) x20,Average\r\n"
         "1,ALL OUT,EX,EX,NO GRADES\r\n"
         "2,IN,EX,0,0.0\r\n"},
        {"a comma and quotes in a name, blanks kept",
         lines({"ART", " 1 ", "  O'HARA, \"RED\" JO ", " 1 ", " 1 ", "N", "10/01/88", "SKETCH, 1",
                " 3 ", " 347 "}),
         "No.,Student,\"SKETCH, 1 (10/01/88) x3\",Average\r\n"
         "1,\"  O'HARA, \"\"RED\"\" JO \",347,347.0\r\n"},
        {"texts that a spreadsheet would run as formulas",
         lines({"MATH", " 4 ", "=HYPERLINK(\"http://x\")", "+1", "-2", "@SUM(A1)", " 1 ", " 0 ",
                "Y", "-09/08", "=1+1", " 1 ", " 10 ", " 20 ", " 30 ", " 40 "}),
         "No.,Student,'=1+1 (-09/08) x1,Average\r\n"
         "1,\"'=HYPERLINK(\"\"http://x\"\")\",10,10.0\r\n"
         "2,'+1,20,20.0\r\n"
         "3,'-2,30,30.0\r\n"
         "4,'@SUM(A1),40,40.0\r\n"},
        {"a name of 25 characters, the halves that single precision holds",
         lines({"ROUNDING", " 3 ",  "ABCDEFGHIJKLMNOPQRSTUVWXY",
                "B",        "C",    " 2 ",
                " 0 ",      "Y",    "",
                "A",        " 1 ",  "",
                "B",        " 19 ", " 17 ",
                " 90 ",     " 4 ",  " 91 ",
                " 47 ",     " 100 "}),
         "No.,Student,A () x1,B () x19,Average\r\n"
         "1,ABCDEFGHIJKLMNOPQRSTUVWXY,17,90,86.3\r\n"
         "2,B,4,91,86.7\r\n"
         "3,C,47,100,97.3\r\n"},
        {"bytes outside printable ASCII as the screen shows them",
         lines({"FRENCH", " 1 ", "REN\x90 \x01\x09", " 1 ", " 0 ", "Y", "01/01/89", "DICT\x82\xCD",
                " 1 ", " 1 "}),
         "No.,Student,DICT\xC3\xA9\xE2\x95\x90 (01/01/89) x1,Average\r\n"
         "1,REN\xC3\x89 \xE2\x98\xBA\xE2\x97\x8B,1,1.0\r\n"},
        {"values no program wrote: beyond the screen's template",
         lines({"ODD", " 1 ", "BIG", " 2 ", " 0 ", "Y", "", "X", " 1 ", "", "Y", " 1 ", " 1000 ",
                " 1001 "}),
         "No.,Student,X () x1,Y () x1,Average\r\n1,BIG,1000,1001,1000.5\r\n"},
        {"forty assignments", record::format_class(forty_assignments()), forty_assignments_csv()},
        {"grades below the excused marker, as the screens show them: excused",
         lines({"LENIENT", " 2 ",   "A",        "B",   " 3 ", " 0 ",      "Y",     "01/01/89",
                "ONE",     " 1 ",   "01/02/89", "TWO", " 1 ", "01/03/89", "THREE", " 2 ",
                "-2 ",     "-999 ", " 90 ",     "-1 ", " 0 ", "-3 "}),
         "No.,Student,ONE (01/01/89) x1,TWO (01/02/89) x1,THREE (01/03/89) x2,Average\r\n"
         "1,A,EX,EX,90,90.0\r\n"
         "2,B,EX,0,EX,0.0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", c.file);
        const testing::Ran ran = run_cli(h, {"export", "1"});
        EXPECT_EQ(ran.status, 0);
        // Even odd grades such as 1001 or -999 pass without a warning: the error stream must stay
        // empty for every case.
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(ran.out, c.csv);
        // Exporting only reads: the class file must keep its exact bytes, even where its values
        // are shown differently, as -999 is shown as EX.
        EXPECT_EQ(h.file("CLASS01.DAT"), c.file);
    }
}

// The averages of the export are those the summary averages screen shows for the same class.
TEST(Export, AveragesAreThoseOfTheSummaryScreen) {
    // Builds one class, exports it, then opens the same file in the program and compares the two
    // averages of each student. Neither side is compared with a formula in the test, except for
    // the two rows pinned at the end.
    record::ClassRecord r;
    r.subject = "AVERAGES";
    // Eighteen students fill both columns of the averages screen, nine in each, so one screen
    // shows them all.
    r.student_count = 18;
    r.assignment_count = 3;
    r.assignment(1) = {"09/01/88", "ONE", 1};
    r.assignment(2) = {"09/02/88", "TWO", 19};
    r.assignment(3) = {"09/03/88", "THREE", 50};
    for (int j = 1; j <= r.student_count; ++j) {
        r.roster[static_cast<std::size_t>(j - 1)] = "STUDENT " + std::to_string(j);
        // The formulas spread the grades and vary which assignments count: students 5, 10 and 15
        // are excused from the second and 7 and 14 from the third. Student 1 gets 37, 61 and 53;
        // student 2 gets 106 on the third, so grades above 100 are covered too.
        r.grade(1, j) = (j * 37) % 101;
        r.grade(2, j) = j % 5 == 0 ? record::kExcused : 60 + j;
        r.grade(3, j) = j % 7 == 0 ? record::kExcused : (j * 53) % 1000;
    }
    // These settings must follow the loop above, which has already given students 17 and 18
    // ordinary grades.
    for (int i = 1; i <= 3; ++i)
        r.grade(i, 18) = record::kExcused;  // NO GRADES
    r.grade(1, 17) = 17;                    // 1727 / 20 held as 86.3499..
    r.grade(2, 17) = 90;
    // With the third assignment excused only weights 1 and 19 remain: (17 * 1 + 90 * 19) / 20 =
    // 1727 / 20.
    r.grade(3, 17) = record::kExcused;
    Harness h;
    // The only class sits in CLASS02.DAT and is still exported as class 1: the number is the
    // position among the classes found, not the number in the file name.
    h.put_file("CLASS02.DAT", record::format_class(r));

    const testing::Ran ran = run_cli(h, {"export", "1"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::vector<std::string> rows = split_lines(ran.out);
    // A header and 18 students. This has to be an assertion that stops the test, because the loop
    // below indexes rows up to 18.
    ASSERT_EQ(rows.size(), 19u);

    h.run(" 121<ret>m41");
    // Stops here if the keys led to another screen; otherwise the loop would read averages from
    // the wrong places.
    ASSERT_EQ(h.framed_title(), "GRADE AVERAGES (%)   \xBA   SUBJECT: AVERAGES");
    for (int j = 1; j <= 18; ++j) {
        SCOPED_TRACE(j);
        const bool left = j <= 9;
        // Students 1 to 9 stand in the left column and 10 to 18 in the right, on every second row
        // from 6: student 1 is on row 6, student 9 on row 22, student 10 on row 6 again.
        const int row = 6 + 2 * ((j - 1) % 9);
        // Nine cells are just enough for the longest value, NO GRADES.
        std::string shown = left ? h.text(row, 31, 9) : h.text(row, 70, 9);
        // Trims the padding on both sides. A field of nothing but blanks becomes empty, since npos
        // + 1 wraps to 0, and then fails the comparison below instead of throwing.
        shown.erase(0, shown.find_first_not_of(' '));
        shown.erase(shown.find_last_not_of(' ') + 1);
        // Row 0 is the header, so the index of a row is the number of its student.
        std::string& csv_row = rows[static_cast<std::size_t>(j)];
        ASSERT_EQ(csv_row.back(), '\r');
        // The average is what follows the last comma, so commas in earlier fields would not
        // matter. The carriage return stays on it, because split_lines cuts only at the line feed;
        // the comparison therefore adds one to the screen's text.
        const std::string average = csv_row.substr(csv_row.rfind(',') + 1, std::string::npos);
        EXPECT_EQ(average, shown + "\r");
    }
    EXPECT_EQ(rows[17], "17,STUDENT 17,17,90,EX,86.3\r");
    EXPECT_EQ(rows[18], "18,STUDENT 18,EX,EX,EX,NO GRADES\r");
}

// Classes are numbered by their order in the folder, so files 01, 04 and 09 give the exports 01,
// 02 and 03. A slash and a colon in a subject become underscores, and the subject ".." is harmless
// as a name once the number stands before it and the extension after it.
TEST(Export, AllClassesIntoAFolder) {
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS04.DAT", testing::class_file("ART/MUSIC: 1.2 \x82", {"ONE"}));
    h.put_file("CLASS09.DAT", lines({"..", " 0 "}));
    const std::filesystem::path out = testing::make_temp_dir();
    // An old export of the first class is replaced.
    {
        // The inner block closes the stream, so the old text is on the disk before the export
        // runs.
        std::ofstream old(out / "01 ALGEBRA I.csv", std::ios::binary);
        old << "old";
    }
    const testing::Ran ran = run_cli(h, {"export", "--all", out.string()});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out, "01 ALGEBRA I.csv\n02 ART_MUSIC_ 1.2 \u00e9.csv\n03 ...csv\n");
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out))
        names.insert(e.path().filename().string());
    // Comparing the whole set of names also shows that no temporary file stayed behind.
    EXPECT_EQ(names, (std::set<std::string>{"01 ALGEBRA I.csv", "02 ART_MUSIC_ 1.2 \u00e9.csv",
                                            "03 ...csv"}));
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto name = split_lines(ran.out)[static_cast<std::size_t>(n - 1)];
        std::ifstream in(out / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A file written by --all holds the same bytes as the export of that single class on the
        // standard output.
        EXPECT_EQ(bytes, run_cli(h, {"export", std::to_string(n)}).out);
    }
    // Nothing on the class folder changed: no renumbering.
    EXPECT_EQ(h.file_names(),
              (std::vector<std::string>{"CLASS01.DAT", "CLASS04.DAT", "CLASS09.DAT"}));
    std::filesystem::remove_all(out);
}

// Every class has its file, from 01 to 17, named from its subject with the letters and accents
// the screen shows; only what a file system cannot hold or a shell reads as its own becomes "_".
TEST(Export, AllSeventeenClassesNamedByNumberAndSubject) {
    // Each pair is the subject as the class file holds it, one byte a character, and the expected
    // file name in UTF-8. Every rejected character becomes one underscore, so the length is kept.
    // Control bytes are replaced here, although the CSV text shows them as symbols. Some literals
    // are split after an escape, as a following letter such as the A in the third subject would
    // otherwise be read as another hex digit.
    const std::vector<std::pair<std::string, std::string>> classes = {
        {"ALGEBRA I", "01 ALGEBRA I.csv"},
        {"ESPA\xA5OL 2", "02 ESPA\u00d1OL 2.csv"},
        {"FRAN\x80"
         "AIS",
         "03 FRAN\u00c7AIS.csv"},
        {"M\x9A"
         "SIK f\x81r \x8E"
         "rzte",
         "04 M\u00dcSIK f\u00fcr \u00c4rzte.csv"},
        {"A/B\\C:D*E?F\"G<H>I|J", "05 A_B_C_D_E_F_G_H_I_J.csv"},
        {"$`'!&;()[]{}#~%^=", "06 _________________.csv"},
        {"ART, 3+4 @ 5.0 - x_y", "07 ART, 3+4 @ 5.0 - x_y.csv"},
        {"\x01TAB\x7F\xFF"
         "X",
         "08 _TAB__X.csv"},
        {"\xCD\xCD DRAMA \xAB", "09 \u2550\u2550 DRAMA \u00bd.csv"},
        {"GEOGRAPHY", "10 GEOGRAPHY.csv"},
        {"HISTORY", "11 HISTORY.csv"},
        {"LATIN", "12 LATIN.csv"},
        {"MUSIC", "13 MUSIC.csv"},
        {"PHYSICS", "14 PHYSICS.csv"},
        {"\xE1"
         "-TEST",
         "15 \u00df-TEST.csv"},
        {"..", "16 ...csv"},
        {"ZOOLOGY", "17 ZOOLOGY.csv"},
    };
    Harness h;
    std::string expected_out;
    std::set<std::string> expected_names;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        // Each class has its own pupil name, so two exports swapped between files would differ in
        // their contents, not only in their names.
        h.put_file(record::class_file_name(static_cast<int>(k) + 1),
                   testing::class_file(classes[k].first, {"PUPIL " + std::to_string(k + 1)}));
        // The names are printed in class order, while a directory listing comes in no set order;
        // so the output is compared as text and the folder as a set.
        expected_out += classes[k].second + "\n";
        expected_names.insert(classes[k].second);
    }
    const std::filesystem::path out = testing::make_temp_dir();
    const testing::Ran ran = run_cli(h, {"export", "--all", out.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out, expected_out);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, expected_names);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        SCOPED_TRACE(classes[k].second);
        std::ifstream in(out / classes[k].second, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(bytes, run_cli(h, {"export", std::to_string(k + 1)}).out);
    }
    std::filesystem::remove_all(out);
}

// A folder of three classes, and a folder for their CSV files holding an earlier export of each.
struct ExportFixture {
    // The expected contents come from single exports to the standard output, which leave the CSV
    // folder alone. When a test begins, that folder therefore still holds only the earlier texts.
    ExportFixture() : out(testing::make_temp_dir()) {
        h.put_file("CLASS01.DAT", example_class_file());
        h.put_file("CLASS02.DAT", testing::class_file("HISTORY", {"ONE", "TWO"}));
        h.put_file("CLASS03.DAT", testing::class_file("ART", {"THREE"}));
        for (const std::string& name : kNames) {
            std::ofstream(out / name, std::ios::binary) << "earlier export of " << name;
            // The right side of the assignment is evaluated before fresh[name] inserts its key, so
            // the size is still 0 for the first name and the classes exported are 1, 2 and 3.
            // Adding to the map before this call would shift the numbers.
            fresh[name] = run_cli(h, {"export", std::to_string(fresh.size() + 1)}).out;
        }
    }
    ~ExportFixture() { std::filesystem::remove_all(out); }
    // The destructor deletes the folder, so a copy would take it away from the original.
    ExportFixture(const ExportFixture&) = delete;
    ExportFixture& operator=(const ExportFixture&) = delete;

    // Calls the command directly instead of through run_cli, so that a test can pass its own file
    // calls for the writing. The classes are read through an ordinary disk on the class folder.
    // The argument list starts after the word export.
    testing::Ran export_all(platform::FileCalls& calls) {
        const std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(h.dir().string());
        std::ostringstream o;
        std::ostringstream e;
        const int status = export_command({"--all", out.string()}, *disk, calls, o, e);
        return testing::Ran{status, o.str(), e.str()};
    }

    // The files in the folder and what each holds.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            std::ifstream in(e.path(), std::ios::binary);
            found[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
        }
        return found;
    }

    // Must give the same text as the constructor writes, since the tests use it to recognise a
    // file that was not touched.
    std::string earlier(const std::string& name) const { return "earlier export of " + name; }

    // In class order: the constructor and the tests take the position in this list as the class
    // number less one.
    static inline const std::vector<std::string> kNames = {"01 ALGEBRA I.csv", "02 HISTORY.csv",
                                                           "03 ART.csv"};
    Harness h;
    std::filesystem::path out;
    std::map<std::string, std::string> fresh;  // each file as the export writes it
};

// Each file is flushed once and the folder once for all: every file is written and flushed under
// its temporary name, and only then do the files take their names.
TEST(Export, AllFlushesEachFileOnceAndTheFolderOnce) {
    // No fault is set here; the calls object serves only for its journal, which must match step by
    // step.
    ExportFixture f;
    testing::FaultyCalls calls;
    const testing::Ran ran = f.export_all(calls);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "01 ALGEBRA I.csv\n02 HISTORY.csv\n03 ART.csv\n");
    std::vector<std::string> expected;
    for (const std::string& name : ExportFixture::kNames) {
        expected.push_back("create ~" + name + ".NEW");
        expected.push_back("write ~" + name + ".NEW");
    }
    // Flushing starts only after the last file is written, so a disk that fills up is noticed
    // before the first flush, and each file is closed right after its own.
    for (const std::string& name : ExportFixture::kNames) {
        expected.push_back("fsync ~" + name + ".NEW");
        expected.push_back("close ~" + name + ".NEW");
    }
    for (const std::string& name : ExportFixture::kNames)
        expected.push_back("rename ~" + name + ".NEW " + name);
    // The folder is flushed last because the renames are changes to the folder, not to the files;
    // one flush covers all three.
    expected.emplace_back("fsync .");
    EXPECT_EQ(calls.journal(), expected);
    std::map<std::string, std::string> whole(f.fresh.begin(), f.fresh.end());
    EXPECT_EQ(f.files(), whole);
}

// A failure at any step leaves no temporary file and no half file: before the renames every
// earlier export stays as it was; a rename that fails leaves the files renamed before it whole and
// new, and the rest as they were.
TEST(Export, AFailureAtAnyStepLeavesNoHalfFileAndNoTemporaryFile) {
    using Call = testing::FaultyCalls::Call;
    struct Case {
        std::string what;
        std::function<void(testing::FaultyCalls&)> fault;
        std::size_t renamed;  // how many of the files took their names
        std::string err;      // the start of the error line
    };
    // Faults before the first rename expect 0 renamed files. A failing rename of the third file
    // expects 2. If only the flush of the folder fails, all 3 have their new contents and are
    // listed, yet the status is still 1 and the message says where the files are.
    std::vector<Case> cases = {
        {"creating the second file",
         [](testing::FaultyCalls& c) { c.fail(Call::kOpen, 1, EACCES, "~02 HISTORY.csv.NEW"); }, 0,
         "scoreloom: export: cannot write 02 HISTORY.csv in "},
        {"writing the third file",
         [](testing::FaultyCalls& c) { c.fail(Call::kWrite, 1, EIO, "~03 ART.csv.NEW"); }, 0,
         "scoreloom: export: cannot write 03 ART.csv in "},
        {"flushing the second file",
         [](testing::FaultyCalls& c) { c.fail(Call::kFsync, 1, EIO, "~02 HISTORY.csv.NEW"); }, 0,
         "scoreloom: export: cannot write 02 HISTORY.csv in "},
        {"closing the first file",
         [](testing::FaultyCalls& c) { c.fail(Call::kClose, 1, EIO, "~01 ALGEBRA I.csv.NEW"); }, 0,
         "scoreloom: export: cannot write 01 ALGEBRA I.csv in "},
        {"renaming the second file",
         [](testing::FaultyCalls& c) { c.fail(Call::kRename, 1, EIO, "~02 HISTORY.csv.NEW"); }, 1,
         "scoreloom: export: cannot write 02 HISTORY.csv in "},
        {"renaming the third file",
         [](testing::FaultyCalls& c) { c.fail(Call::kRename, 1, EACCES, "~03 ART.csv.NEW"); }, 2,
         "scoreloom: export: cannot write 03 ART.csv in "},
        {"flushing the folder", [](testing::FaultyCalls& c) { c.fail(Call::kFsync, 1, EIO, "."); },
         3, "scoreloom: export: the files are in "},
    };
    // This fixture only measures: the three exports together give the number of bytes a complete
    // run has to write.
    ExportFixture sizes;
    long total = 0;
    for (const auto& [name, bytes] : sizes.fresh)
        total += static_cast<long>(bytes.size());
    // Tries every amount of space too small for the whole export, from none to one byte short. The
    // total itself is left out, since everything would fit and the run would succeed. Which file
    // fails depends on the amount, so only the common start of the message is expected.
    for (long bytes = 0; bytes < total; ++bytes) {
        cases.push_back({"a full disk after " + std::to_string(bytes) + " bytes",
                         [bytes](testing::FaultyCalls& c) { c.set_space_left(bytes); }, 0,
                         "scoreloom: export: cannot write "});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because a failing rename leaves some of the files already
        // replaced.
        ExportFixture f;
        testing::FaultyCalls calls;
        c.fault(calls);
        const testing::Ran ran = f.export_all(calls);
        EXPECT_EQ(ran.status, 1);
        // Finding the text at position 0 means the message starts with it. The rest holds the name
        // of a temporary folder, which differs from run to run.
        EXPECT_EQ(ran.err.rfind(c.err, 0), 0u) << ran.err;
        EXPECT_EQ(split_lines(ran.err).size(), 1u) << ran.err;
        std::string out;
        std::map<std::string, std::string> expected;
        for (std::size_t k = 0; k < ExportFixture::kNames.size(); ++k) {
            const std::string& name = ExportFixture::kNames[k];
            // Only files that took their names are printed, so the output tells which exports are
            // new even when the command fails.
            if (k < c.renamed) out += name + "\n";
            expected[name] = k < c.renamed ? f.fresh[name] : f.earlier(name);
        }
        EXPECT_EQ(ran.out, out);
        // The comparison covers the whole folder, so a leftover temporary file fails it just as
        // wrong contents do.
        EXPECT_EQ(f.files(), expected);
    }
}

// File calls that send the process an interrupt while the second file is written.
class InterruptingCalls final : public platform::FileCalls {
  public:
    int open(const std::string& path, int flags, mode_t mode) override {
        return inner_.open(path, flags, mode);
    }
    ssize_t read(int fd, char* buffer, std::size_t size) override {
        return inner_.read(fd, buffer, size);
    }
    ssize_t write(int fd, const char* bytes, std::size_t size) override {
        // The export writes each file with one call, so the second write belongs to the second
        // class. The signal is sent before that write is passed on: the first file then exists
        // only under its temporary name and the second is still empty. Ending on the spot would
        // leave both behind.
        if (++writes_ == 2) ::kill(::getpid(), SIGINT);
        return inner_.write(fd, bytes, size);
    }
    int fsync(int fd) override { return inner_.fsync(fd); }
    int close(int fd) override { return inner_.close(fd); }
    int fstat(int fd, struct stat& st) override { return inner_.fstat(fd, st); }
    int fchmod(int fd, mode_t mode) override { return inner_.fchmod(fd, mode); }
    int stat(const std::string& path, struct stat& st) override { return inner_.stat(path, st); }
    int lstat(const std::string& path, struct stat& st) override { return inner_.lstat(path, st); }
    int rename(const std::string& from, const std::string& to) override {
        return inner_.rename(from, to);
    }
    int link(const std::string& from, const std::string& to) override {
        return inner_.link(from, to);
    }
    int unlink(const std::string& path) override { return inner_.unlink(path); }
    int list(const std::string& folder, std::vector<std::string>& names) override {
        return inner_.list(folder, names);
    }

  private:
    platform::FileCalls& inner_ = platform::system_file_calls();
    int writes_ = 0;
};

// Ctrl+C while the files are written ends the command once the folder is as it was: no file
// half written or renamed, no temporary file.
TEST(Export, AnInterruptWhileWritingLeavesTheFolderAsItWas) {
    ExportFixture f;
    // The interrupt has to end a whole process, so the export runs in a child. The fixture is made
    // before the fork, so both processes use the same folder and the parent can look at it
    // afterwards.
    const pid_t pid = ::fork();
    // The child must never return from this block: it would go on with the test and its fixture
    // would delete the folder the parent is about to check. If the export survives the signal, the
    // child exits normally and the check on its status fails.
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        InterruptingCalls calls;
        f.export_all(calls);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child must have died of the signal itself; an ordinary exit with an error status is not
    // enough, as a calling shell tells the two apart.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    std::map<std::string, std::string> expected;
    for (const std::string& name : ExportFixture::kNames)
        expected[name] = f.earlier(name);
    EXPECT_EQ(f.files(), expected);
}

// Two failures at different moments: a class that cannot be read stops the command before it
// writes, while a name that cannot be taken stops it among the renames, after the first file is in
// place.
TEST(Export, WritesNothingHalfWay) {
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS02.DAT", testing::class_file("HISTORY", {"ONE"}));
    const std::filesystem::path out = testing::make_temp_dir();

    // A class that cannot be read: nothing is written at all.
    h.put_file("CLASS03.DAT", lines({"BROKEN", " 2 ", "ONE"}));
    // CLASS03.DAT announces two students and ends after the first name. Classes 1 and 2 are sound,
    // so the empty folder shows that all classes are read before any file is written.
    testing::Ran ran = run_cli(h, {"export", "--all", out.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(split_lines(ran.err).size(), 1u);
    EXPECT_EQ(ran.err,
              "scoreloom: export: class 3 cannot be read: CLASS03.DAT: the file ends "
              "after line 3, before the class does; nothing was written to " +
                  out.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(out));

    // A file that cannot take its name: the ones before it are whole, it leaves nothing behind.
    std::filesystem::remove(h.dir() / "CLASS03.DAT");
    // A folder already has the name the second file needs, and a file cannot be renamed over a
    // folder. The entry inside it lets the test see that the folder was not emptied or replaced.
    std::filesystem::create_directory(out / "02 HISTORY.csv");
    std::filesystem::create_directory(out / "02 HISTORY.csv" / "inside");
    ran = run_cli(h, {"export", "--all", out.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "01 ALGEBRA I.csv\n");
    EXPECT_EQ(split_lines(ran.err).size(), 1u);
    EXPECT_EQ(ran.err.rfind("scoreloom: export: cannot write 02 HISTORY.csv in ", 0), 0u)
        << ran.err;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out))
        names.insert(e.path().filename().string());
    // HISTORY here is still the folder; the set also shows that the temporary file of the failed
    // export is gone.
    EXPECT_EQ(names, (std::set<std::string>{"01 ALGEBRA I.csv", "02 HISTORY.csv"}));
    EXPECT_TRUE(std::filesystem::is_directory(out / "02 HISTORY.csv" / "inside"));
    std::filesystem::remove_all(out);
}

// Status 2 is for a command line that makes no sense, status 1 for a proper request that cannot be
// met. So 0 and 4 give 1, being numbers without a class, while -1 and a number of twenty nines
// give 2, as neither is accepted as a class number.
TEST(Export, ErrorsWithTheirStatus) {
    const std::string kUsageText =
        "usage: scoreloom export N [--xlsx FILE] | scoreloom export --all DIR | scoreloom export "
        "--all --xlsx FILE";
    const std::string kUsage = "scoreloom: export: " + kUsageText;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"export"}, 2, kUsage},
        {{"export", "1", "2"}, 2, kUsage},
        {{"export", "--all"}, 2, kUsage},
        {{"export", "one"}, 2, "scoreloom: export: not a class number: one (" + kUsageText + ")"},
        {{"export", "-1"}, 2, "scoreloom: export: not a class number: -1 (" + kUsageText + ")"},
        {{"export", "0"}, 1, "scoreloom: export: there is no class 0 (the folder holds 3 classes)"},
        {{"export", "4"}, 1, "scoreloom: export: there is no class 4 (the folder holds 3 classes)"},
        {{"export", "99999999999999999999"},
         2,
         "scoreloom: export: not a class number: 99999999999999999999 (" + kUsageText + ")"},
        {{"export", "2"},
         1,
         "scoreloom: export: class 2 cannot be read: CLASS05.DAT: line 2 holds a value a class "
         "cannot hold"},
        {{"export", "3"},
         1,
         "scoreloom: export: class 3 cannot be read: CLASS06.DAT: looking for it: it is not a "
         "plain file (a folder, a FIFO, a device or a broken link)"},
        {{"export", "--all", "/nonexistent/folder"},
         1,
         "scoreloom: export: there is no folder /nonexistent/folder"},
        {{"list", "extra"}, 2, "scoreloom: list: takes no arguments (usage: scoreloom list)"},
    };
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS05.DAT", lines({"TOO MANY", " 51 "}));
    // The folder named CLASS06.DAT still counts as a class, which is why the messages speak of 3
    // classes. By position, CLASS05.DAT is class 2 and this one class 3.
    std::filesystem::create_directory(h.dir() / "CLASS06.DAT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const testing::Ran ran = run_cli(h, c.args);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.err + "\n");
    }
    // A file given as DIR is no folder either, and is named as such.
    const std::string file = (h.dir() / "CLASS01.DAT").string();
    const testing::Ran ran = run_cli(h, {"export", "--all", file});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "scoreloom: export: " + file + " is not a folder\n");
    // An unknown word gives no status at all rather than an error, so the caller can tell it from
    // a command that failed. The word begins with list, which shows that a command must match in
    // full.
    EXPECT_FALSE(cli::run({"lister"}, h.dir().string(), std::cout, std::cerr).has_value());
}

}  // namespace
}  // namespace scoreloom::cli
