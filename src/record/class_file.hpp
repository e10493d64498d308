// The class file format: writing a class, and the one reading module for every reader of class
// files.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/disk.hpp"
#include "record/class_record.hpp"

namespace scoreloom::record {

// A number line: sign position, digits, one blank, CR LF.
std::string number_line(long value);
// A text line: the text as it is, CR LF.
std::string text_line(std::string_view text);
// The whole content Write class puts into a class file.
std::string format_class(const ClassRecord& record);
// The content of a new class: subject, student count, names and the assignment count 0.
std::string format_new_class(const ClassRecord& record);

// What a number line with no digits at all reads as.
enum class NumberRule { kNoDigitsIsZero, kMustHaveDigits };

// The parsers throw platform::DiskFailure with code 13 for a line they refuse: a number that is
// not whole or lies beyond +-16,777,216, a text longer than its field. Read class refuses also a
// count line or a weight line with no digit, and a weight outside 1 to 50; grade lines keep the
// lenient rule.
long parse_number(std::string_view line, NumberRule rule = NumberRule::kNoDigitsIsZero);
std::string parse_text(std::string_view line, std::size_t max_length);
// Dates and the grades-recorded flag: leading blanks removed.
std::string parse_trimmed(std::string_view line, std::size_t max_length);

// A source of lines: hands the next line to the parser, which may refuse it.
class LineSource {
  public:
    virtual ~LineSource() = default;
    // Returns false when no line was read and reading is to stop.
    virtual bool next(const std::function<void(std::string_view)>& parse) = 0;
};

// Lines of the file open on a disk, read straight from it: a failure is not recovered.
class DiskLines final : public LineSource {
  public:
    explicit DiskLines(platform::Disk& disk) : disk_(disk) {}
    bool next(const std::function<void(std::string_view)>& parse) override;

  private:
    platform::Disk& disk_;
};

// The reading steps of Read class, into the record as far as they get. When the student count
// is 0 the rest is not read: no_students is called and reading stops.
void read_class(LineSource& lines, ClassRecord& record, const std::function<void()>& no_students);

// The subject line as the directory lists it: its first 40 characters.
std::string read_listed_subject(LineSource& lines);

// Subject, student count and names, and nothing more.
void read_roster(LineSource& lines, ClassRecord& record);

}  // namespace scoreloom::record
