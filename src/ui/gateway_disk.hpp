// The gateway as the record's operations take a disk and the lines of a file: every step runs
// under the armed handler, so that a failure reaches it and R ETRY repeats that same step.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/disk.hpp"
#include "record/class_file.hpp"
#include "ui/gateway.hpp"

namespace scoreloom::ui {

struct App;

// The places the steps of a GatewayDisk are reported at.
struct DiskPlaces {
    Place probe = Place::kOther;  // looking for a file
    Place open = Place::kOther;   // opening a file to read it
    Place rest = Place::kOther;   // every other step
    // A probe of a file that is not there is an answer, not a failure: it fails with 53 to the
    // caller and no handler is told.
    bool missing_is_an_answer = false;
};

// A disk whose every step goes through the gateway. A probe that the handler passes over (the
// start-up scan's handler does so for a file that is not there) is, to the caller, a probe failing
// with 53; any other step passed over is taken as done, and a read passed over gives nothing
// (no bytes, no names, a size of 0). present answers what probe finds; where a missing file is an
// answer it asks the disk without an exception (Disk::present) and no handler.
class GatewayDisk final : public platform::Disk {
  public:
    explicit GatewayDisk(App& app, DiskPlaces places = {}) : app_(app), places_(places) {}

    void probe(const std::string& name) override;
    bool present(const std::string& name) override;
    void open_read(const std::string& name) override;
    bool open_read_if_present(const std::string& name) override;
    std::string read_line() override;
    void create(const std::string& name, bool exclusive, int permissions) override;
    void write(std::string_view bytes) override;
    void close() override;
    void discard() override;
    void rename(const std::string& from, const std::string& to) override;
    void remove(const std::string& name) override;
    void remove_class_files() override;
    void remove_leftovers(std::span<const std::string_view> other_ends) override;
    int permissions(const std::string& name) override;
    std::string read_file(const std::string& name) override;
    std::vector<std::string> list_folder(const std::string& folder) override;
    void make_folder(const std::string& name) override;
    std::uint64_t file_size(const std::string& name) override;
    std::string read_part(const std::string& name, std::uint64_t offset,
                          std::size_t length) override;
    void write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                  int permissions = platform::kPermissionsOfReplaced) override;

  private:
    App& app_;
    DiskPlaces places_;
};

// Lines of the open file, read through the gateway at a place: a line the parser refuses is
// offered again when the handler repeats the read.
class GatewayLines final : public record::LineSource {
  public:
    GatewayLines(App& app, Place place) : app_(app), place_(place) {}
    bool next(const std::function<void(std::string_view)>& parse) override;

  private:
    App& app_;
    Place place_;
};

}  // namespace scoreloom::ui
