// The class record: the one class held in memory, the changes made to it as a whole, and the names
// of the class files.
#pragma once

#include <array>
#include <string>

namespace scoreloom::record {

inline constexpr int kMaxStudents = 50;
inline constexpr int kMaxAssignments = 40;
inline constexpr int kMaxClasses = 17;
inline constexpr int kExcused = -1;
inline constexpr long kLowestWeight = 1;
inline constexpr long kHighestWeight = 50;

inline constexpr std::size_t kSubjectLength = 40;
inline constexpr std::size_t kNameLength = 25;
inline constexpr std::size_t kDateLength = 8;
inline constexpr std::size_t kDescriptionLength = 40;

// Whole numbers the class files can hold exactly in single precision.
inline constexpr long kLargestWhole = 16'777'216;

struct Assignment {
    std::string date;
    std::string description;
    long weight = 0;
};

struct ClassRecord {
    int loaded_slot = 0;  // 0: no class loaded
    std::string subject;  // empty: no class loaded
    int student_count = 0;
    std::array<std::string, kMaxStudents> roster{};
    int assignment_count = 0;
    int pending_count = 0;       // assignments of the batch still waiting for grades
    char grades_recorded = 'Y';  // 'N' while a batch waits for its grades
    std::array<Assignment, kMaxAssignments> assignments{};
    // grades[i][j]: the grade of student j on assignment i (both counted from 0 here);
    // kExcused or below: excused.
    std::array<std::array<long, kMaxStudents>, kMaxAssignments> grades{};

    bool loaded() const { return !subject.empty(); }
    const std::string& name(int student) const { return roster[student - 1]; }
    Assignment& assignment(int i) { return assignments[i - 1]; }
    const Assignment& assignment(int i) const { return assignments[i - 1]; }
    long& grade(int i, int student) { return grades[i - 1][student - 1]; }
    long grade(int i, int student) const { return grades[i - 1][student - 1]; }
};

// Empties the positions within the counts and the counts themselves; the loaded slot stays.
void clear_class(ClassRecord& record);
// Puts one assignment position (its date, description, weight and every grade on it), or one
// roster position (the name and every grade of it), back to what a fresh load leaves there.
void clear_assignment_position(ClassRecord& record, int assignment);
void clear_student_position(ClassRecord& record, int student);

// Removes student k with every grade of it; the students after it move up by one. The freed last
// position is left as a fresh load leaves it, so that a student added next starts with no grades
// of the one who left.
void delete_student(ClassRecord& record, int student);
// Removes assignment a and every grade on it; the later assignments move up by one. When it was
// one of the batch's assignments (the last pending-count ones) the batch loses it too, so that
// grade entry asks for exactly the rest and the count never exceeds the assignments left. The
// freed last position holds what a fresh load leaves there, so that the next assignment added
// never shows or counts the old grades.
void delete_assignment(ClassRecord& record, int assignment);

// "CLASS" + the slot as two digits + ".DAT"; slot 18 gives CLASS18.DAT.
std::string class_file_name(int slot);

}  // namespace scoreloom::record
