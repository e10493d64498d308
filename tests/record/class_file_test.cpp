// The class file format: the bytes written, the reading rules, and the files that are refused.
#include "record/class_file.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "platform/disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::record {
namespace {

using testing::lines;

// Lines from memory, as the disk hands them over.
class Lines final : public LineSource {
  public:
    explicit Lines(std::vector<std::string> l) : lines_(l.begin(), l.end()) {}
    bool next(const std::function<void(std::string_view)>& parse) override {
        // Running out of lines throws, as opposed to returning false, so a file that is too short
        // reaches the tests as a failure code like any other refusal.
        if (lines_.empty()) {
            throw platform::DiskFailure(platform::code::kInputPastEnd, platform::DiskOp::kReadLine,
                                        "");
        }
        // The line is removed only after parse returns, because parse gets a view into it. If
        // parse throws, the line stays in the queue.
        parse(lines_.front());
        lines_.pop_front();
        return true;
    }
    // Shows how far a reader got: lines it did not ask for are still counted here.
    std::size_t left() const { return lines_.size(); }

  private:
    std::deque<std::string> lines_;
};

// Tests change single lines by index, so the order matters: 0 subject, 1 student count, 2 and 3
// names, 4 assignment count, 5 pending count, 6 flag, 7 to 9 date, description and weight of
// assignment 1, 10 to 12 the same for assignment 2, 13 to 16 the grades. Numbers have a trailing
// blank, and a leading blank where a minus sign would stand.
const std::vector<std::string> kExample = {
    "ALGEBRA I", " 2 ",      "ADAMS, JOHN", "BAKER, MARY", " 2 ",      " 2 ",
    "Y",         "09/08/88", "HOMEWORK 1",  " 10 ",        "09/15/88", "QUIZ 1",
    " 20 ",      " 85 ",     " 92 ",        "-1 ",         " 78 "};

ClassRecord example_record() {
    return testing::example_class();
}

ClassRecord read(const std::vector<std::string>& l) {
    Lines source(l);
    ClassRecord r;
    read_class(source, r, [] {});
    return r;
}

// Gives 0 for lines that are accepted. An exception of another type is not caught and fails the
// test that called.
int refusal(const std::vector<std::string>& l) {
    try {
        read(l);
    } catch (const platform::DiskFailure& f) {
        return f.code;
    }
    return 0;
}

TEST(ClassFile, WritesTheExampleByteForByte) {
    EXPECT_EQ(format_class(example_record()), lines(kExample));
    EXPECT_EQ(lines(kExample), testing::example_class_file());
}

TEST(ClassFile, ClassWithoutAssignmentsEndsAfterTheCount) {
    ClassRecord r = example_record();
    // Without assignments the pending count and the flag are left out too, so the 0 is the last
    // line.
    r.assignment_count = 0;
    EXPECT_EQ(format_class(r), lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 0 "}));
    EXPECT_EQ(format_new_class(r), format_class(r));
}

TEST(ClassFile, ClassWithoutStudentsKeepsItsAssignmentLines) {
    ClassRecord r = example_record();
    r.student_count = 0;
    EXPECT_EQ(format_class(r), lines({"ALGEBRA I", " 0 ", " 2 ", " 2 ", "Y", "09/08/88",
                                      "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1", " 20 "}));
    // Reading it back stops after the student count.
    bool told = false;
    // Two lines are read, the subject and the 0, so three of the five remain. The callback is how
    // read_class tells its caller about the class without students, and the record keeps an
    // assignment count of 0 although the file says 2.
    Lines source({"ALGEBRA I", " 0 ", " 2 ", " 2 ", "Y"});
    ClassRecord back;
    read_class(source, back, [&] { told = true; });
    EXPECT_TRUE(told);
    EXPECT_EQ(back.student_count, 0);
    EXPECT_EQ(back.assignment_count, 0);
    EXPECT_EQ(source.left(), 3u);
}

TEST(ClassFile, ReadsBackWhatItWrites) {
    ClassRecord r = read(kExample);
    EXPECT_EQ(format_class(r), lines(kExample));
    // The indexes are assignment, then student: (1, 2) is the third grade line, the first of
    // BAKER, MARY.
    EXPECT_EQ(r.grade(1, 2), kExcused);
    EXPECT_EQ(r.grade(2, 1), 92);
}

TEST(ClassFile, GradesAreGroupedByStudent) {
    ClassRecord r;
    r.subject = "S";
    r.student_count = 3;
    r.assignment_count = 2;
    r.assignment(1).weight = 1;
    r.assignment(2).weight = 1;
    // Each grade spells out its place: 21 is student 2 on assignment 1. Grouping by assignment
    // would start 11, 21, 31 instead.
    for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 2; ++i)
            r.grade(i, j) = 10 * j + i;
    }
    const std::string text = format_class(r);
    EXPECT_NE(text.find(" 11 \r\n 12 \r\n 21 \r\n 22 \r\n 31 \r\n 32 \r\n"), std::string::npos);
}

TEST(ReadingRules, Numbers) {
    struct Case {
        const char* line;
        long value;
    };
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number, so " 7,8" gives 7. Text without digits gives 0 under the default rule. A fraction of
    // zero is accepted, as in 3.0. The limit of 16777216 is 2 to the power 24, up to which single
    // precision holds each whole number exactly.
    const Case cases[] = {
        {" 12 ", 12},
        {"12", 12},
        {"   -1 ", -1},
        {"-1", -1},
        {" 7,8", 7},
        {" 9 trailing", 9},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"abc", 0},
        {" 3.0 ", 3},
        {"+4", 4},
        {" 0 ", 0},
        {"16777216", 16777216},
        {"-16777216", -16777216},
        {" 1000 ", 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_number(c.line), c.value) << c.line;
    // A fraction is refused and not cut off, and so is 16777217, the first whole number past the
    // limit.
    for (const char* bad : {"1.5", "16777217", "2.01", "99999999999999999999"}) {
        EXPECT_THROW(parse_number(bad), platform::DiskFailure) << bad;
    }
    // The stricter rule turns the 0 of an empty line into a failure.
    EXPECT_THROW(parse_number("", NumberRule::kMustHaveDigits), platform::DiskFailure);
}

