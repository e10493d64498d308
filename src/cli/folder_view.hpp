// The folder as the class scan sees it, with its renames kept in memory only.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/disk.hpp"

namespace scoreloom::cli {

// A disk over another that only looks: reads go to the files underneath, a rename only changes
// which file a name stands for here, and anything that would write or delete is refused
// (permission denied). The renumbering scan run on it finds the class list that the next
// start-up shows without changing a file.
class FolderView final : public platform::Disk {
  public:
    explicit FolderView(platform::Disk& disk) : disk_(disk) {}

    void probe(const std::string& name) override;
    void open_read(const std::string& name) override;
    std::string read_line() override { return disk_.read_line(); }
    void close() override { disk_.close(); }
    void discard() override { disk_.discard(); }
    void rename(const std::string& from, const std::string& to) override;
    void create(const std::string& name, bool, int) override;
    void write(std::string_view) override;
    void remove(const std::string& name) override;
    void remove_class_files() override;
    // The view only looks: leftovers stay for the program's own start-up.
    void remove_leftovers(std::span<const std::string_view>) override {}
    std::string read_file(const std::string& name) override;
    int permissions(const std::string& name) override;
    // The files in folders (the grade history) are never renamed: read as they are underneath.
    std::vector<std::string> list_folder(const std::string& folder) override {
        return disk_.list_folder(folder);
    }
    std::uint64_t file_size(const std::string& name) override { return disk_.file_size(name); }
    std::string read_part(const std::string& name, std::uint64_t offset,
                          std::size_t length) override {
        return disk_.read_part(name, offset, length);
    }

  private:
    using DiskOp = platform::DiskOp;

    // The file underneath that a name stands for; a name renamed away is not found.
    std::string actual(const std::string& name, DiskOp op) const;

    platform::Disk& disk_;
    std::map<std::string, std::string> moved_;  // a name and the file it stands for
    std::set<std::string> gone_;                // names renamed away
};

}  // namespace scoreloom::cli
