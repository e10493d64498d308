// Small classes put into the record after start-up, and the keys a teacher types for assignments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "record/class_record.hpp"
#include "ui/app.hpp"

namespace scoreloom::grading::fixtures {

// "ALGEBRA I" in slot 1 with ADAMS, JOHN and BAKER, MARY (or fewer students), and `assignments`
// older assignments: date 01/01/88, description "OLD i", weight 1, every grade 50.
inline std::function<void(ui::App&)> algebra(int assignments = 0, int pending = 0, char flag = 'Y',
                                             int students = 2) {
    return [=](ui::App& app) {
        record::ClassRecord& r = app.record;
        r.loaded_slot = 1;
        r.subject = "ALGEBRA I";
        r.student_count = students;
        r.roster[0] = "ADAMS, JOHN";
        r.roster[1] = "BAKER, MARY";
        r.assignment_count = assignments;
        r.pending_count = pending;
        r.grades_recorded = flag;
        for (int i = 1; i <= assignments; ++i) {
            r.assignment(i) = {"01/01/88", "OLD " + std::to_string(i), 1};
            for (int j = 1; j <= students; ++j)
                r.grade(i, j) = 50;
        }
    };
}

// Keys for n assignments: date "Dk", description "TASK k", weight 5.
inline std::string typed_assignments(int n) {
    std::string keys;
    for (int k = 1; k <= n; ++k) {
        keys += "D" + std::to_string(k) + "<ret>TASK " + std::to_string(k) + "<ret>5<ret>";
    }
    return keys;
}

// The lines of a class file without their CR LF.
inline std::vector<std::string> file_lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(bytes.substr(start, end - start));
    }
    return out;
}

}  // namespace scoreloom::grading::fixtures
