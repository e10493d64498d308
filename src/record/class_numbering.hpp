// The numbering rule of the class files: the start-up scan's renumbering into slots without gaps.
#pragma once

#include "record/class_record.hpp"

namespace scoreloom::record {

// The scan looks at the files of numbers 1 to 18, one more than the class limit.
inline constexpr int kLastScannedFile = kMaxClasses + 1;

// The class files found, in the order of their numbers, take the slots 1, 2, 3 ... without gaps.
// A file found when all 17 slots are taken gets no slot: it is left alone and unlisted.
class ClassNumbering {
  public:
    // The slot of the next file found, or 0 when none is left.
    int take() { return next_ <= kMaxClasses ? next_++ : 0; }
    // The slots taken so far: the class count.
    int count() const { return next_ - 1; }

  private:
    int next_ = 1;
};

}  // namespace scoreloom::record
