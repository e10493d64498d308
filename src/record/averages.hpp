// The student average and the rules for writing grades and averages, shared by screens, reports
// and the command line.
#pragma once

#include <string>
#include <string_view>

#include "record/class_record.hpp"

namespace scoreloom::record {

// One student's weighted average over all assignments of the class.
struct StudentAverage {
    float weight_total = 0;  // the weights of the counted grades
    float average = 0;       // one decimal; meaningful only when there are grades
    bool has_grades() const { return weight_total > 0; }
};

// Averages student j: excused grades (-1 or below) drop out with their weights; the quotient is
// rounded to single precision, then to one decimal.
StudentAverage student_average(const ClassRecord& record, int student);

inline constexpr std::string_view kGradeTemplate = "###";
inline constexpr std::string_view kAverageTemplate = "###.#";
inline constexpr std::string_view kPercentTemplate = "###.#%";
inline constexpr std::string_view kNoGrades = "NO GRADES";
inline constexpr std::string_view kExcusedText = "EXCUSED";

// A value written with a template of digit positions "#", an optional decimal point and trailing
// literal characters: rounded half away from zero, right-aligned, or, when it needs more integer
// positions than the template has, "%", the value in full, one blank and the literal.
std::string with_template(double value, std::string_view tmpl);

// "###.#" of the average, or "NO GRADES".
std::string average_text(const StudentAverage& result);
// "###.#%" of the average, or "NO GRADES".
std::string percent_text(const StudentAverage& result);
// "###" of a grade above -1, or "EXCUSED".
std::string grade_text(long grade);
// The digits of n with no blank around them: "7", "12".
std::string number_label(int n);

}  // namespace scoreloom::record
