// Checking the class file reader on arbitrary bytes: limits kept and a stable round trip.
#include "class_reader_check.hpp"

#include <cstdlib>
#include <fstream>

#include "platform/disk.hpp"
#include "record/class_file.hpp"

namespace scoreloom::testing {
namespace {

// Feeds one byte string to the three ways of reading a class file and aborts when a property
// breaks. A full read that succeeds is checked against the record's limits, then formatted,
// written and read again. The subject and roster readers get the original bytes whether or not the
// full read accepted them. Aborting instead of throwing means that no catch block here can take a
// broken property for a refusal.
void require(bool property, const char* what) {
    if (!property) {
        std::fprintf(stderr, "class reader property broken: %s\n", what);
        std::abort();
    }
}

void write(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps CR LF and other bytes as given, and truncation removes the tail of a
    // longer earlier input.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the file as a class; false when it is refused.
bool read_whole(platform::Disk& disk, record::ClassRecord& record) {
    // Only DiskFailure counts as a refusal; another exception leaves the function and ends the
    // check.
    try {
        disk.open_read("CLASS01.DAT");
        record::DiskLines lines(disk);
        record::read_class(lines, record, [] {});
        disk.close();
        return true;
    } catch (const platform::DiskFailure&) {
        disk.close();
        return false;
    }
}

void require_within_limits(const record::ClassRecord& r) {
    // The counts come first because they bound the loops below.
    require(r.student_count >= 0 && r.student_count <= record::kMaxStudents, "student count");
    require(r.assignment_count >= 0 && r.assignment_count <= record::kMaxAssignments,
            "assignment count");
    require(r.pending_count >= 0 && r.pending_count <= r.assignment_count, "pending count");
    require(r.subject.size() <= record::kSubjectLength, "subject length");
    for (int j = 1; j <= r.student_count; ++j) {
        require(r.name(j).size() <= record::kNameLength, "name length");
    }
    for (int i = 1; i <= r.assignment_count; ++i) {
        require(r.assignment(i).date.size() <= record::kDateLength, "date length");
        require(r.assignment(i).description.size() <= record::kDescriptionLength,
                "description length");
        require(r.assignment(i).weight >= record::kLowestWeight &&
                    r.assignment(i).weight <= record::kHighestWeight,
                "weight range");
        for (int j = 1; j <= r.student_count; ++j) {
            const long g = r.grade(i, j);
            require(g >= -record::kLargestWhole && g <= record::kLargestWhole, "grade range");
        }
    }
}

}  // namespace

void check_class_bytes(const std::filesystem::path& work_dir, const std::string& bytes) {
    const auto file = work_dir / "CLASS01.DAT";
    write(file, bytes);
    auto disk = platform::make_posix_disk(work_dir.string(), false);

    record::ClassRecord record;
    if (read_whole(*disk, record)) {
        require_within_limits(record);
        // Written out and read again, the class is the same class.
        const std::string written = record::format_class(record);
        write(file, written);
        record::ClassRecord again;
        require(read_whole(*disk, again), "a written class is refused");
        // The comparison is with the formatted text, not the input, since accepted bytes may be
        // laid out differently from what format_class produces.
        require(record::format_class(again) == written, "round trip changes the class");
    }

    // The round trip may have replaced the file with its own output, so the input is put back.
    write(file, bytes);
    try {
        disk->open_read("CLASS01.DAT");
        record::DiskLines lines(*disk);
        require(record::read_listed_subject(lines).size() <= record::kSubjectLength,
                "listed subject length");
    } catch (const platform::DiskFailure&) {
    }
    try {
        disk->open_read("CLASS01.DAT");
        record::DiskLines lines(*disk);
        record::ClassRecord roster;
        record::read_roster(lines, roster);
        require_within_limits(roster);
    } catch (const platform::DiskFailure&) {
    }
    disk->close();
}

}  // namespace scoreloom::testing
