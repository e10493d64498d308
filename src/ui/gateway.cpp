// Running file operations under the armed recovery handler.
#include "ui/gateway.hpp"

#include <utility>

#include "platform/console.hpp"
#include "platform/drives.hpp"
#include "ui/app.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::ui {

// Runs disk and printer steps inside one retry loop. A step comes as a callable; when it throws a
// disk or printer failure, the failure is labelled with its place and given to handle_failure,
// whose answer either runs the whole callable again or gives it up with false. Steps that fetch a
// value store it in a local from inside the callable, so a step given up leaves that local empty.
// Leftover removal and the backup copy bypass the loop and go straight to the disk.
template <class PlaceOf, class Op>
bool Gateway::run_at(PlaceOf&& place_of, Op&& op) {
    for (;;) {
        try {
            op();
            return true;
        } catch (const platform::DiskFailure& f) {
            Failure failure{f.code, place_of(f.op), f.op, f.name};
            // Any answer but kContinue returns to the top of the loop, so the callable must bear
            // being run again from its beginning. An exception thrown by the handler leaves the
            // loop, as the catch clauses beside this one do not see it.
            if (handle_failure(app_, failure) == Resumption::kContinue) return false;
        } catch (const platform::PrinterFailure& f) {
            // A printer failure carries no disk operation or file name here, so it is filed as a
            // write with an empty name and the printer flag set.
            Failure failure{
                f.code, place_of(platform::DiskOp::kWrite), platform::DiskOp::kWrite, {}, true};
            if (handle_failure(app_, failure) == Resumption::kContinue) return false;
        } catch (const platform::PrinterStopped&) {
            // A stopped printer is offered to no handler: it leaves the gateway as BreakExit.
            throw platform::BreakExit{};
        }
    }
}

template <class Op>
bool Gateway::run(Place place, Op&& op) {
    return run_at([place](platform::DiskOp) { return place; }, std::forward<Op>(op));
}

bool Gateway::probe(Place place, const std::string& name) {
    return run(place, [&] { disk_.probe(name); });
}

// A look that the handler passes over gives false, the same as a missing file.
bool Gateway::exists(Place place, const std::string& name) {
    bool found = false;
    run(place, [&] { found = disk_.present(name); });
    return found;
}

bool Gateway::open_read(Place place, const std::string& name) {
    // A read given up after its parser refused the line leaves that line held; without this it
    // would be parsed as the first line of the new file.
    held_line_.reset();
    return run(place, [&] { disk_.open_read(name); });
}

bool Gateway::open_read_if_present(Place look, Place open, const std::string& name) {
    held_line_.reset();
    bool found = false;
    const auto place_of = [&](platform::DiskOp op) {
        return op == platform::DiskOp::kProbe ? look : open;
    };
    // The loop also returns true for a missing file, so found must agree before the caller may
    // read.
    return run_at(place_of, [&] { found = disk_.open_read_if_present(name); }) && found;
}

bool Gateway::read(Place place, const std::function<void(std::string_view)>& parse) {
    return run(place, [&] {
        // The line is let go only after parse returns. If parse throws, the repeat skips the disk
        // and offers the same line, so none is lost; if the disk read itself throws, nothing is
        // held and the repeat reads again.
        if (!held_line_) held_line_ = disk_.read_line();
        parse(*held_line_);
        held_line_.reset();
    });
}

bool Gateway::create(Place place, const std::string& name, bool exclusive, int permissions) {
    return run(place, [&] { disk_.create(name, exclusive, permissions); });
}

bool Gateway::write(Place place, std::string_view bytes) {
    return run(place, [&] { disk_.write(bytes); });
}

bool Gateway::print(Place place, std::string_view text, bool end_line) {
    return run(place, [&] { printer_.print(text, end_line); });
}

bool Gateway::end_print(Place place) {
    return run(place, [&] { printer_.end_report(); });
}

bool Gateway::close(Place place) {
    return run(place, [&] { disk_.close(); });
}

bool Gateway::rename(Place place, const std::string& from, const std::string& to) {
    return run(place, [&] { disk_.rename(from, to); });
}

bool Gateway::remove(Place place, const std::string& name) {
    return run(place, [&] { disk_.remove(name); });
}

bool Gateway::remove_class_files(Place place) {
    return run(place, [&] { disk_.remove_class_files(); });
}

bool Gateway::flush_folder(Place place) {
    return run(place, [&] { disk_.flush_folder(); });
}

std::optional<std::string> Gateway::read_file(Place place, const std::string& name) {
    std::optional<std::string> bytes;
    run(place, [&] { bytes = disk_.read_file(name); });
    return bytes;
}

std::optional<std::vector<std::string>> Gateway::list_folder(Place place,
                                                             const std::string& folder) {
    std::optional<std::vector<std::string>> names;
    run(place, [&] { names = disk_.list_folder(folder); });
    return names;
}

bool Gateway::make_folder(Place place, const std::string& name) {
    return run(place, [&] { disk_.make_folder(name); });
}

std::optional<std::uint64_t> Gateway::file_size(Place place, const std::string& name) {
    std::optional<std::uint64_t> size;
    run(place, [&] { size = disk_.file_size(name); });
    return size;
}

std::optional<std::string> Gateway::read_part(Place place, const std::string& name,
                                              std::uint64_t offset, std::size_t length) {
    std::optional<std::string> bytes;
    run(place, [&] { bytes = disk_.read_part(name, offset, length); });
    return bytes;
}

bool Gateway::write_at(Place place, const std::string& name, std::uint64_t offset,
                       std::string_view bytes, int permissions) {
    return run(place, [&] { disk_.write_at(name, offset, bytes, permissions); });
}

void Gateway::remove_leftovers(std::span<const std::string_view> other_ends) {
    held_line_.reset();
    disk_.remove_leftovers(other_ends);
}

bool Gateway::copy_to(platform::Disk& to, const std::vector<std::string>& names) {
    // With the held line dropped, the next read takes its line from the disk.
    held_line_.reset();
    return platform::back_up_files(disk_, to, names);
}

}  // namespace scoreloom::ui
