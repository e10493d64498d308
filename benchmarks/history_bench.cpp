// The grade history: 1,000 saves of a full class (50 students, 40 assignments), each changing
// every grade of one assignment, with the growth of the history they leave (the counter
// history_bytes, the bytes of the folder HISTORY after them, and bytes_per_save); and
// `scoreloom history` over 20,000 entries (17 full classes, 1,176 or 1,177 saves each).
//
// The saves run the history's own steps as a save runs them (the class file read, the logs'
// ends read, the entry packed and written) and then replace the class file, on the disk of this
// machine in a temporary folder under TMPDIR, without the flushes to the device (Flushing:0):
// the work of the history itself. Flushed:1 makes every flush the save asks for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "cli/history.hpp"
#include "full_class.hpp"
#include "platform/disk.hpp"
#include "platform/file_calls.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "record/history.hpp"

namespace {

namespace fs = std::filesystem;
using scoreloom::record::ClassRecord;

using scoreloom::bench::full_class;

// Every grade of one assignment changed, as a teacher's batch of corrections does.
void change_one_assignment(ClassRecord& r, int save, std::mt19937& random) {
    const int i = 1 + save % r.assignment_count;
    std::uniform_int_distribution<long> grade(40, 100);
    for (int j = 1; j <= r.student_count; ++j)
        r.grade(i, j) = grade(random);
}

class Folder {
  public:
    explicit Folder(const std::string& what) {
        dir_ = fs::temp_directory_path() /
               ("scoreloom-history-bench-" + what + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& dir() const { return dir_; }
    std::uintmax_t history_bytes() const {
        std::uintmax_t total = 0;
        for (const auto& e : fs::directory_iterator(dir_ / "HISTORY"))
            total += e.file_size();
        return total;
    }

  private:
    fs::path dir_;
};

// One save with its history, as the program's save makes it.
void save(scoreloom::platform::Disk& disk, int slot, const ClassRecord& r) {
    const std::string name = scoreloom::record::class_file_name(slot);
    scoreloom::record::ClassChange change;
    change.kind = scoreloom::record::ChangeKind::kSaved;
    change.file = name;
    change.after = scoreloom::record::format_class(r);
    scoreloom::record::HistoryRecording history(disk, disk);
    history.record({change});
    disk.create(name);
    disk.write(*change.after);
    disk.close();
    history.commit();
}

void ThousandSavesOfAFullClass(benchmark::State& state) {
    const bool flushed = state.range(0) != 0;
    std::uintmax_t bytes = 0;
    std::uintmax_t class_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<Folder>("saves");
        auto disk = scoreloom::platform::make_posix_disk(folder->dir().string(), flushed);
        ClassRecord r = full_class(1);
        std::mt19937 random(7);
        class_bytes = scoreloom::record::format_class(r).size();
        state.ResumeTiming();
        for (int s = 0; s < 1000; ++s) {
            change_one_assignment(r, s, random);
            save(*disk, 1, r);
        }
        state.PauseTiming();
        bytes = folder->history_bytes();
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["history_bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_save"] = static_cast<double>(bytes) / 1000.0;
    state.counters["class_file_bytes"] = static_cast<double>(class_bytes);
}
BENCHMARK(ThousandSavesOfAFullClass)
    ->ArgName("Flushed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A folder whose history holds 20,000 entries: 17 full classes saved in turn.
class LongHistory {
  public:
    LongHistory() : folder_("long") {
        auto disk = scoreloom::platform::make_posix_disk(folder_.dir().string(), false);
        std::vector<ClassRecord> classes;
        for (int k = 1; k <= 17; ++k)
            classes.push_back(full_class(k));
        std::mt19937 random(11);
        for (int s = 0; s < 20000; ++s) {
            const int k = s % 17;
            change_one_assignment(classes[static_cast<std::size_t>(k)], s / 17, random);
            save(*disk, k + 1, classes[static_cast<std::size_t>(k)]);
        }
    }
    const Folder& folder() const { return folder_; }

  private:
    Folder folder_;
};

const LongHistory& long_history() {
    static const LongHistory history;
    return history;
}

void HistoryOver20000Entries(benchmark::State& state) {
    const LongHistory& h = long_history();
    auto disk = scoreloom::platform::make_posix_disk(h.folder().dir().string(), false);
    std::size_t rows = 0;
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = scoreloom::cli::history_command({}, *disk, out, err);
        if (status != 0) state.SkipWithError(err.str().c_str());
        rows = static_cast<std::size_t>(std::count(out.view().begin(), out.view().end(), '\n'));
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["history_bytes"] = static_cast<double>(h.folder().history_bytes());
}
BENCHMARK(HistoryOver20000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

// One class's changes thing by thing: class 1 of the same folder, 1,177 saves.
void HistoryOfOneClassOf1177Saves(benchmark::State& state) {
    const LongHistory& h = long_history();
    auto disk = scoreloom::platform::make_posix_disk(h.folder().dir().string(), false);
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = scoreloom::cli::history_command({"1"}, *disk, out, err);
        if (status != 0) state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(HistoryOfOneClassOf1177Saves)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
