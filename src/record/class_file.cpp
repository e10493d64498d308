// Writing class files byte for byte, and reading them by the reading rules with their limits.
#include "record/class_file.hpp"

#include "platform/disk.hpp"

namespace scoreloom::record {

// Turns a class record into the lines of a class file and back. The formatters and read_class go
// through the same sequence: subject, student count, names, assignment count, pending count, flag,
// assignments, then grades student by student, so a change to one needs the matching change to the
// other. Reading pulls each line from a LineSource through a parser; a refused value throws out of
// the whole reading, while a source that returns false ends it quietly. Either way the record
// keeps what was stored before.
std::string number_line(long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : " ") + digits + " \r\n";
}

std::string text_line(std::string_view text) {
    return std::string(text) + "\r\n";
}

namespace {

void append_roster(std::string& out, const ClassRecord& r) {
    out += text_line(r.subject);
    out += number_line(r.student_count);
    for (int j = 1; j <= r.student_count; ++j)
        out += text_line(r.name(j));
}

[[noreturn]] void refuse() {
    throw platform::DiskFailure(platform::code::kUnreadableData, platform::DiskOp::kReadLine, "");
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// A class without assignments ends after its assignment count of 0, which is also where read_class
// stops.
std::string format_class(const ClassRecord& r) {
    std::string out;
    append_roster(out, r);
    out += number_line(r.assignment_count);
    if (r.assignment_count == 0) return out;
    out += number_line(r.pending_count);
    out += text_line(std::string(1, r.grades_recorded));
    for (int i = 1; i <= r.assignment_count; ++i) {
        out += text_line(r.assignment(i).date);
        out += text_line(r.assignment(i).description);
        out += number_line(r.assignment(i).weight);
    }
    for (int j = 1; j <= r.student_count; ++j) {
        for (int i = 1; i <= r.assignment_count; ++i)
            out += number_line(r.grade(i, j));
    }
    return out;
}

// Writes the count 0 whatever assignment_count the record holds.
std::string format_new_class(const ClassRecord& r) {
    std::string out;
    append_roster(out, r);
    out += number_line(0);
    return out;
}

// Takes the first token up to a blank or a comma, then an optional sign, the whole digits and a
// fraction. " 95 " gives 95, "-7,3" gives -7 and "12X" gives 12.
long parse_number(std::string_view line, NumberRule rule) {
    std::size_t p = 0;
    while (p < line.size() && line[p] == ' ')
        ++p;
    std::size_t end = p;
    while (end < line.size() && line[end] != ' ' && line[end] != ',')
        ++end;
    std::string_view token = line.substr(p, end - p);

    bool negative = false;
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    bool any_digit = false;
    for (char c : token)
        any_digit = any_digit || is_digit(c);
    // An empty line or a lone sign ends here: 0 under the lenient rule, a refusal under the strict
    // one.
    if (!any_digit) {
        if (rule == NumberRule::kMustHaveDigits) refuse();
        return 0;
    }
    long value = 0;
    std::size_t i = 0;
    for (; i < token.size() && is_digit(token[i]); ++i) {
        value = value * 10 + (token[i] - '0');
        // Checked after each digit, so value stays small enough that the next multiplication by 10
        // cannot overflow, however many digits follow.
        if (value > kLargestWhole) refuse();
    }
    // A fraction must be zeros: every number of a class file is whole. What follows the number
    // is ignored.
    if (i < token.size() && token[i] == '.') {
        // "2.00" passes as 2 and "2.50" is refused; the check ends at the first character that is
        // not a digit.
        for (++i; i < token.size() && is_digit(token[i]); ++i) {
            if (token[i] != '0') refuse();
        }
    }
    return negative ? -value : value;
}

std::string parse_text(std::string_view line, std::size_t max_length) {
    // A text of exactly max_length passes; a longer one is refused, not cut.
    if (line.size() > max_length) refuse();
    return std::string(line);
}

// Blanks go before the length is checked, so leading ones do not count against max_length.
std::string parse_trimmed(std::string_view line, std::size_t max_length) {
    std::size_t p = 0;
    while (p < line.size() && line[p] == ' ')
        ++p;
    return parse_text(line.substr(p), max_length);
}

// Returns true whenever it returns at all; a failed read or a refused line leaves as an exception.
bool DiskLines::next(const std::function<void(std::string_view)>& parse) {
    parse(disk_.read_line());
    return true;
}

namespace {

// Reads one line with a parser; false when the source stopped.
template <class Parse>
bool take(LineSource& lines, Parse&& parse) {
    return lines.next([&](std::string_view line) { parse(line); });
}

// A count the program wrote always has its digits: a count line without any (an empty line of
// a file whose line ends were doubled in a transfer) is refused, never read as 0, so that such a
// file never loads as an empty class that the next save would write over it.
bool take_count(LineSource& lines, int& count, int limit) {
    return take(lines, [&](std::string_view line) {
        long v = parse_number(line, NumberRule::kMustHaveDigits);
        // The check comes before the assignment, so a refused count leaves the field as it was.
        // The limit also keeps the loops that run up to the count inside the record's arrays.
        if (v < 0 || v > limit) refuse();
        count = static_cast<int>(v);
    });
}

// Needs student_count already read and checked, as it indexes the roster by it.
bool take_names(LineSource& lines, ClassRecord& r) {
    for (int j = 1; j <= r.student_count; ++j) {
        if (!take(lines, [&](std::string_view line) {
                r.roster[j - 1] = parse_text(line, kNameLength);
            })) {
            return false;
        }
    }
    return true;
}

bool take_subject_and_count(LineSource& lines, ClassRecord& r) {
    return take(lines,
                [&](std::string_view line) { r.subject = parse_text(line, kSubjectLength); }) &&
           take_count(lines, r.student_count, kMaxStudents);
}

}  // namespace

// Each step depends on the counts read before it, so the order is fixed. Fields that are not
// reached keep their old values, so the caller should pass a cleared record.
void read_class(LineSource& lines, ClassRecord& r, const std::function<void()>& no_students) {
    if (!take_subject_and_count(lines, r)) return;
    if (r.student_count == 0) {
        no_students();
        return;
    }
    if (!take_names(lines, r)) return;
    if (!take_count(lines, r.assignment_count, kMaxAssignments)) return;
    if (r.assignment_count == 0) return;
    // The limit is the assignment count just read: with 4 assignments a pending count of 5 is
    // refused.
    if (!take_count(lines, r.pending_count, r.assignment_count)) return;
    if (!take(lines, [&](std::string_view line) {
            // Trailing blanks go here and leading ones in parse_trimmed, so " Y " is taken. On a
            // line of blanks npos + 1 wraps to 0, the flag comes out empty and is refused before
            // flag[0] is used.
            std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
            std::string flag = parse_trimmed(trimmed, 1);
            if (flag != "Y" && flag != "N") refuse();
            r.grades_recorded = flag[0];
        })) {
        return;
    }
    for (int i = 1; i <= r.assignment_count; ++i) {
        // A reference into the record, so the date already read stays when a later line of the
        // same assignment stops the reading.
        Assignment& a = r.assignment(i);
        if (!take(lines,
                  [&](std::string_view line) { a.date = parse_trimmed(line, kDateLength); }) ||
            !take(lines,
                  [&](std::string_view line) {
                      a.description = parse_text(line, kDescriptionLength);
                  }) ||
            !take(lines, [&](std::string_view line) {
                // A weight the program never writes would break the averages and the rows
                // of the assignment list.
                const long weight = parse_number(line, NumberRule::kMustHaveDigits);
                if (weight < kLowestWeight || weight > kHighestWeight) refuse();
                a.weight = weight;
            })) {
            return;
        }
    }
    for (int j = 1; j <= r.student_count; ++j) {
        for (int i = 1; i <= r.assignment_count; ++i) {
            // The default rule applies here: a grade line without digits reads as 0.
            if (!take(lines, [&](std::string_view line) { r.grade(i, j) = parse_number(line); })) {
                return;
            }
        }
    }
}

std::string read_listed_subject(LineSource& lines) {
    std::string subject;
    // A long subject is cut instead of refused, so such a file can still be listed; if the source
    // stops, the result is empty.
    take(lines,
         [&](std::string_view line) { subject = std::string(line.substr(0, kSubjectLength)); });
    return subject;
}

void read_roster(LineSource& lines, ClassRecord& r) {
    if (!take_subject_and_count(lines, r)) return;
    take_names(lines, r);
}

}  // namespace scoreloom::record
