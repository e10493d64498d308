// Clearing the class record, deleting a student or an assignment, and naming class files.
#include "record/class_record.hpp"

namespace scoreloom::record {

void clear_class(ClassRecord& r) {
    // Both loops are bounded by the counts, so the counts go to 0 only after the positions are
    // emptied; positions past them are not visited.
    for (int j = 1; j <= r.student_count; ++j)
        r.roster[j - 1].clear();
    for (int i = 1; i <= r.assignment_count; ++i) {
        r.assignment(i) = Assignment{};
        for (int j = 1; j <= r.student_count; ++j)
            r.grade(i, j) = 0;
    }
    r.pending_count = 0;
    r.grades_recorded = 'Y';
    r.student_count = 0;
    r.assignment_count = 0;
    r.subject.clear();
}

void clear_assignment_position(ClassRecord& r, int i) {
    r.assignment(i) = Assignment{};
    r.grades[static_cast<std::size_t>(i - 1)].fill(0);
}

void clear_student_position(ClassRecord& r, int j) {
    r.roster[static_cast<std::size_t>(j - 1)].clear();
    // Clears the student's grade in all 40 rows, not just in those of the assignments in use.
    for (auto& row : r.grades)
        row[static_cast<std::size_t>(j - 1)] = 0;
}

void delete_student(ClassRecord& r, int k) {
    for (int j = k; j < r.student_count; ++j) {
        // The roster counts from 0 and j from 1, so roster[j] is the name of student j + 1.
        r.roster[j - 1] = r.roster[j];
        for (int i = 1; i <= r.assignment_count; ++i)
            r.grade(i, j) = r.grade(i, j + 1);
    }
    clear_student_position(r, r.student_count);
    --r.student_count;
}

void delete_assignment(ClassRecord& r, int a) {
    // Needs the count from before the deletion. With 10 assignments and 3 pending, the batch is 8
    // to 10: deleting 8 lowers the pending count to 2, deleting 7 leaves it at 3.
    if (a > r.assignment_count - r.pending_count) --r.pending_count;
    for (int k = a; k < r.assignment_count; ++k) {
        r.assignment(k) = r.assignment(k + 1);
        for (int j = 1; j <= r.student_count; ++j)
            r.grade(k, j) = r.grade(k + 1, j);
    }
    clear_assignment_position(r, r.assignment_count);
    --r.assignment_count;
}

std::string class_file_name(int slot) {
    std::string name = "CLASS00.DAT";
    // Overwrites the two zeros in place, so slot 7 gives CLASS07.DAT; the slot must lie in 0 to
    // 99.
    name[5] = static_cast<char>('0' + slot / 10);
    name[6] = static_cast<char>('0' + slot % 10);
    return name;
}

}  // namespace scoreloom::record
