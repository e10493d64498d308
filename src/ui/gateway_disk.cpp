// Each step of the gateway's disk and lines, run through the gateway at its place.
#include "ui/gateway_disk.hpp"

#include "ui/app.hpp"

namespace scoreloom::ui {

// Carries out each disk operation through the gateway, app_.files, and hands on the place at which
// a failure is to be reported: one for looking, one for opening to read, one for most other steps.
// Reading, writing and closing name no file, so they act on the file opened or created before
// them. Where the gateway may give no result, an empty value goes back to the caller.
void GatewayDisk::probe(const std::string& name) {
    if (places_.missing_is_an_answer ? !app_.files.exists(places_.probe, name)
                                     : !app_.files.probe(places_.probe, name)) {
        // The gateway answers false, but probe has no return value, so a missing file has to leave
        // here as an exception that carries the name.
        throw platform::DiskFailure(platform::code::kFileNotFound, platform::DiskOp::kProbe, name);
    }
}

bool GatewayDisk::present(const std::string& name) {
    if (places_.missing_is_an_answer) return app_.files.exists(places_.probe, name);
    return platform::Disk::present(name);
}

void GatewayDisk::open_read(const std::string& name) {
    app_.files.open_read(places_.open, name);
}

bool GatewayDisk::open_read_if_present(const std::string& name) {
    if (!places_.missing_is_an_answer) return platform::Disk::open_read_if_present(name);
    // Two places go along, so a failure in looking for the file is told apart from one in opening
    // it.
    return app_.files.open_read_if_present(places_.probe, places_.open, name);
}

std::string GatewayDisk::read_line() {
    std::string line;
    // The view is copied into a string that outlives the callback. If the callback does not run,
    // line stays empty, just as it does for a blank line.
    app_.files.read(places_.rest, [&](std::string_view l) { line = l; });
    return line;
}

void GatewayDisk::create(const std::string& name, bool exclusive, int permissions) {
    app_.files.create(places_.rest, name, exclusive, permissions);
}

void GatewayDisk::write(std::string_view bytes) {
    app_.files.write(places_.rest, bytes);
}

void GatewayDisk::close() {
    app_.files.close(places_.rest);
}

void GatewayDisk::discard() {
    // Goes to the disk itself, so no place is passed on.
    app_.files.disk().discard();
}

void GatewayDisk::rename(const std::string& from, const std::string& to) {
    app_.files.rename(places_.rest, from, to);
}

void GatewayDisk::remove(const std::string& name) {
    app_.files.remove(places_.rest, name);
}

void GatewayDisk::remove_class_files() {
    app_.files.remove_class_files(places_.rest);
}

void GatewayDisk::remove_leftovers(std::span<const std::string_view> other_ends) {
    app_.files.remove_leftovers(other_ends);
}

int GatewayDisk::permissions(const std::string& name) {
    return app_.files.permissions(name);
}

std::string GatewayDisk::read_file(const std::string& name) {
    // An empty string stands both for an empty file and for a read that gave nothing.
    return app_.files.read_file(places_.rest, name).value_or(std::string());
}

std::vector<std::string> GatewayDisk::list_folder(const std::string& folder) {
    return app_.files.list_folder(places_.rest, folder).value_or(std::vector<std::string>());
}

void GatewayDisk::make_folder(const std::string& name) {
    app_.files.make_folder(places_.rest, name);
}

std::uint64_t GatewayDisk::file_size(const std::string& name) {
    // Likewise a size of 0 does not prove that the file is empty.
    return app_.files.file_size(places_.rest, name).value_or(0);
}

std::string GatewayDisk::read_part(const std::string& name, std::uint64_t offset,
                                   std::size_t length) {
    return app_.files.read_part(places_.rest, name, offset, length).value_or(std::string());
}

void GatewayDisk::write_at(const std::string& name, std::uint64_t offset, std::string_view bytes,
                           int permissions) {
    app_.files.write_at(places_.rest, name, offset, bytes, permissions);
}

bool GatewayLines::next(const std::function<void(std::string_view)>& parse) {
    return app_.files.read(place_, parse);
}

}  // namespace scoreloom::ui
