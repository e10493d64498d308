// The printer: a line sink of 80 columns that the reports print to, one job per report.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_calls.hpp"

namespace scoreloom::platform {

// Failure codes of the printer, as the recovery tells them apart.
namespace printer_code {
inline constexpr int kTimeout = 24;      // the pipe broke, or its readers left bytes unread
inline constexpr int kDeviceFault = 25;  // the command ended with a failure status
inline constexpr int kOutOfPaper = 27;   // no space left where the printout is written
inline constexpr int kIoError = 57;      // any other write error
inline constexpr int kUnavailable = 68;  // the file or the command cannot be opened or started
}  // namespace printer_code

struct PrinterFailure : std::runtime_error {
    explicit PrinterFailure(int failure_code)
        : std::runtime_error("printer failure " + std::to_string(failure_code)),
          code(failure_code) {}
    int code;
};

// Thrown by a print operation whose wait for the device ended because a stop was asked (the stop
// check said so), the operation leaving nothing of itself behind. The program takes it as its
// break.
struct PrinterStopped {};

// The printer line is 80 columns wide: as soon as it holds 80 characters it is ended (CR LF
// follows at once), so a line of exactly 80 characters that is then ended as well is followed by
// an empty line. The text is in the screen's code page: a byte that is not printable ASCII (nor
// CR or LF) goes to the device as the UTF-8 of the glyph the screen shows for it, and is still
// one character of the line. Each print operation reaches the device whole, or, when it fails, not
// at all; a failed operation leaves the column where it was, so that it can be sent again in full.
class Printer {
  public:
    static constexpr int kColumns = 80;

    virtual ~Printer() = default;

    // One print operation: the text from the current column, and CR LF when end_line is set.
    void print(std::string_view text, bool end_line = true);
    // Ends the report's job. A job whose device did not take it fails here and is kept: ending it
    // again sends the whole of it once more, as a new job.
    void end_report();
    // Gives the report's job up (the report was abandoned, or the program ends): nothing is
    // reported and nothing is sent again.
    void drop_report() noexcept;

    // Asked while the printer waits for its device (a write that waits for room, a job's end that
    // waits for a command to read it or to end), whenever a signal interrupts the wait and at
    // least every tenth of a second: true ends the wait with PrinterStopped, the
    // operation leaving nothing of itself behind and the command of the job ended.
    void set_stop_check(std::function<bool()> check) { stop_check_ = std::move(check); }
    bool stop_requested() const { return stop_check_ && stop_check_(); }

    // The bytes of one print operation, laid out from a column; the column moves on.
    static std::string lay_out(std::string_view text, bool end_line, int& column);
    // The same, put into `out` (which keeps its room from one operation to the next).
    static void lay_out(std::string_view text, bool end_line, int& column, std::string& out);

    // The device side. send() opens the job with its first bytes.
    virtual void send(std::string_view bytes) = 0;
    virtual void end_job() = 0;
    virtual void drop_job() noexcept = 0;

  private:
    int column_ = 0;
    std::string bytes_;  // of the print operation being sent
    std::function<bool()> stop_check_;
};

// The printer named by the setting SCORELOOM_PRINTER: a file, appended to (relative names are in
// the current directory), or, when the setting starts with "|", a command run through /bin/sh
// that receives each report on its standard input, one run per report.
std::unique_ptr<Printer> make_printer(const std::string& setting);

// A file the reports are appended to, through these file calls. A print operation that fails
// leaves nothing of itself in a regular file: the file is cut back to where the operation began.
// The end of a job flushes a regular file to its device; a flush that fails fails the job, which
// is then sent again whole. A named pipe has taken a job only once its readers have read all of
// it: a reader that leaves bytes unread breaks the job, which is then sent again whole.
std::unique_ptr<Printer> make_file_printer(std::string path,
                                           FileCalls& calls = system_file_calls());
// A command that receives each job on its standard input, run in a process group of its own; its
// own output goes to /dev/null. A job is taken when the command has read all of it and ended with
// status 0. A broken pipe (also bytes left unread when the command ends), or an end with a failure
// status, fails the job; sending again after that starts the command anew with the whole job so
// far. A run that fails or is given up is ended with its process group (SIGTERM, then SIGKILL).
std::unique_ptr<Printer> make_pipe_printer(std::string command);

}  // namespace scoreloom::platform
