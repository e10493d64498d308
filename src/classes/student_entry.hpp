// Student entry: typing a run of student names, for a new class and for adding students.
#pragma once

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::classes {

enum class EntryMode { kCreation, kAdding };

// Reads names into the roster from student number `first` on, sixteen to a screen, until an
// empty name or student 50; the student count becomes the last number that got a name. Ends with
// the cleared screen and its frame (and, adding, the message of a full class).
void student_entry(ui::App& app, EntryMode mode, int first);

// The confirmation line at row 25: P ROCEED and D ELETE ..., "SELECTION: ", and one key.
char proceed_or_delete(ui::App& app, const char* delete_rest);

}  // namespace scoreloom::classes
