// The one gateway through which every file operation runs, handing failures to the armed handler.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"
#include "platform/printer.hpp"
#include "ui/destination.hpp"

namespace scoreloom::ui {

struct App;

// Where a failure arose, as far as the recovery tells places apart.
enum class Place {
    kOther,
    kPrint,             // a printing operation of a report
    kPrintOptionsOpen,  // opening the print options file at start-up
    kLoadOpen,          // opening a class file to load it
    kLoadRead,          // reading a class file being loaded
    kBackup,            // an operation of the backup
    kDirectoryOpen,     // opening a class file while the directory is built
    kNewClassFile,      // writing the file of a new class
    kMarkingPeriod,     // rewriting the class files for the next marking period
};

struct Failure {
    int code = 0;
    Place place = Place::kOther;
    platform::DiskOp op = platform::DiskOp::kProbe;
    std::string name;
    bool printer = false;  // raised by the printer, not the disk
};

// Thrown to abandon the interrupted operation and go on at another screen.
struct Transfer {
    Dest to;
};

// Thrown when a failure finds no recovery: the program ends with the fatal error report.
struct FatalError {
    Failure failure;
};

// The fatal error report: a line naming the failure code, the file and where it arose, then
// what is wrong and what the teacher can do, in plain words.
std::string fatal_report(const Failure& f);

enum class Resumption { kRepeat, kContinue };

class Gateway {
  public:
    Gateway(App& app, platform::Disk& disk, platform::Printer& printer)
        : app_(app), disk_(disk), printer_(printer) {}

    // Each operation returns true when it was done, false when the handler chose to continue
    // after it without it. A handler that restarts an operation throws Transfer.
    bool probe(Place place, const std::string& name);
    // Whether a file of that name is there: a missing file is an answer, not a failure (and no
    // exception: Disk::present); any other failure of the look goes to the handler.
    bool exists(Place place, const std::string& name);
    bool open_read(Place place, const std::string& name);
    // Opens a file to read it where it is there (Disk::open_read_if_present): a missing file is
    // an answer, false. A failure of the look goes to the handler at the look's place, one of
    // the open at the open's; one the handler passes over leaves nothing open: false.
    bool open_read_if_present(Place look, Place open, const std::string& name);
    // Reads a line and hands it to the parser, which throws a DiskFailure to refuse it; a
    // repeated read offers the refused line again.
    bool read(Place place, const std::function<void(std::string_view)>& parse);
    bool create(Place place, const std::string& name, bool exclusive = false,
                int permissions = platform::kPermissionsOfReplaced);
    bool write(Place place, std::string_view bytes);
    bool close(Place place);
    bool rename(Place place, const std::string& from, const std::string& to);
    bool remove(Place place, const std::string& name);
    bool remove_class_files(Place place);
    bool flush_folder(Place place);
    // A whole file, and the files that grow at their end (platform::Disk): each returns what
    // the disk gave, or nothing when the handler chose to continue without it.
    std::optional<std::string> read_file(Place place, const std::string& name);
    std::optional<std::vector<std::string>> list_folder(Place place, const std::string& folder);
    bool make_folder(Place place, const std::string& name);
    std::optional<std::uint64_t> file_size(Place place, const std::string& name);
    std::optional<std::string> read_part(Place place, const std::string& name, std::uint64_t offset,
                                         std::size_t length);
    bool write_at(Place place, const std::string& name, std::uint64_t offset,
                  std::string_view bytes, int permissions);
    // Deletes the temporary files a crash left behind, the disk's own and those with the other
    // ends (platform::Disk::remove_leftovers); it never fails.
    void remove_leftovers(std::span<const std::string_view> other_ends);
    // The permission bits of a file, for a file that will take its place; it never fails.
    int permissions(const std::string& name) { return disk_.permissions(name); }

    // The backup's copy step, which stands for a batch file the program cannot see into: copies
    // the files of this disk to another disk (platform::back_up_files). A failure goes to no
    // handler; a copy that could not be made is simply not there, and false is returned.
    bool copy_to(platform::Disk& to, const std::vector<std::string>& names);

    // One print operation of a report (the printer's 80-column line applies), and the end of the
    // report's job; a failed end is repeated by sending the whole job again.
    bool print(Place place, std::string_view text, bool end_line = true);
    bool end_print(Place place);
    // Gives up the report's job without a word: the report was abandoned.
    void drop_print() noexcept { printer_.drop_report(); }

    // The disk itself, for the handlers' own steps, whose failures are not caught again.
    platform::Disk& disk() { return disk_; }
    platform::Printer& printer() { return printer_; }

  private:
    template <class Op>
    bool run(Place place, Op&& op);
    // run, with the place of a failure chosen by the operation that failed.
    template <class PlaceOf, class Op>
    bool run_at(PlaceOf&& place_of, Op&& op);

    App& app_;
    platform::Disk& disk_;
    platform::Printer& printer_;
    std::optional<std::string> held_line_;
};

}  // namespace scoreloom::ui
