// Replays the inputs the class file fuzzer keeps, so that every test run checks them again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "class_reader_check.hpp"
#include "support/harness.hpp"

namespace scoreloom::testing {
namespace {

TEST(ClassReaderRegression, KeptInputsKeepTheirProperties) {
    const std::filesystem::path corpus = SCORELOOM_FUZZ_CORPUS;
    const auto work = make_temp_dir();
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        SCOPED_TRACE(entry.path().filename().string());
        check_class_bytes(work, bytes.str());
        ++inputs;
    }
    std::filesystem::remove_all(work);
    EXPECT_GT(inputs, 0) << "no kept inputs in " << corpus;
}

}  // namespace
}  // namespace scoreloom::testing
