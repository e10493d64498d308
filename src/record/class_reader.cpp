// Reading a class file from a disk without the gateway, counting its lines to name the failing one.
#include "record/class_reader.hpp"

#include "record/class_file.hpp"

namespace scoreloom::record {

namespace {

// The lines of the open file, counted; the first is kept as the class list shows it, whether the
// reading rules take it or not.
class NumberedLines final : public LineSource {
  public:
    explicit NumberedLines(platform::Disk& disk) : lines_(disk) {}
    bool next(const std::function<void(std::string_view)>& parse) override {
        ++line_;
        if (line_ > 1) return lines_.next(parse);
        return lines_.next([&](std::string_view line) {
            listed_subject_ = std::string(line.substr(0, kSubjectLength));
            parse(line);
        });
    }
    int line() const { return line_; }
    const std::string& listed_subject() const { return listed_subject_; }

  private:
    DiskLines lines_;
    int line_ = 0;
    std::string listed_subject_;
};

}  // namespace

std::string failure_in_words(const platform::DiskFailure& f, const std::string& name, int line) {
    const std::string file = name + ": ";
    if (f.op != platform::DiskOp::kReadLine || line == 0) {
        return file + platform::disk_op_name(f.op) + " it: " + code_in_words(f.code);
    }
    const std::string at = std::to_string(line);
    switch (f.code) {
        case platform::code::kUnreadableData:
            return file + "line " + at + " holds a value a class cannot hold";
        case platform::code::kInputPastEnd:
            if (line == 1) return file + "the file is empty";
            return file + "the file ends after line " + std::to_string(line - 1) +
                   ", before the class does";
        default:
            return file + "reading line " + at + ": " + code_in_words(f.code);
    }
}

ClassReading read_class_on_disk(platform::Disk& disk, const std::string& name) {
    ClassReading reading;
    NumberedLines lines(disk);
    bool opened = false;
    try {
        disk.open_read(name);
        opened = true;
        read_class(lines, reading.record, [] {});
        disk.close();
    } catch (const platform::DiskFailure& f) {
        disk.discard();
        reading.failure = failure_in_words(f, name, opened ? lines.line() : 0);
    }
    reading.subject = lines.listed_subject();
    return reading;
}

}  // namespace scoreloom::record
