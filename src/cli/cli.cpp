// Dispatching the subcommands, the read-only scan of the class files, and the words of a failure.
#include "cli/cli.hpp"

#include <cstdio>
#include <exception>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>

#include "cli/export.hpp"
#include "cli/history.hpp"
#include "cli/import.hpp"
#include "cli/list.hpp"
#include "record/class_file.hpp"
#include "record/class_numbering.hpp"
#include "record/class_reader.hpp"

namespace scoreloom::cli {

namespace {

// A stream buffer over one of the C library's standard streams, as the commands' standard input
// and output: the streams of <iostream> would be set up, with the whole C++ locale, at every start
// of the program, whether a command runs or not. Output goes straight to the C stream (flushed
// with it, and at the end by the C library); input is read ahead in blocks.
class StdioBuffer final : public std::streambuf {
  public:
    explicit StdioBuffer(std::FILE* file) : file_(file) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }
    int_type underflow() override {
        const std::size_t n = std::fread(buffer_, 1, sizeof buffer_, file_);
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    std::FILE* file_;
    char buffer_[4096];
};

}  // namespace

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
        return export_command(rest, *disk, out, err, folder);
    }
    if (args[0] == "import") {
        StdioBuffer input(stdin);
        std::istream in(&input);
        return import_command(rest, folder, in, out, err);
    }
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
    if (args.empty()) return std::nullopt;
    StdioBuffer output(stdout), errors(stderr);
    std::ostream out(&output), err(&errors);
    try {
        return run(args, ".", out, err);
    } catch (const std::exception& e) {
        err << "scoreloom: internal error: " << e.what() << '\n';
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
