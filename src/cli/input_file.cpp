// Reading a command's input whole, with a named pipe given a while to find its writer.
#include "cli/input_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <istream>

#include "cli/refusal.hpp"
#include "cli/text.hpp"

namespace scoreloom::cli {

namespace {

std::string too_large() {
    return "it is larger than " + std::to_string(kLargestInput / (1024 * 1024)) +
           " MB, far more than a roster";
}

// Closes a descriptor at the end of its scope.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

// Waits until the descriptor can be read or its writer has gone, for at most the time given
// (forever when negative).
void wait_readable(int fd, int millis) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, millis) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::string read_input_stream(std::istream& in, const std::string& shown_name) {
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLargestInput) throw Refusal{"", shown_name + ": " + too_large()};
    }
    if (in.bad()) throw Refusal{"", shown_name + " cannot be read"};
    return bytes;
}

std::string read_input_file(const std::string& path) {
    const std::string name = quoted(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw Refusal{"", name + " cannot be opened: " + std::strerror(errno)};
    const OpenFile file{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        throw Refusal{"", name + " is a folder, not a file"};
    }
    // Only a named pipe can be empty for want of a writer; anything else ends where it ends.
    bool writer_seen = !S_ISFIFO(st.st_mode);
    const auto give_up = std::chrono::steady_clock::now() + kWriterWait;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            writer_seen = true;
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > kLargestInput) throw Refusal{"", name + ": " + too_large()};
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A writer is there and has sent nothing yet (or a terminal waits for typing).
            writer_seen = true;
            wait_readable(fd, -1);
            continue;
        }
        if (n < 0) throw Refusal{"", name + " cannot be read: " + std::strerror(errno)};
        if (writer_seen) break;
        // A named pipe with no writer: one may not have opened it yet, or it came and went
        // without writing (then the pipe reports the hang-up, and its text was empty).
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw Refusal{"", name + " is a named pipe that no program opened for writing within " +
                                  std::to_string(kWriterWait.count() / 1000) + " seconds"};
        }
        wait_readable(fd, static_cast<int>(left.count()) + 1);
    }
    return bytes;
}

}  // namespace scoreloom::cli
