// export --all of 17 full classes (50 students, 40 assignments each), as CSV files and as one
// workbook, beside its floor, the same class files copied as cat copies them: each read whole and
// written to another file, with no flush. The export flushes every file it writes and the folder
// once, so the disk's latency is part of what it costs: run it with TMPDIR on the disk that
// matters (the folders are made there). All are measured in real time, since a flush waits
// without using the processor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/export.hpp"
#include "full_class.hpp"
#include "platform/disk.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"

namespace {

namespace fs = std::filesystem;
using scoreloom::record::ClassRecord;

constexpr int kClasses = 17;

using scoreloom::bench::full_class;

// A folder of 17 full class files and an empty folder for what is written, removed at the end.
class Folders {
  public:
    Folders() {
        root_ = fs::temp_directory_path() /
                ("scoreloom-export-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(classes());
        fs::create_directories(target());
        for (int k = 1; k <= kClasses; ++k) {
            std::ofstream(classes() / scoreloom::record::class_file_name(k), std::ios::binary)
                << scoreloom::record::format_class(full_class(k));
        }
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    fs::path classes() const { return root_ / "classes"; }
    fs::path target() const { return root_ / "target"; }

  private:
    fs::path root_;
};

// scoreloom export --all: every class read and made CSV, the files written, flushed and renamed,
// the folder flushed.
void ExportAll(benchmark::State& state) {
    const Folders folders;
    const std::unique_ptr<scoreloom::platform::Disk> disk =
        scoreloom::platform::make_posix_disk(folders.classes().string());
    const std::vector<std::string> args = {"--all", folders.target().string()};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (scoreloom::cli::export_command(args, *disk, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kClasses);
}
BENCHMARK(ExportAll)->UseRealTime()->Unit(benchmark::kMillisecond);

// scoreloom export --all --xlsx: every class read and made a sheet of one workbook, with its band
// table and chart, in memory; the workbook written, flushed and renamed, the folder flushed.
void ExportAllXlsx(benchmark::State& state) {
    const Folders folders;
    const std::unique_ptr<scoreloom::platform::Disk> disk =
        scoreloom::platform::make_posix_disk(folders.classes().string());
    const std::vector<std::string> args = {"--all", "--xlsx",
                                           (folders.target() / "all.xlsx").string()};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (scoreloom::cli::export_command(args, *disk, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kClasses);
}
BENCHMARK(ExportAllXlsx)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: each class file read whole and written to a file of its own, as cat does.
void CatFloor(benchmark::State& state) {
    const Folders folders;
    std::vector<std::string> sources;
    std::vector<std::string> copies;
    for (int k = 1; k <= kClasses; ++k) {
        const std::string name = scoreloom::record::class_file_name(k);
        sources.push_back((folders.classes() / name).string());
        copies.push_back((folders.target() / name).string());
    }
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        for (int k = 0; k < kClasses; ++k) {
            const int in = ::open(sources[static_cast<std::size_t>(k)].c_str(), O_RDONLY);
            const int out = ::open(copies[static_cast<std::size_t>(k)].c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0) {
                state.SkipWithError("a file could not be opened");
                return;
            }
            for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
                if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
                    state.SkipWithError("a file could not be written");
                    return;
                }
            }
            ::close(in);
            ::close(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kClasses);
}
BENCHMARK(CatFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same copy as a teacher's shell makes it: the program cat run once for each class file, its
// output sent to a file of its own (cat SOURCE > COPY). This is the measure of "as fast as cat"
// that a person at the terminal sees.
void CatProcesses(benchmark::State& state) {
    const Folders folders;
    std::vector<std::string> sources;
    std::vector<std::string> copies;
    for (int k = 1; k <= kClasses; ++k) {
        const std::string name = scoreloom::record::class_file_name(k);
        sources.push_back((folders.classes() / name).string());
        copies.push_back((folders.target() / name).string());
    }
    for (auto _ : state) {
        for (int k = 0; k < kClasses; ++k) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1,
                                             copies[static_cast<std::size_t>(k)].c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::string source = sources[static_cast<std::size_t>(k)];
            char cat[] = "cat";
            char* argv[] = {cat, source.data(), nullptr};
            pid_t pid = 0;
            const int spawned = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            int status = 0;
            if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || status != 0) {
                state.SkipWithError("cat did not copy a file");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kClasses);
}
BENCHMARK(CatProcesses)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
