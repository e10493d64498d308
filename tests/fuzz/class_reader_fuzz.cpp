// The libFuzzer entry: arbitrary bytes through the class file reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "class_reader_check.hpp"

namespace {

// Passes each input to check_class_bytes in a directory created on first use and kept for the
// process. The process id in its name keeps fuzzers running side by side from overwriting each
// other's CLASS01.DAT.
const std::filesystem::path& work_dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("scoreloom-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scoreloom::testing::check_class_bytes(work_dir(),
                                          std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
