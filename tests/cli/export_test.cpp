// scoreloom export: classes as CSV, byte for byte, on the standard output and into a folder.
#include "cli/export.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "cli_fixtures.hpp"
#include "record/class_file.hpp"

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
    record::ClassRecord r;
    r.subject = "LONG COURSE";
    r.student_count = 2;
    r.roster[0] = "FIRST, ONE";
    r.roster[1] = "SECOND";
    r.assignment_count = record::kMaxAssignments;
    for (int i = 1; i <= r.assignment_count; ++i) {
        r.assignment(i) = {"09/" + std::to_string(i) + "/88", "PART " + std::to_string(i), i};
        r.grade(i, 1) = i;
        r.grade(i, 2) = i % 2 == 1 ? record::kExcused : 100;
    }
    return r;
}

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

TEST(Export, ClassesAsCsvByteForByte) {
    struct Case {
        const char* what;
        std::string file;
        std::string csv;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.put_file("CLASS01.DAT", c.file);
        const testing::Ran ran = run_cli(h, {"export", "1"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(ran.out, c.csv);
        EXPECT_EQ(h.file("CLASS01.DAT"), c.file);
    }
}

// The averages of the export are those the summary averages screen shows for the same class.
TEST(Export, AveragesAreThoseOfTheSummaryScreen) {
    record::ClassRecord r;
    r.subject = "AVERAGES";
    r.student_count = 18;
    r.assignment_count = 3;
    r.assignment(1) = {"09/01/88", "ONE", 1};
    r.assignment(2) = {"09/02/88", "TWO", 19};
    r.assignment(3) = {"09/03/88", "THREE", 50};
    for (int j = 1; j <= r.student_count; ++j) {
        r.roster[static_cast<std::size_t>(j - 1)] = "STUDENT " + std::to_string(j);
        r.grade(1, j) = (j * 37) % 101;
        r.grade(2, j) = j % 5 == 0 ? record::kExcused : 60 + j;
        r.grade(3, j) = j % 7 == 0 ? record::kExcused : (j * 53) % 1000;
    }
    for (int i = 1; i <= 3; ++i)
        r.grade(i, 18) = record::kExcused;  // NO GRADES
    r.grade(1, 17) = 17;                    // 1727 / 20 held as 86.3499..
    r.grade(2, 17) = 90;
    r.grade(3, 17) = record::kExcused;
    Harness h;
    h.put_file("CLASS02.DAT", record::format_class(r));

    const testing::Ran ran = run_cli(h, {"export", "1"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::vector<std::string> rows = split_lines(ran.out);
    ASSERT_EQ(rows.size(), 19u);

    h.run(" 121<ret>m41");
    ASSERT_EQ(h.framed_title(), "GRADE AVERAGES (%)   \xBA   SUBJECT: AVERAGES");
    for (int j = 1; j <= 18; ++j) {
        SCOPED_TRACE(j);
        const bool left = j <= 9;
        const int row = 6 + 2 * ((j - 1) % 9);
        std::string shown = left ? h.text(row, 31, 9) : h.text(row, 70, 9);
        shown.erase(0, shown.find_first_not_of(' '));
        shown.erase(shown.find_last_not_of(' ') + 1);
        std::string& csv_row = rows[static_cast<std::size_t>(j)];
        ASSERT_EQ(csv_row.back(), '\r');
        const std::string average = csv_row.substr(csv_row.rfind(',') + 1, std::string::npos);
        EXPECT_EQ(average, shown + "\r");
    }
    EXPECT_EQ(rows[17], "17,STUDENT 17,17,90,EX,86.3\r");
    EXPECT_EQ(rows[18], "18,STUDENT 18,EX,EX,EX,NO GRADES\r");
}

TEST(Export, AllClassesIntoAFolder) {
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS04.DAT", testing::class_file("ART/MUSIC: 1.2 \x82", {"ONE"}));
    h.put_file("CLASS09.DAT", lines({"..", " 0 "}));
    const std::filesystem::path out = testing::make_temp_dir();
    // An old export of the first class is replaced.
    {
        std::ofstream old(out / "01 ALGEBRA I.csv", std::ios::binary);
        old << "old";
    }
    const testing::Ran ran = run_cli(h, {"export", "--all", out.string()});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out, "01 ALGEBRA I.csv\n02 ART_MUSIC_ 1_2 _.csv\n03 __.csv\n");
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names,
              (std::set<std::string>{"01 ALGEBRA I.csv", "02 ART_MUSIC_ 1_2 _.csv", "03 __.csv"}));
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto name = split_lines(ran.out)[static_cast<std::size_t>(n - 1)];
        std::ifstream in(out / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(bytes, run_cli(h, {"export", std::to_string(n)}).out);
    }
    // Nothing on the class folder changed: no renumbering.
    EXPECT_EQ(h.file_names(),
              (std::vector<std::string>{"CLASS01.DAT", "CLASS04.DAT", "CLASS09.DAT"}));
    std::filesystem::remove_all(out);
}

TEST(Export, WritesNothingHalfWay) {
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS02.DAT", testing::class_file("HISTORY", {"ONE"}));
    const std::filesystem::path out = testing::make_temp_dir();

    // A class that cannot be read: nothing is written at all.
    h.put_file("CLASS03.DAT", lines({"BROKEN", " 2 ", "ONE"}));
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
    EXPECT_EQ(names, (std::set<std::string>{"01 ALGEBRA I.csv", "02 HISTORY.csv"}));
    EXPECT_TRUE(std::filesystem::is_directory(out / "02 HISTORY.csv" / "inside"));
    std::filesystem::remove_all(out);
}

TEST(Export, ErrorsWithTheirStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"export"},
         2,
         "scoreloom: export: usage: scoreloom export N | scoreloom export --all DIR"},
        {{"export", "1", "2"},
         2,
         "scoreloom: export: usage: scoreloom export N | scoreloom export --all DIR"},
        {{"export", "--all"},
         2,
         "scoreloom: export: usage: scoreloom export N | scoreloom export --all DIR"},
        {{"export", "one"},
         2,
         "scoreloom: export: not a class number: one (usage: scoreloom export N | scoreloom "
         "export --all DIR)"},
        {{"export", "-1"},
         2,
         "scoreloom: export: not a class number: -1 (usage: scoreloom export N | scoreloom "
         "export --all DIR)"},
        {{"export", "0"}, 1, "scoreloom: export: there is no class 0 (the folder holds 3 classes)"},
        {{"export", "4"}, 1, "scoreloom: export: there is no class 4 (the folder holds 3 classes)"},
        {{"export", "99999999999999999999"},
         2,
         "scoreloom: export: not a class number: 99999999999999999999 (usage: scoreloom export N "
         "| scoreloom export --all DIR)"},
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
    EXPECT_FALSE(cli::run({"lister"}, h.dir().string(), std::cout, std::cerr).has_value());
}

}  // namespace
}  // namespace scoreloom::cli
