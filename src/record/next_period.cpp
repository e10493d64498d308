// The next marking period's set-up on a disk.
#include "record/next_period.hpp"

namespace scoreloom::record {

namespace {

// False when the disk has no file of that name; any other failure is thrown. Every start asks
// this of the set-up's mark, so the disk answers without an exception (Disk::present).
bool there(platform::Disk& disk, const std::string& name) {
    return disk.present(name);
}

}  // namespace

std::string new_period_content(const ClassRecord& roster) {
    std::string out = text_line(roster.subject);
    out += number_line(roster.student_count);
    if (roster.student_count >= 1) {
        for (int j = 1; j <= roster.student_count; ++j)
            out += text_line(roster.name(j));
        out += number_line(0);
    }
    return out;
}

std::string staged_name(int slot) {
    return "~" + class_file_name(slot) + ".SET";
}

void commit_set_up(platform::Disk& disk, int count) {
    disk.create(kSetUpMark);
    disk.write(number_line(count));
    disk.close();
}

void finish_set_up(platform::Disk& disk, int count) {
    for (int slot = 1; slot <= count; ++slot) {
        if (there(disk, staged_name(slot))) disk.rename(staged_name(slot), class_file_name(slot));
    }
    if (there(disk, kSetUpMark)) disk.remove(kSetUpMark);
}

void finish_committed_set_up(platform::Disk& disk, LineSource& lines) {
    if (!there(disk, kSetUpMark)) return;
    long count = 0;
    disk.open_read(kSetUpMark);
    lines.next([&](std::string_view line) {
        try {
            count = parse_number(line, NumberRule::kMustHaveDigits);
        } catch (const platform::DiskFailure&) {
            count = 0;
        }
        if (count < 1 || count > kMaxClasses) {
            throw platform::DiskFailure(platform::code::kUnreadableData,
                                        platform::DiskOp::kReadLine, kSetUpMark);
        }
    });
    disk.close();
    finish_set_up(disk, static_cast<int>(count));
}

}  // namespace scoreloom::record
