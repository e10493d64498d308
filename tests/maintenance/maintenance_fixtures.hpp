// Classes on file and drive folders for the file maintenance tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.hpp"

namespace scoreloom::maintenance::fixtures {

// Three classes, written as a teacher's files may be: the example class with grades, a class
// with LF line ends and no line end after its last line, and a class with no students.
inline const std::string kClass1 = testing::example_class_file();
inline const std::string kClass2 = "BIOLOGY\n 1 \nCURIE, MARIE\n 0 ";
inline const std::string kClass3 = testing::lines({"CHEMISTRY", " 0 ", " 0 "});

inline void three_classes(testing::Harness& h) {
    h.put_file("PRINTOPT.PRF", " 0 \r\n");
    h.put_file("CLASS01.DAT", kClass1);
    h.put_file("CLASS02.DAT", kClass2);
    h.put_file("CLASS03.DAT", kClass3);
}

// The bytes of a file anywhere, or "(none)" when there is no such file.
inline std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// From the title screen: file maintenance, back up, source C, destination A, Enter.
inline const std::string kBackupToA = " 81ca<ret>";

}  // namespace scoreloom::maintenance::fixtures
