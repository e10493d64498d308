// Class files with assignments and grades for the examine screens, and rows placed by column.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/harness.hpp"

namespace scoreloom::examine::fixtures {

struct Task {
    std::string date;
    std::string description;
    long weight;
};

// A number line of a class file: sign position, digits, one blank.
inline std::string num(long v) {
    return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

// The file of a class; grades[j][i] is the grade of student j + 1 on assignment i + 1.
inline std::string graded_file(const std::string& subject, const std::vector<std::string>& names,
                               const std::vector<Task>& tasks,
                               const std::vector<std::vector<long>>& grades, int pending = 0,
                               const std::string& flag = "Y") {
    std::vector<std::string> l{subject, num(static_cast<long>(names.size()))};
    l.insert(l.end(), names.begin(), names.end());
    l.push_back(num(static_cast<long>(tasks.size())));
    if (!tasks.empty()) {
        l.push_back(num(pending));
        l.push_back(flag);
        for (const Task& t : tasks) {
            l.insert(l.end(), {t.date, t.description, num(t.weight)});
        }
        for (const auto& row : grades)
            for (long g : row)
                l.push_back(num(g));
    }
    return testing::lines(l);
}

// Assignments "D1" "TASK 1" weight 1, "D2" "TASK 2" weight 2, ...
inline std::vector<Task> numbered_tasks(int n) {
    std::vector<Task> tasks;
    for (int i = 1; i <= n; ++i)
        tasks.push_back({"D" + std::to_string(i), "TASK " + std::to_string(i), i});
    return tasks;
}

// One student, ADAMS, with the grade 80 on each of n numbered assignments.
inline std::string one_student_file(int n) {
    return graded_file("ALGEBRA I", {"ADAMS"}, numbered_tasks(n),
                       {std::vector<long>(static_cast<std::size_t>(n), 80)});
}

// An 80-column row with texts placed at their columns.
inline std::string placed(const std::vector<std::pair<int, std::string>>& pieces) {
    std::string row(80, ' ');
    for (const auto& [col, text] : pieces)
        row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return row;
}

inline const std::string kBar = "\xBA";

// Loads class 1 and opens the assignment list through the examine menu.
inline const std::string kList = " 121<ret>m43";

// Three assignments for two students, one grade excused.
inline std::string two_students_file() {
    return graded_file(
        "ALGEBRA I", {"ADAMS, JOHN", "BAKER, MARY"},
        {{"09/08/88", "HOMEWORK 1", 10}, {"09/15/88", "QUIZ 1", 5}, {"10/01/88", "TEST 1", 20}},
        {{85, -1, 100}, {92, 78, 0}});
}

// The headings of the assignment list.
inline std::string list_header_row() {
    return placed({{1, "NO."},
                   {7, kBar},
                   {11, "DATE"},
                   {19, kBar},
                   {36, "ASSIGNMENT"},
                   {65, kBar},
                   {70, "WEIGHT"}});
}

// A harness with the class file in slot 1 and the print options written, so that a run writes
// nothing but what the screens save.
struct Classroom {
    explicit Classroom(const std::string& file) {
        h.put_file("PRINTOPT.PRF", " 0 \r\n");
        h.put_file("CLASS01.DAT", file);
    }
    testing::Harness h;
};

}  // namespace scoreloom::examine::fixtures
