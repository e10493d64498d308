// What changed between two contents of a class file, thing by thing and in words: the grade
// history's account of a change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/class_record.hpp"

namespace scoreloom::record {

// A class file's content read by the reading rules, as Load class reads it after Clear class, as
// far as the reading goes (a content cut short or damaged by hand gives what it holds before).
ClassRecord class_of_content(std::string_view content);

// One thing that changed. A grade has a student and an assignment; a student's name only the
// student, an assignment's date, description or weight only the assignment, the subject neither.
// was and now are empty for a thing that was not there or is no longer there.
struct ChangedThing {
    enum class What { kSubject, kStudent, kAssignment, kGrade };
    enum class How { kAdded, kDeleted, kChanged };
    What what = What::kGrade;
    How how = How::kChanged;
    std::string student;     // the student's name (as it is now, or as it was when deleted)
    std::string assignment;  // the assignment as "DESCRIPTION (DATE)"
    std::string was;
    std::string now;
};

// From one content to the other; nothing for a class that is not there (no file). Students are
// followed by their names and assignments by their date, description and weight through
// deletions and additions (the longest run they share), so that a student deleted is one line and
// the students after it do not change; a name (or an assignment) that stands where another one
// was, with the rest unchanged around it, was renamed (changed). Grades are compared for every
// student and assignment of both; those of a student or assignment added or deleted are added or
// deleted with it. The subject comes first, then the students, the assignments and the grades,
// in the order of the class.
std::vector<ChangedThing> changes_between(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after);

// The changes in a few words: "3 grades changed, QUIZ 2 (10/02/88) added", "student BAKER, MARY
// deleted", "2 students added", "subject ALGEBRA renamed ALGEBRA I"; "no change" for none.
std::string summary_of(const std::vector<ChangedThing>& changes);

// A grade as the history shows it: the number, "EX" for excused.
std::string grade_words(long grade);

// An assignment as the history names it: "DESCRIPTION (DATE)"; the description alone without a
// date, and "ASSIGNMENT n" when it has neither.
std::string assignment_words(const Assignment& a, int position);

}  // namespace scoreloom::record
