// Every failure code of the disk and the printer in words: the short reason the commands give,
// and what the fatal error report tells the teacher is wrong and can be done. One row a code.
#pragma once

#include <string>

namespace scoreloom::record {

// What the teacher can do about a failure, as the fatal error report's last line says it.
enum class Remedy {
    kMoveAside,     // move the file out of the folder or restore it from a backup
    kMakeWritable,  // make the folder and its files writable
    kMakeRoom,      // make room on the disk
    kRestore,       // restore the file from a backup if it is needed
    kCheckDrive,    // check the disk and its drive
    kCheckPrinter,  // check the printer, its paper and its cable
    kCheckDisk,     // check the disk and the folder
};

struct FailureWords {
    int code;
    bool printer;        // a code of the printer (the printer recovery takes it)
    const char* reason;  // the commands' reason; none: "failure N"
    // What is wrong, for the fatal error report; "@" stands for the file. None: the disk did
    // not do what the program asked of it.
    const char* wrong;
    Remedy remedy;
};

// The row of a code; a code of no row gets the words of any other failure of the disk.
const FailureWords& failure_words(int code);

// The reason the commands give for a failure code ("the disk is full").
std::string code_in_words(int code);

// True for the failure codes of the printer.
bool is_printer_code(int code);

}  // namespace scoreloom::record
