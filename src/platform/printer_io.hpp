// The writes and waits of the printers of this machine, a file's and a command's: the bytes
// written in slices that a stop ends, the wait for a pipe's readers, a command's end and its
// process group ended, SIGPIPE ignored while a job is open.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string_view>

#include "platform/file_calls.hpp"
#include "platform/printer.hpp"

namespace scoreloom::platform::printer_io {

// The printer failure code of a failed write's errno.
int write_code(int err);

// Writes all of the bytes; `written` tells how many went. Returns 0, or the errno of the write
// that failed (EINTR when a signal came and the printer is asked to stop). A descriptor that does
// not wait (a pipe) is waited for here, in slices, so that a stop is never missed.
int write_all(const Printer& printer, FileCalls& calls, int fd, std::string_view bytes,
              std::size_t& written);

// After the last bytes of a job went into a pipe (a command's, or a named one): waits until its
// readers have read all of them. Returns 0, EPIPE when every reader has gone with bytes still
// unread (they are lost: the job did not reach its reader whole), or EINTR for a stop.
int wait_until_read(const Printer& printer, int fd);

// Waits until the child has ended, without collecting it, so that its process group stays its
// own until it is collected. True with how it ended; false when the printer is asked to stop
// first (with no printer: when the time is up).
bool wait_for_end(const Printer* printer, pid_t pid, siginfo_t& how,
                  std::chrono::milliseconds time = {});

// Collects the ended child.
void collect(pid_t pid) noexcept;

// Ends the child's process group: SIGTERM to all of it, a grace for the child to end, SIGKILL to
// whatever is left of the group, then the child collected. The child is collected last, so that
// the group's number cannot have gone to another group when the signals are sent.
void end_group(pid_t pid) noexcept;

// SIGPIPE is ignored while a job is open, so that a reader that goes away shows as a failed
// write (EPIPE), never as the end of the program; other children of the program keep the usual
// disposition.
class IgnoredSigpipe {
  public:
    IgnoredSigpipe() {
        if (users_++ > 0) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &was_);
    }
    ~IgnoredSigpipe() {
        if (--users_ == 0) ::sigaction(SIGPIPE, &was_, nullptr);
    }
    IgnoredSigpipe(const IgnoredSigpipe&) = delete;
    IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

  private:
    // One program, one thread: the printers in being share the one setting.
    static inline int users_ = 0;
    static inline struct sigaction was_ {};
};

}  // namespace scoreloom::platform::printer_io