TEST(ReadingRules, TextsKeepTheirBlanksAndDatesLoseTheLeadingOnes) {
    std::vector<std::string> l = kExample;
    l[0] = "  ALGEBRA I  ";
    l[2] = " ADAMS, JOHN ";
    l[7] = "   9,15,88";  // a comma in a date does not disturb the lines that follow
    // The flag loses the blanks on both sides, while the subject and the names keep theirs.
    l[6] = "  N  ";
    ClassRecord r = read(l);
    EXPECT_EQ(r.subject, "  ALGEBRA I  ");
    EXPECT_EQ(r.name(1), " ADAMS, JOHN ");
    EXPECT_EQ(r.assignment(1).date, "9,15,88");
    EXPECT_EQ(r.assignment(1).description, "HOMEWORK 1");
    EXPECT_EQ(r.grades_recorded, 'N');
}

TEST(ReadingRules, GradesOutsideTheTypedRangeStayReadable) {
    // Such values are neither clamped nor refused, and -7 is not turned into kExcused.
    std::vector<std::string> l = kExample;
    l[13] = " 1500 ";
    l[14] = " -7 ";
    ClassRecord r = read(l);
    EXPECT_EQ(r.grade(1, 1), 1500);
    EXPECT_EQ(r.grade(2, 1), -7);
}

TEST(ReadingRules, FilesBeyondTheRecordsLimitsAreRefused) {
    struct Case {
        const char* what;
        std::size_t line;
        std::string content;
    };
    // Each case replaces one line of the example, given by its index. The pending count of 3 is
    // refused because the example has only two assignments. The weight of 16,777,216 is a readable
    // number, so it is the weight range that rejects it, whereas the grade of 16777217 already
    // fails as a number.
    const Case cases[] = {
        {"51 students", 1, " 51 "},
        {"negative student count", 1, "-2 "},
        {"41 assignments", 4, " 41 "},
        {"negative assignment count", 4, "-1 "},
        {"pending above the assignment count", 5, " 3 "},
        {"negative pending count", 5, "-1 "},
        {"flag other than Y or N", 6, "X"},
        {"empty flag", 6, ""},
        {"subject of 41 characters", 0, std::string(41, 'S')},
        {"name of 26 characters", 2, std::string(26, 'N')},
        {"date of 9 characters", 7, "09/08/1988"},
        {"description of 41 characters", 8, std::string(41, 'D')},
        {"weight not whole", 9, " 2.5 "},
        {"grade beyond single precision", 13, " 16777217 "},
        // The program never writes a count or a weight without digits, nor a weight outside 1
        // to 50: such a line is damage (doubled line ends leave empty lines), not a 0.
        {"empty student count", 1, ""},
        {"blank student count", 1, "   "},
        {"student count without digits", 1, "abc"},
        {"empty assignment count", 4, ""},
        {"empty pending count", 5, ""},
        {"pending count without digits", 5, " - "},
        {"empty weight", 9, ""},
        {"weight 0", 9, " 0 "},
        {"weight 51", 9, " 51 "},
        {"negative weight", 9, "-3 "},
        {"weight of 16,777,216", 12, " 16777216 "},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the damage to a single line.
        std::vector<std::string> l = kExample;
        l[c.line] = c.content;
        EXPECT_EQ(refusal(l), platform::code::kUnreadableData) << c.what;
    }
    // A file that ends early is reported by the disk.
    std::vector<std::string> shorter(kExample.begin(), kExample.end() - 1);
    // Only the last grade is missing here, so the failure comes from asking for one line too many
    // and has its own code.
    EXPECT_EQ(refusal(shorter), platform::code::kInputPastEnd);
}

TEST(ReadingRules, GradeLinesAndWeightsWithinRangeStayLenient) {
    std::vector<std::string> l = kExample;
    // The weights 1 and 50 are the ends of the accepted range, and "50," shows that text after the
    // digits is ignored. Grade lines without digits become 0, where a count or a weight would be
    // refused. The last grade is still 78, so the odd lines did not shift those after them.
    l[9] = " 1 ";
    l[12] = "50,";
    l[13] = "";
    l[14] = "abc";
    ClassRecord r = read(l);
    EXPECT_EQ(r.assignment(1).weight, 1);
    EXPECT_EQ(r.assignment(2).weight, 50);
    EXPECT_EQ(r.grade(1, 1), 0);
    EXPECT_EQ(r.grade(2, 1), 0);
    EXPECT_EQ(r.grade(2, 2), 78);
}

TEST(ReadingRules, TheListedSubjectIsItsFirst40Characters) {
    // The listing cuts a long subject short, while read_class refuses a file whose subject has 41
    // characters.
    Lines source({std::string(40, 'A') + "BEYOND"});
    EXPECT_EQ(read_listed_subject(source), std::string(40, 'A'));
}

TEST(ClassFileName, HasTwoDigits) {
    EXPECT_EQ(class_file_name(5), "CLASS05.DAT");
    EXPECT_EQ(class_file_name(10), "CLASS10.DAT");
    EXPECT_EQ(class_file_name(17), "CLASS17.DAT");
    EXPECT_EQ(class_file_name(18), "CLASS18.DAT");
}

}  // namespace
}  // namespace scoreloom::record
