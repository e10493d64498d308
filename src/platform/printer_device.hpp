// The waits and writes that the printers of this machine share: a wait for the device made of
// slices that a stop ends, the failure code of a write, and SIGPIPE ignored while a job is open.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string_view>

#include "platform/file_calls.hpp"
#include "platform/printer.hpp"

namespace scoreloom::platform::device {

// The printer failure code of a write's errno.
int write_code(int err);

// A wait for the device is made of slices: a signal ends a slice at once, and one that came just
// before a slice began is seen when the slice ends.
inline constexpr int kSliceMs = 100;

// Waits until the descriptor can take bytes (or has an error for the write to tell). Returns 0,
// EINTR when the printer is asked to stop, or the errno of the wait.
int wait_for_room(const Printer& printer, int fd);

// Writes all of the bytes; `written` tells how many went. Returns 0, or the errno of the write
// that failed (EINTR when a signal came and the printer is asked to stop). A descriptor that does
// not wait (a pipe) is waited for here, in slices, so that a stop is never missed.
int write_all(const Printer& printer, FileCalls& calls, int fd, std::string_view bytes,
              std::size_t& written);

// After the last bytes of a job went into a pipe (a command's, or a named one): waits until its
// readers have read all of them. Returns 0, EPIPE when every reader has gone with bytes still
// unread (they are lost: the job did not reach its reader whole), or EINTR for a stop.
int wait_until_read(const Printer& printer, int fd);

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

}  // namespace scoreloom::platform::device
