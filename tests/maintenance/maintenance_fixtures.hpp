// Classes on file and drive folders for the file maintenance tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// A moment of a run: just before the call that makes this entry of a journal of file calls for
// the occurrence-th time.
struct Moment {
    std::string entry;
    int occurrence = 1;
    std::size_t index = 0;  // its place in the journal
};

// Every moment of a journal, in order.
inline std::vector<Moment> moments_of(const std::vector<std::string>& journal) {
    std::vector<Moment> moments;
    for (std::size_t i = 0; i < journal.size(); ++i) {
        const auto seen =
            std::count(journal.begin(), journal.begin() + static_cast<long>(i) + 1, journal[i]);
        moments.push_back(Moment{journal[i], static_cast<int>(seen), i});
    }
    return moments;
}

// The index in the journal of the first entry that is e, or the journal's size.
inline std::size_t index_of(const std::vector<std::string>& journal, const std::string& e) {
    return static_cast<std::size_t>(std::find(journal.begin(), journal.end(), e) - journal.begin());
}

// Runs the program with these keys in a process of its own that is killed at the moment, on
// the calls given (the harness's own or a drive's), as a crash or a kill would end it there;
// the folders are then as that process left them. True when it was killed there.
inline bool killed_at(testing::Harness& h, testing::FaultyCalls& calls, const Moment& at,
                      const std::string& keys) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        calls.before_entry(at.entry, at.occurrence, [] { ::raise(SIGKILL); });
        h.run(keys);
        ::_exit(3);  // never reached the moment
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace scoreloom::maintenance::fixtures
