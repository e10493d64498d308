// Dispatching the subcommands, the read-only scan of the class files, and the words of a failure.
#include "cli/cli.hpp"

#include <exception>
#include <iostream>
#include <memory>

#include "cli/export.hpp"
#include "cli/history.hpp"
#include "cli/import.hpp"
#include "cli/list.hpp"
#include "record/class_file.hpp"
#include "record/class_numbering.hpp"
#include "record/class_reader.hpp"

namespace scoreloom::cli {

std::optional<int> run(const std::vector<std::string>& args, const std::string& folder,
                       std::ostream& out, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "list") {
        std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
        return list_command(rest, *disk, out, err);
    }
    if (args[0] == "export") {
        std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
        return export_command(rest, *disk, out, err);
    }
    if (args[0] == "import") return import_command(rest, folder, std::cin, out, err);
    if (args[0] == "history") {
        std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
        return history_command(rest, *disk, out, err);
    }
    if (args[0] == "restore") {
        std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
        return restore_command(rest, folder, *disk, out, err);
    }
    return std::nullopt;
}

std::optional<int> run_subcommand(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return run(args, ".", std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "scoreloom: internal error: " << e.what() << '\n';
        return kExitInternal;
    }
}

std::vector<ClassOnFile> classes_on_file(platform::Disk& folder) {
    std::vector<ClassOnFile> found;
    record::ClassNumbering numbering;
    for (int k = 1; k <= record::kLastScannedFile; ++k) {
        const std::string name = record::class_file_name(k);
        std::string failure;
        try {
            folder.probe(name);
        } catch (const platform::DiskFailure& f) {
            if (f.code == platform::code::kFileNotFound) continue;
            failure = record::failure_in_words(f, name, 0);
        }
        const int slot = numbering.take();
        if (slot == 0) continue;
        found.push_back(ClassOnFile{slot, name, failure});
    }
    return found;
}

void complain(std::ostream& err, std::string_view command, std::string_view text) {
    err << "scoreloom: " << command << ": " << text << '\n';
}

bool write_out(std::ostream& out, std::string_view text, std::ostream& err,
               std::string_view command, std::string_view what) {
    out << text << std::flush;
    if (out) return true;
    complain(err, command, std::string(what) + " could not be written to the standard output");
    return false;
}

}  // namespace scoreloom::cli
