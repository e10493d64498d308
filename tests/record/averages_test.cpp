// The student average and the display templates.
#include "record/averages.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace scoreloom::record {
namespace {

// The place of a pair in its list decides its assignment: the first pair becomes assignment 1.
struct Scored {
    long weight;
    long grade;
};

// A class of one student with one assignment for each score.
ClassRecord record_of(const std::vector<Scored>& scores) {
    ClassRecord r;
    r.subject = "ALGEBRA I";
    r.student_count = 1;
    r.assignment_count = static_cast<int>(scores.size());
    // Assignment and student numbers start at 1 while the vector starts at 0, hence the i - 1. An
    // empty list skips the loop and leaves a class with no assignments.
    for (int i = 1; i <= r.assignment_count; ++i) {
        r.assignment(i).weight = scores[static_cast<std::size_t>(i - 1)].weight;
        r.grade(i, 1) = scores[static_cast<std::size_t>(i - 1)].grade;
    }
    return r;
}

TEST(StudentAverage, WeightsRoundingAndNoGrades) {
    struct Case {
        const char* what;
        std::vector<Scored> scores;
        float weight_total;
        float average;  // checked only when there are grades
        const char* field;
        const char* percent;
    };
    // Each average is the sum of weight times grade over the weights that count, rounded to one
    // decimal. For weights 1 and 19 with grades 17 and 90 that is 17 + 1710 = 1727, and 1727 / 20
    // lies just under 86.35 in single precision, so it gives 86.3; 347 / 4 is exactly 86.75 and
    // goes up to 86.8. A negative grade takes its weight out of the divisor: 80 at weight 10
    // beside an excused 30 stays 80.0, not 20.0. A grade of 0 does count, so its text is a number
    // and not NO GRADES.
    const Case cases[] = {
        {"no assignments", {}, 0, 0, "NO GRADES", "NO GRADES"},
        {"every grade excused", {{10, -1}, {20, -1}}, 0, 0, "NO GRADES", "NO GRADES"},
        {"below -1 is excused too", {{10, -7}}, 0, 0, "NO GRADES", "NO GRADES"},
        {"a single counted 0", {{10, 0}}, 10, 0.0f, "  0.0", "  0.0%"},
        {"1727/20 held as 86.3499..", {{1, 17}, {19, 90}}, 20, 86.3f, " 86.3", " 86.3%"},
        {"1733/20 held as 86.6500..", {{1, 4}, {19, 91}}, 20, 86.7f, " 86.7", " 86.7%"},
        {"1407/20 held as 70.3499..", {{1, 1}, {19, 74}}, 20, 70.3f, " 70.3", " 70.3%"},
        {"347/4 an exact half", {{1, 47}, {3, 100}}, 4, 86.8f, " 86.8", " 86.8%"},
        {"5000/51", {{50, 100}, {1, 0}}, 51, 98.0f, " 98.0", " 98.0%"},
        {"weights 10 and 30", {{10, 80}, {30, 90}}, 40, 87.5f, " 87.5", " 87.5%"},
        {"excused drops its weight", {{10, 80}, {30, -1}}, 10, 80.0f, " 80.0", " 80.0%"},
        {"999.0 fills the field", {{5, 999}, {7, 999}}, 12, 999.0f, "999.0", "999.0%"},
        {"above 999", {{1, 1000}, {1, 1001}}, 2, 1000.5f, "%1000.5 ", "%1000.5 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StudentAverage a = student_average(record_of(c.scores), 1);
        EXPECT_EQ(a.weight_total, c.weight_total);
        EXPECT_EQ(a.has_grades(), c.weight_total > 0);
        if (a.has_grades()) {
            // An exact comparison works because the expected value is a float literal with one
            // decimal: the average has to be rounded already when it is stored, not only when it
            // is displayed.
            EXPECT_EQ(a.average, c.average);
        }
        EXPECT_EQ(average_text(a), c.field);
        EXPECT_EQ(percent_text(a), c.percent);
    }
}

TEST(StudentAverage, AveragesOneStudentAndCountsAnUnrecordedBatch) {
    // Assignment 2 was just entered: its grade positions hold what they held before.
    ClassRecord r = record_of({{10, 80}, {10, 0}});
    // The second student is added after record_of, which fills student 1 only. Student 1 has (10 *
    // 80 + 10 * 0) / 20 = 40 and student 2 has (10 * 100 + 10 * 60) / 20 = 80. Were the unrecorded
    // assignment left out, the results would be 80.0 and 100.0.
    r.student_count = 2;
    r.pending_count = 1;
    r.grades_recorded = 'N';
    r.grade(1, 2) = 100;
    r.grade(2, 2) = 60;
    EXPECT_EQ(average_text(student_average(r, 1)), " 40.0");
    EXPECT_EQ(average_text(student_average(r, 2)), " 80.0");
}

TEST(DisplayTemplates, RoundRightAlignAndOverflow) {
    struct Case {
        double value;
        std::string_view tmpl;
        const char* text;
    };
    // A value that needs more places than its template has is written after a % sign, unrounded
    // and with up to 15 significant digits; the template's own percent sign still follows. The
    // minus sign takes a place, so -99 fits three places and -100 does not. A value that rounds to
    // zero, such as -0.04, shows no minus sign.
    const Case cases[] = {
        {0, kAverageTemplate, "  0.0"},
        {0.5, kAverageTemplate, "  0.5"},
        {0.25, kAverageTemplate, "  0.3"},  // an exact half goes away from zero
        {0.05, kAverageTemplate, "  0.1"},  // rounded from its 15 significant digits
        {-0.04, kAverageTemplate, "  0.0"},
        {86.3f, kAverageTemplate, " 86.3"},
        {2.5, kGradeTemplate, "  3"},
        {-2.5, kGradeTemplate, " -3"},
        {7, kGradeTemplate, "  7"},
        {999, kGradeTemplate, "999"},
        {-99, kGradeTemplate, "-99"},
        {87.5, kPercentTemplate, " 87.5%"},
        {999.04, kPercentTemplate, "999.0%"},
        {1000, kGradeTemplate, "%1000 "},
        {-100, kGradeTemplate, "%-100 "},
        {1234.5, kPercentTemplate, "%1234.5 %"},
        {999.96, kAverageTemplate, "%999.96 "},  // rounding makes it need a fourth digit
        {1000.7f, kAverageTemplate, "%1000.70001220703 "},
        {1e20, kGradeTemplate, "%100000000000000000000 "},
        {123456789012345678.0, kGradeTemplate, "%123456789012346000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmpl) + " " + std::to_string(c.value));
        EXPECT_EQ(with_template(c.value, c.tmpl), c.text);
    }
}

TEST(DisplayTemplates, GradesAndNumberLabels) {
    // Negative grades show the word instead of a number, while 1000 overflows the three places as
    // in the templates above.
    const std::pair<long, const char*> grades[] = {
        {85, " 85"}, {0, "  0"}, {999, "999"}, {-1, "EXCUSED"}, {-3, "EXCUSED"}, {1000, "%1000 "},
    };
    for (const auto& [grade, text] : grades) {
        EXPECT_EQ(grade_text(grade), text) << grade;
    }
    const std::pair<int, const char*> labels[] = {{1, "1"}, {7, "7"}, {12, "12"}, {99, "99"}};
    for (const auto& [n, text] : labels) {
        EXPECT_EQ(number_label(n), text) << n;
    }
}

}  // namespace
}  // namespace scoreloom::record
