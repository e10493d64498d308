// The weighted-average rule and the display templates for grades and averages.
#include "record/averages.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace scoreloom::record {

// Works out a student's weighted average and turns grades and averages into text of fixed width.
// with_template reads the template, has expansion turn the value into decimal digits and
// scaled_digits round them, then lays them out, or falls back on in_full when they do not fit.
// Rounding works on decimal digits, so binary noise beyond the fifteenth digit has no say. The
// texts of averages take this path, while grade_text writes grades of 0 to 999 itself.
StudentAverage student_average(const ClassRecord& record, int student) {
    float sum = 0;
    float total = 0;
    for (int i = 1; i <= record.assignment_count; ++i) {
        const long grade = record.grade(i, student);
        if (grade <= kExcused) continue;
        const auto weight = static_cast<float>(record.assignment(i).weight);
        sum += weight * static_cast<float>(grade);
        total += weight;
    }
    StudentAverage result;
    result.weight_total = total;
    // Leaves before the division when nothing was counted or the weights sum to 0.
    if (!result.has_grades()) return result;
    const float quotient = sum / total;
    // Grades 85 and 90 with weights 2 and 1 give 260 / 3 = 86.667; 866.67 + 0.5 is floored to 867,
    // hence 86.7.
    const double tenths = std::floor(10.0 * static_cast<double>(quotient) + 0.5);
    result.average = static_cast<float>(tenths / 10.0);
    return result;
}

namespace {

constexpr int kSignificant = 15;

// A value as 15 significant decimal digits: value = 0.digits x 10^point, with a sign.
struct Decimal {
    bool negative = false;
    std::string digits;
    // 86.7 has the digits 867... and point 2; 0.05 has 5... and point -1.
    int point = 0;
};

Decimal expansion(double value) {
    // A whole number of up to 15 digits (every grade) is its own digits; no conversion needed.
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        const auto whole = static_cast<long long>(std::fabs(value));
        Decimal d;
        d.digits = whole == 0 ? std::string() : std::to_string(whole);
        // Must come before the zeros are appended, while the length is still the count of integer
        // digits.
        d.point = whole == 0 ? 1 : static_cast<int>(d.digits.size());
        d.digits.resize(kSignificant, '0');
        d.negative = value < 0 && whole != 0;
        return d;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificant - 1, std::fabs(value));
    // buffer holds d.dddddddddddddde+XX
    Decimal d;
    d.digits.push_back(buffer[0]);
    d.digits.append(buffer + 2, kSignificant - 1);
    // The exponent's sign stands right after the "e", at index 17. One is added because d.ddd x
    // 10^n equals 0.dddd x 10^(n+1).
    d.point = std::atoi(buffer + kSignificant + 2) + 1;
    d.negative = value < 0 && d.digits.find_first_not_of('0') != std::string::npos;
    return d;
}

// The digits of the value times 10^decimals, rounded half away from zero, without leading zeros
// (at least one digit).
std::string scaled_digits(const Decimal& d, int decimals) {
    // How many leading digits survive the rounding; zero or less when the value lies wholly behind
    // the last decimal.
    const int keep = d.point + decimals;
    std::string out;
    bool round_up = false;
    if (keep <= 0) {
        // With keep at 0 the first digit alone decides: 0.05 to one decimal has no digits left but
        // rounds up to 1, a tenth.
        round_up = keep == 0 && d.digits[0] >= '5';
    } else if (keep >= static_cast<int>(d.digits.size())) {
        out = d.digits + std::string(static_cast<std::size_t>(keep) - d.digits.size(), '0');
    } else {
        out = d.digits.substr(0, static_cast<std::size_t>(keep));
        round_up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    }
    if (round_up) {
        std::size_t p = out.size();
        // The carry runs left through the nines: 99.96 to one decimal keeps 999, which becomes 000
        // and then 1000, shown as 100.0.
        while (p > 0 && out[p - 1] == '9') {
            out[--p] = '0';
        }
        if (p == 0) {
            out.insert(out.begin(), '1');
        } else {
            ++out[p - 1];
        }
    }
    const std::size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

// The value in full: its 15 significant digits, trailing fraction zeros dropped, no blanks.
std::string in_full(const Decimal& d) {
    std::string digits = d.digits;
    const std::size_t last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 0 : last + 1);
    // Zero has no digits left here, and gets no sign.
    if (digits.empty()) return "0";
    const int length = static_cast<int>(digits.size());
    std::string out = d.negative ? "-" : "";
    if (d.point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-d.point), '0') + digits;
    } else if (d.point >= length) {
        out += digits + std::string(static_cast<std::size_t>(d.point - length), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(d.point)) + "." +
               digits.substr(static_cast<std::size_t>(d.point));
    }
    return out;
}

}  // namespace

std::string with_template(double value, std::string_view tmpl) {
    std::size_t p = 0;
    int positions = 0;
    int decimals = 0;
    while (p < tmpl.size() && tmpl[p] == '#') {
        ++positions;
        ++p;
    }
    const bool has_point = p < tmpl.size() && tmpl[p] == '.';
    if (has_point) {
        ++p;
        while (p < tmpl.size() && tmpl[p] == '#') {
            ++decimals;
            ++p;
        }
    }
    const std::string_view literal = tmpl.substr(p);

    if (!std::isfinite(value)) return "%" + std::string(literal);
    const Decimal d = expansion(value);
    std::string digits = scaled_digits(d, decimals);
    // Pads so that one integer digit remains before the decimals: "1" with one decimal becomes
    // "01", shown as 0.1.
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    const std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    const std::string fraction = digits.substr(whole.size());
    // The sign goes when the rounded digits are all zero: -0.04 to one decimal is 0.0.
    const bool negative = d.negative && digits.find_first_not_of('0') != std::string::npos;
    const std::string sign = negative ? "-" : "";

    // The minus sign takes one of the integer positions.
    const int needed = static_cast<int>(whole.size() + sign.size());
    // The full value is shown unrounded: 1234.5 in "###.#%" gives "%1234.5 %". The sign counts as
    // well, so -100 does not fit "###".
    if (needed > positions) return "%" + in_full(d) + " " + std::string(literal);
    std::string out(static_cast<std::size_t>(positions - needed), ' ');
    out += sign + whole;
    if (has_point) out += "." + fraction;
    out += literal;
    return out;
}

std::string average_text(const StudentAverage& result) {
    if (!result.has_grades()) return std::string(kNoGrades);
    return with_template(result.average, kAverageTemplate);
}

std::string percent_text(const StudentAverage& result) {
    if (!result.has_grades()) return std::string(kNoGrades);
    return with_template(result.average, kPercentTemplate);
}

std::string grade_text(long grade) {
    if (grade <= kExcused) return std::string(kExcusedText);
    // A grade the template holds is its digits, right-aligned in the three positions.
    if (grade >= 0 && grade <= 999) {
        std::string out = "   ";
        for (std::size_t p = 3; p-- > 0;) {
            out[p] = static_cast<char>('0' + grade % 10);
            grade /= 10;
            // Stops after the leading digit so that the blanks before it stay; as the test follows
            // the write, 0 still shows one digit.
            if (grade == 0) break;
        }
        return out;
    }
    return with_template(static_cast<double>(grade), kGradeTemplate);
}

std::string number_label(int n) {
    return std::to_string(n);
}

}  // namespace scoreloom::record
