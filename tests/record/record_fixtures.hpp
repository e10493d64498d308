// A folder of class files for the record's operations on a disk: the disk of this machine in a
// temporary folder, behind a disk that fails on purpose.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.hpp"
#include "record/class_file.hpp"
#include "record/class_store.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"

namespace scoreloom::record::fixtures {

class Folder {
  public:
    Folder()
        : dir_(testing::make_temp_dir()),
          posix_(platform::make_posix_disk(dir_.string(), false)),
          disk_(*posix_) {}
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The disk the operations run on, with its faults.
    testing::FaultyDisk& disk() { return disk_; }
    const std::filesystem::path& dir() const { return dir_; }

    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string bytes(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<platform::Disk> posix_;
    testing::FaultyDisk disk_;
};

// The class files of a folder as the operations take them, read straight from its disk; counts
// the classes read without students and the saves begun.
struct Files {
    explicit Files(Folder& folder)
        : lines(folder.disk()),
          files{folder.disk(), lines, [this] { ++no_students; }, [this] { ++saves; }} {}
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    DiskLines lines;
    ClassFiles files;
    int no_students = 0;
    int saves = 0;
};

// The file of a one-student class of that subject, with no assignments.
inline std::string one_pupil(const std::string& subject) {
    return testing::class_file(subject, {"PUPIL OF " + subject});
}

}  // namespace scoreloom::record::fixtures
