// Classes for the report tests, the keys that load one and print a report, and the printout
// taken apart into its lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.hpp"

namespace scoreloom::reports::fixtures {

// The rule of the printouts, and the twelve boxes of a roster line from column 32.
inline const std::string kHyphens(80, '-');
inline const std::string kBoxes = "|   |   |   |   |   |   |   |   |   |   |   |   |";

// The file of a class: n students "STUDENT j", m assignments (date "01/0k/88", "TASK k",
// weight k), the grade of student j on assignment i from the function.
inline std::string graded_class(const std::string& subject, int students, int assignments,
                                const std::function<long(int i, int j)>& grade) {
    std::vector<std::string> l{subject, " " + std::to_string(students) + " "};
    for (const auto& name : testing::numbered_names(students))
        l.push_back(name);
    l.push_back(" " + std::to_string(assignments) + " ");
    if (assignments > 0) {
        l.push_back(" 0 ");
        l.push_back("Y");
        for (int i = 1; i <= assignments; ++i) {
            l.push_back("01/0" + std::to_string(i % 10) + "/88");
            l.push_back("TASK " + std::to_string(i));
            l.push_back(" " + std::to_string(i) + " ");
        }
        for (int j = 1; j <= students; ++j) {
            for (int i = 1; i <= assignments; ++i) {
                const long g = grade(i, j);
                l.push_back((g < 0 ? "-" : " ") + std::to_string(g < 0 ? -g : g) + " ");
            }
        }
    }
    return testing::lines(l);
}

inline long eighty(int, int) {
    return 80;
}

// From the title screen: loads class `slot` through class selection and opens the report menu.
inline std::string load_and_open_reports(int slot = 1) {
    return " 12" + std::to_string(slot) + "<ret>M6";
}

// The characters of a printed line: the printer receives UTF-8, one character a column.
inline std::size_t printed_columns(const std::string& line) {
    std::size_t n = 0;
    for (const char c : line)
        n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    return n;
}

// The printout as lines without their CR LF; every line must end in CR LF and hold at most 80
// characters.
inline std::vector<std::string> printed_lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line end: " << line;
        EXPECT_LE(printed_columns(line), 80u) << line;
        out.push_back(std::move(line));
    }
    EXPECT_EQ(start, bytes.size()) << "the printout ends inside a line";
    return out;
}

// A line with texts at 1-based columns and blanks between them.
inline std::string at_columns(const std::vector<std::pair<int, std::string>>& items) {
    std::string line;
    for (const auto& [column, text] : items) {
        line.resize(static_cast<std::size_t>(column - 1), ' ');
        line += text;
    }
    return line;
}

inline int count_empty(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        n += lines[i].empty() ? 1 : 0;
    return n;
}

}  // namespace scoreloom::reports::fixtures
