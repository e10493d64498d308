// The one table of failure codes in words.
#include "record/failure_words.hpp"

#include <array>

#include "platform/disk.hpp"
#include "platform/printer.hpp"

namespace scoreloom::record {

namespace {

namespace code = platform::code;
namespace printer_code = platform::printer_code;

// Shared by the rows for unreadable data and for input past the end, which the report describes
// alike.
constexpr const char* kDamaged =
    "@ is empty, cut short or damaged: it is not a file this program wrote.";
constexpr const char* kPrinterStopped = "The printer stopped or is not there.";

// The printer rows have no reason, so code_in_words gives them as "failure N". A null in the
// fourth place leaves the report its general words about the disk.
constexpr std::array kRows{
    FailureWords{code::kUnreadableData, false, "it holds a value a class cannot hold", kDamaged,
                 Remedy::kMoveAside},
    FailureWords{code::kFileNotFound, false, "there is no such file", "@ has gone from the folder.",
                 Remedy::kRestore},
    FailureWords{code::kFileExists, false, "the name is taken", nullptr, Remedy::kCheckDisk},
    FailureWords{code::kDiskFull, false, "the disk is full", "The disk is full.",
                 Remedy::kMakeRoom},
    FailureWords{code::kInputPastEnd, false, "the file ends too soon", kDamaged,
                 Remedy::kMoveAside},
    FailureWords{code::kPermissionDenied, false, "access denied, or the disk is write-protected",
                 "The program is not allowed to use @: the file or the folder is read-only or "
                 "write-protected.",
                 Remedy::kMakeWritable},
    FailureWords{code::kDriveNotReady, false, "input/output error",
                 "The disk could not be read or written: the drive is not ready or reports an "
                 "input/output error.",
                 Remedy::kCheckDrive},
    FailureWords{code::kAccessError, false,
                 "it is not a plain file (a folder, a FIFO, a device or a broken link)",
                 "@ is not a file the program can read: a folder, a link to nothing or another "
                 "kind of file has that name.",
                 Remedy::kMoveAside},
    FailureWords{code::kPathNotFound, false, "a part of its path is not a folder", nullptr,
                 Remedy::kCheckDisk},
    FailureWords{printer_code::kTimeout, true, nullptr, kPrinterStopped, Remedy::kCheckPrinter},
    FailureWords{printer_code::kDeviceFault, true, nullptr, kPrinterStopped, Remedy::kCheckPrinter},
    FailureWords{printer_code::kOutOfPaper, true, nullptr, kPrinterStopped, Remedy::kCheckPrinter},
    FailureWords{printer_code::kIoError, true, nullptr, kPrinterStopped, Remedy::kCheckPrinter},
    FailureWords{printer_code::kUnavailable, true, nullptr, kPrinterStopped, Remedy::kCheckPrinter},
};

// Compares each pair of rows once, at compile time. failure_words stops at the first row that
// fits, so a second row with the same code would never be reached.
constexpr bool codes_apart() {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        for (std::size_t j = i + 1; j < kRows.size(); ++j)
            if (kRows[i].code == kRows[j].code) return false;
    return true;
}
// A new row that repeats a code stops the build here.
static_assert(codes_apart(), "a failure code has one row");

// Its code of 0 is a filler: a caller that wants to show the code must use the one it asked about,
// not the one in this row.
constexpr FailureWords kOther{0, false, nullptr, nullptr, Remedy::kCheckDisk};

}  // namespace

// Searches the rows in order. The reference is to a constant that lives as long as the program, so
// callers may keep it.
const FailureWords& failure_words(int code) {
    for (const FailureWords& row : kRows)
        if (row.code == code) return row;
    return kOther;
}

std::string code_in_words(int code) {
    // The reason is null both for the printer rows and for a code without a row, and the number
    // itself is then given.
    const char* reason = failure_words(code).reason;
    return reason != nullptr ? std::string(reason) : "failure " + std::to_string(code);
}

// A code without a row falls to kOther, whose printer flag is false, so it counts as a failure of
// the disk.
bool is_printer_code(int code) {
    return failure_words(code).printer;
}

}  // namespace scoreloom::record
