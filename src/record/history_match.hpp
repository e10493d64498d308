// Which class's log a class file is: the rules by which both the recording and the reading of
// the history find, among the states the logs end in, the one a file of some content is.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.hpp"
#include "record/history_log.hpp"

namespace scoreloom::record {

// The content of a file, or nothing when there is no such file.
std::optional<std::string> read_if_there(platform::Disk& disk, const std::string& file);

inline constexpr std::size_t kEveryRule = 99;
inline constexpr std::size_t kRules = 4;

// A class state a class file may be: the entry of a log.
struct Candidate {
    std::size_t log = 0;
    const Entry* entry = nullptr;
};

// The class a file of that content is, among the candidates, by the first rule that finds any
// (the newest when several do): the same file with the same content; the same content under
// another name that no longer holds it (the start-up scan renumbered it); the same file holding
// other content (changed by hand); the same file of a class that is gone. elsewhere tells
// whether a file other than this one holds a candidate's content still. With only_rule, that
// rule alone is tried.
std::optional<Candidate> match(const std::vector<Candidate>& candidates, const std::string& file,
                               const std::optional<std::string>& content,
                               const std::function<bool(const Candidate&)>& elsewhere,
                               std::size_t only_rule = kEveryRule);

}  // namespace scoreloom::record
