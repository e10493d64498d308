// Running the subcommands on a harness's folder, with their output, errors and status.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/import.hpp"
#include "support/harness.hpp"

namespace scoreloom::testing {

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

inline Ran run_cli(const Harness& h, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> status = cli::run(args, h.dir().string(), out, err);
    return Ran{status.value_or(-1), out.str(), err.str()};
}

// `import` in the harness's folder, on its disk; FILE - reads the input given.
inline Ran import(Harness& h, const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.status = cli::import_command(args, h.dir().string(), h.faults(), in, out, err);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

// Every byte of a file; empty when there is none.
inline std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The lines of a text ended by line feeds.
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

}  // namespace scoreloom::testing
