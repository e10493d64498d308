// The next marking period's set-up on a disk: a class's new content, the files staged beside the
// class files, the mark that commits the set-up, and the finishing of a committed set-up.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/disk.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"

namespace scoreloom::record {

// A class file for the new marking period: the subject and the student count as they were and,
// with students, their names exactly as they were and the assignment count 0.
std::string new_period_content(const ClassRecord& roster);

// Where a class's new content waits until every class has its own: never a name that the class
// scan or the CLASS*.DAT pattern takes for a class, and one that start-up deletes as a leftover
// unless the set-up was committed.
std::string staged_name(int slot);

// The mark of a committed set-up: written once every class's new content is staged, it holds
// the number of classes staged as a number line. Once it has its name the set-up is finished,
// however the program ends; until then it is undone.
inline constexpr const char* kSetUpMark = "~PERIOD.SET";

// The end of the set-up's temporary names, its staged files and its mark, after their "~": what
// the disk's clean-up of leftovers at start-up is given to delete besides its own.
inline constexpr std::array<std::string_view, 1> kTemporaryEnds{".SET"};

// Writes the mark of a set-up of the classes 1 to count, safely: the commit.
void commit_set_up(platform::Disk& disk, int count);

// Puts each file still staged for the classes 1 to count in the place of its class file, in
// order, then takes the mark away. A staged file that is not there (a probe failing with 53)
// has its place already, and a mark that is not there is gone already, so that this can run
// again after a failure at any step. Any other failure is thrown as it comes.
void finish_set_up(platform::Disk& disk, int count);

// Finishes the set-up that the mark on the disk commits, if there is one: its count read from
// lines of the mark, opened on the disk. A mark that does not hold a count of 1 to 17 fails with
// 13 and nothing is renamed.
void finish_committed_set_up(platform::Disk& disk, LineSource& lines);

}  // namespace scoreloom::record
