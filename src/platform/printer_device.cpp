// The waits and writes that the printers of this machine share.
#include "platform/printer_device.hpp"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

namespace scoreloom::platform::device {

int write_code(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return printer_code::kOutOfPaper;
        case EPIPE:
            return printer_code::kTimeout;
        default:
            return printer_code::kIoError;
    }
}

// Waits until the descriptor can take bytes (or has an error for the write to tell). Returns 0,
// EINTR when the printer is asked to stop, or the errno of the wait.
int wait_for_room(const Printer& printer, int fd) {
    for (;;) {
        if (printer.stop_requested()) return EINTR;
        pollfd room{fd, POLLOUT, 0};
        const int n = ::poll(&room, 1, kSliceMs);
        if (n > 0) return 0;
        if (n < 0 && errno != EINTR) return errno;
    }
}

// Writes all of the bytes; `written` tells how many went. Returns 0, or the errno of the write
// that failed (EINTR when a signal came and the printer is asked to stop). A descriptor that does
// not wait (a pipe) is waited for here, in slices, so that a stop is never missed.
int write_all(const Printer& printer, FileCalls& calls, int fd, std::string_view bytes,
              std::size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (const int err = wait_for_room(printer, fd); err != 0) return err;
                continue;
            }
            if (errno == EINTR && !printer.stop_requested()) continue;
            return errno;
        }
        if (n == 0) return EIO;  // no progress and no reason given
        written += static_cast<std::size_t>(n);
        // A signal that comes after part of the bytes went ends the write short.
        if (written < bytes.size() && printer.stop_requested()) return EINTR;
    }
    return 0;
}

// After the last bytes of a job went into a pipe (a command's, or a named one): waits until its
// readers have read all of them. Returns 0, EPIPE when every reader has gone with bytes still
// unread (they are lost: the job did not reach its reader whole), or EINTR for a stop.
int wait_until_read(const Printer& printer, int fd) {
    int slice = 1;
    for (;;) {
        int unread = 0;
        if (::ioctl(fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
        if (printer.stop_requested()) return EINTR;
        // With no events asked for, the poll ends early only for the pipe's error: no reader left.
        pollfd gone{fd, 0, 0};
        if (::poll(&gone, 1, slice) > 0 && (gone.revents & POLLERR) != 0) {
            // The last reader may have read the rest just before it went.
            if (::ioctl(fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
            return EPIPE;
        }
        slice = std::min(slice * 2, 50);
    }
}

}  // namespace scoreloom::platform::device
