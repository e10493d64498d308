// The writes and waits of the printers of this machine.
#include "platform/printer_io.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace scoreloom::platform::printer_io {
namespace {

// A wait for the device is made of slices: a signal ends a slice at once, and one that came just
// before a slice began is seen when the slice ends.
constexpr int kSliceMs = 100;
// How long a command that is ended is given to go after SIGTERM, before SIGKILL.
constexpr std::chrono::milliseconds kGrace{500};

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

}  // namespace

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

bool wait_for_end(const Printer* printer, pid_t pid, siginfo_t& how,
                  std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
#ifdef SYS_pidfd_open
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // -1: none here
#else
    const int pidfd = -1;
#endif
    bool ended = false;
    for (;;) {
        how = siginfo_t{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &how, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            break;  // no such child: nothing to wait for
        }
        if (how.si_pid == pid) {
            ended = true;
            break;
        }
        if (printer != nullptr ? printer->stop_requested()
                               : std::chrono::steady_clock::now() >= until) {
            break;
        }
        // The descriptor of the child becomes readable when it ends; without one, short naps.
        pollfd end{pidfd, POLLIN, 0};
        ::poll(pidfd >= 0 ? &end : nullptr, pidfd >= 0 ? 1 : 0, pidfd >= 0 ? kSliceMs : 10);
    }
    if (pidfd >= 0) ::close(pidfd);
    return ended;
}

void collect(pid_t pid) noexcept {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void end_group(pid_t pid) noexcept {
    ::kill(-pid, SIGTERM);
    ::kill(-pid, SIGCONT);  // a stopped member takes its SIGTERM too
    siginfo_t how{};
    wait_for_end(nullptr, pid, how, kGrace);
    ::kill(-pid, SIGKILL);
    collect(pid);
}

}  // namespace scoreloom::platform::printer_io
