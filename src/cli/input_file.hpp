// The input of a command (import's FILE) read whole, never held by a pipe that nothing writes to.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace scoreloom::cli {

// No roster comes near this; it keeps a wrong FILE (a device, a disk image) from eating memory.
constexpr std::size_t kLargestInput = 4 * 1024 * 1024;

// How long a named pipe may go without a program that writes to it before it is refused: ample
// for a writer started in the background just before the command (`cat list >pipe &`).
constexpr std::chrono::milliseconds kWriterWait{2000};

// The stream read to its end; shown_name names it in a Refusal (larger than kLargestInput, or a
// failure to read).
std::string read_input_stream(std::istream& in, const std::string& shown_name);

// The file at path, whole. It is opened without waiting, so that a named pipe no program writes to
// never holds the command: a writer that is there (a pipe of the shell's `<(...)`, a program
// writing into a named pipe) is waited for as long as it writes; a named pipe that no program
// opens for writing within kWriterWait is refused. A Refusal also for a folder, a file that cannot
// be opened or read, and one larger than kLargestInput.
std::string read_input_file(const std::string& path);

}  // namespace scoreloom::cli
