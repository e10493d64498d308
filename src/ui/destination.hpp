// The places control can go next: every screen returns one of them to the run loop, which has
// a row for each in its table of destinations (the name and the screen).
#pragma once

namespace scoreloom::ui {

enum class Dest {
    kStartup,
    kMainMenu,
    kQuit,
    kClassSelection,      // main-menu item 1
    kAssignmentEntry,     // item 2
    kGradeEntry,          // item 3
    kExamineMenu,         // item 4
    kAddStudents,         // item 5
    kReportMenu,          // item 6
    kSaveData,            // item 7
    kFileMaintenance,     // item 8
    kBackup,              // the backup's first screen
    kNextMarkingPeriod,   // file maintenance item 2, its confirmation
    kMarkingPeriodSetup,  // the class files set up for the new marking period, after a backup
    kEraseAllClasses,     // file maintenance item 3
    kClassList,           // "CLASSES ON FILE", to choose and load a class
    kNewClass,            // new class creation
    kRoster,              // the roster screen "STUDENTS"
    kClassGradeReport,    // grade report for the entire class
    kSummaryReport,       // summary averages report
    kRosterReport,        // class roster report
    kStudentGradeReport,  // grade report for the chosen student
    kPrintOptions,        // the report menu's options screen
    kSummaryAverages,     // examine item 1
    kGradeSheet,          // the chosen student's grade sheet
    kStudentRevision,     // "REIVSE OR DELETE STUDENT" for the chosen student
    kAssignmentList,      // examine item 3
    kSubjectList,         // examine item 4
    kCount,               // the number of destinations; no place
};

}  // namespace scoreloom::ui
