// A full class for the benchmarks that write class files: 50 students, 40 assignments, every
// grade set and one excused per student.
#pragma once

#include <cstddef>
#include <string>

#include "record/class_record.hpp"

namespace scoreloom::bench {

inline record::ClassRecord full_class(int number) {
    record::ClassRecord r;
    r.subject = "SUBJECT " + std::to_string(number);
    r.student_count = record::kMaxStudents;
    r.assignment_count = record::kMaxAssignments;
    for (int j = 1; j <= r.student_count; ++j)
        r.roster[static_cast<std::size_t>(j - 1)] = "STUDENT " + std::to_string(j);
    for (int i = 1; i <= r.assignment_count; ++i) {
        r.assignment(i) = {"09/08/88", "ASSIGNMENT " + std::to_string(i), 1 + i % 50};
        for (int j = 1; j <= r.student_count; ++j)
            r.grade(i, j) = i == j ? record::kExcused : (i * 37 + j * 11) % 101;
    }
    return r;
}

}  // namespace scoreloom::bench
