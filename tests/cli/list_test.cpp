// scoreloom list: the classes of the folder as the class selection numbers them, read only.
#include "cli/list.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixtures.hpp"

namespace scoreloom::cli {
namespace {

using testing::class_file;
using testing::example_class_file;
using testing::Harness;
using testing::lines;
using testing::run_cli;

// Tabs part the columns, and each expected output below starts with this row.
const std::string kHeader = "No.\tSubject\tStudents\tAssignments\n";

// A class's number is its place among the matching files, not the digits in its name: 02, 05 and
// 18 list as 1, 2 and 3.
TEST(List, NumbersTheClassesAsTheClassSelectionDoes) {
    Harness h;
    // A folder without classes is no error: the header alone, with status 0.
    EXPECT_EQ(run_cli(h, {"list"}).out, kHeader);
    EXPECT_EQ(run_cli(h, {"list"}).status, 0);

    h.put_file("CLASS02.DAT", example_class_file());
    h.put_file("CLASS05.DAT", class_file("  BIOLOGY  ", {"ONE", "TWO", "THREE"}));
    h.put_file("CLASS18.DAT", lines({"LAST", " 0 "}));
    // One digit instead of two, so it must neither be listed nor take a number.
    h.put_file("CLASS1.DAT", class_file("NOT A CLASS FILE NAME", {"ONE"}));
    const testing::Ran ran = run_cli(h, {"list"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out, kHeader +
                           "1\tALGEBRA I\t2\t2\n"
                           "2\t  BIOLOGY  \t3\t0\n"
                           "3\tLAST\t0\t0\n");
    // Only read: the files keep their names, where the program renumbers them.
    EXPECT_EQ(h.file_names(), (std::vector<std::string>{"CLASS02.DAT", "CLASS05.DAT", "CLASS1.DAT",
                                                        "CLASS18.DAT"}));
    // Runs after the check of the names, since the program itself renumbers the files.
    h.run(" 12");
    EXPECT_EQ(h.text(5, 30, 14), " 1 . ALGEBRA I");
    EXPECT_EQ(h.text(6, 30, 16), " 2 .   BIOLOGY  ");
    EXPECT_EQ(h.text(7, 30, 9), " 3 . LAST");
    EXPECT_EQ(h.trimmed_row(8), "");
}

TEST(List, SeventeenClassesLeaveTheEighteenthFileUnlisted) {
    Harness h;
    for (int k = 1; k <= 18; ++k) {
        // Pads to two digits, so 7 gives CLASS07.DAT and 10 gives CLASS10.DAT.
        const std::string two = (k < 10 ? "0" : "") + std::to_string(k);
        h.put_file("CLASS" + two + ".DAT", class_file("SUBJECT " + two, {"ONE"}));
    }
    const testing::Ran ran = run_cli(h, {"list"});
    EXPECT_EQ(ran.status, 0);
    const std::vector<std::string> rows = testing::split_lines(ran.out);
    // The header and 17 classes; asserted, as rows[17] would be out of range in a shorter list.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[17], "17\tSUBJECT 17\t1\t0");
}

TEST(List, AClassThatCannotBeReadShowsWhy) {
    Harness h;
    h.put_file("CLASS01.DAT", example_class_file());
    h.put_file("CLASS02.DAT", "");
    h.put_file("CLASS03.DAT", lines({"SHORT", " 3 ", "ONE"}));
    h.put_file("CLASS04.DAT",
               lines({"HALF A GRADE", " 1 ", "ONE", " 1 ", " 0 ", "Y", "", "A", " 1 ", " 89.5 "}));
    // A blocking open of a FIFO without a writer would hang, so its kind has to be found out
    // first.
    ASSERT_EQ(::mkfifo((h.dir() / "CLASS05.DAT").c_str(), 0644), 0);
    std::filesystem::create_symlink(h.dir() / "CLASS01.DAT", h.dir() / "CLASS06.DAT");
    // In code page 437 the tab byte shows as a circle and 0x82 as é; a raw tab would split the row
    // into another column.
    h.put_file("CLASS07.DAT", lines({"TAB\tAND \x82", " 0 "}));
    // The class list shows the first 40 characters of a subject that Load class refuses.
    h.put_file("CLASS08.DAT", lines({std::string(40, 'S') + "TOO LONG", " 0 "}));
    const testing::Ran ran = run_cli(h, {"list"});
    // One unreadable class is enough for status 1, yet the others are still listed and the reasons
    // go to the output, not to err.
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "");
    // A reason stands in place of the two counts, after as much of the subject as could be read.
    // The literal is split before AND because its A would otherwise extend the hex escape.
    EXPECT_EQ(ran.out,
              kHeader +
                  "1\tALGEBRA I\t2\t2\n"
                  "2\t\tCLASS02.DAT: the file is empty\n"
                  "3\tSHORT\tCLASS03.DAT: the file ends after line 3, before the class does\n"
                  "4\tHALF A GRADE\tCLASS04.DAT: line 10 holds a value a class cannot hold\n"
                  "5\t\tCLASS05.DAT: looking for it: it is not a plain file (a folder, a FIFO, a "
                  "device or a broken link)\n"
                  // A link is read through, as the program reads it.
                  "6\tALGEBRA I\t2\t2\n"
                  "7\tTAB\xE2\x97\x8B"
                  "AND \xC3\xA9\t0\t0\n" +
                  "8\t" + std::string(40, 'S') +
                  "\tCLASS08.DAT: line 1 holds a value a class cannot hold\n");
}

}  // namespace
}  // namespace scoreloom::cli
