// Benchmarks of the work done each time a screen or report shows a class: the averages of every
// student, and writing and reading its class file. A full class (50 students, 40 assignments) is
// measured on its own; the sweeps from 10 x 10 to 50 x 40 fit the cost to the number of grades,
// so that a slide into worse than linear cost shows. Loading and saving in the sweeps run through
// the program's own file code: the gateway, Load and Save class and the disk of this machine.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/console.hpp"
#include "platform/disk.hpp"
#include "platform/printer.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"
#include "record/averages.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"

namespace {

using scoreloom::record::ClassRecord;

// A class of this many students and assignments, every grade set, one excused per student.
ClassRecord class_of(int students, int assignments) {
    ClassRecord r;
    r.loaded_slot = 1;
    r.subject = "ALGEBRA I";
    r.student_count = students;
    r.assignment_count = assignments;
    for (int j = 1; j <= students; ++j)
        r.roster[j - 1] = "STUDENT " + std::to_string(j);
    for (int i = 1; i <= assignments; ++i) {
        r.assignment(i) = {"09/08/88", "ASSIGNMENT " + std::to_string(i), 1 + i % 50};
        for (int j = 1; j <= students; ++j)
            r.grade(i, j) = (i * 37 + j * 11) % 1000 - (i == j ? 1000 : 0);
    }
    return r;
}

ClassRecord full_class() {
    return class_of(50, 40);
}

// The sizes of the sweeps: students by assignments.
void sweep_sizes(benchmark::internal::Benchmark* b) {
    for (const auto& [students, assignments] :
         {std::pair{10, 10}, {20, 16}, {30, 24}, {40, 32}, {50, 40}}) {
        b->Args({students, assignments});
    }
    b->Complexity();
}

// A terminal that shows nothing and is never asked for a key.
class NoTerminal final : public scoreloom::platform::Terminal {
  public:
    void present(const scoreloom::platform::Screen&) override {}
    scoreloom::platform::Key wait_key() override { return scoreloom::platform::Key::brk(); }
    std::optional<scoreloom::platform::Key> poll_key() override { return std::nullopt; }
    void beep() override {}
    bool break_pending() override { return false; }
    bool monochrome() const override { return false; }
};

// The program's shared state on a disk rooted in a folder of its own, removed at the end.
class FileFixture {
  public:
    FileFixture() {
        dir_ = std::filesystem::temp_directory_path() /
               ("scoreloom-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
        // Not flushed to the device: the sweeps measure the program, not the disk's latency.
        disk_ = scoreloom::platform::make_posix_disk(dir_.string(), false);
        // Nothing is printed here; the printer is the program's default one, in the same folder.
        printer_ = scoreloom::platform::make_file_printer((dir_ / "PRINTER.TXT").string());
        console_ = std::make_unique<scoreloom::platform::Console>(terminal_);
        app_ = std::make_unique<scoreloom::ui::App>(*console_, *disk_, *printer_, settings_);
    }
    ~FileFixture() {
        app_.reset();
        printer_.reset();
        disk_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FileFixture(const FileFixture&) = delete;
    FileFixture& operator=(const FileFixture&) = delete;

    scoreloom::ui::App& app() { return *app_; }

  private:
    std::filesystem::path dir_;
    NoTerminal terminal_;
    scoreloom::platform::Settings settings_;
    std::unique_ptr<scoreloom::platform::Disk> disk_;
    std::unique_ptr<scoreloom::platform::Printer> printer_;
    std::unique_ptr<scoreloom::platform::Console> console_;
    std::unique_ptr<scoreloom::ui::App> app_;
};

class MemoryLines final : public scoreloom::record::LineSource {
  public:
    explicit MemoryLines(const std::string& text) {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            lines_.push_back(text.substr(start, end - start));
            start = end + 2;
        }
    }
    bool next(const std::function<void(std::string_view)>& parse) override {
        parse(lines_.front());
        lines_.pop_front();
        return true;
    }

  private:
    std::deque<std::string> lines_;
};

void AveragesOfAFullClass(benchmark::State& state) {
    const ClassRecord r = full_class();
    for (auto _ : state) {
        for (int j = 1; j <= 50; ++j) {
            benchmark::DoNotOptimize(
                scoreloom::record::average_text(scoreloom::record::student_average(r, j)));
        }
    }
}
BENCHMARK(AveragesOfAFullClass);

void WriteAFullClass(benchmark::State& state) {
    const ClassRecord r = full_class();
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreloom::record::format_class(r));
}
BENCHMARK(WriteAFullClass);

void ReadAFullClass(benchmark::State& state) {
    const std::string text = scoreloom::record::format_class(full_class());
    for (auto _ : state) {
        MemoryLines lines(text);
        ClassRecord r;
        scoreloom::record::read_class(lines, r, [] {});
        benchmark::DoNotOptimize(r.assignment_count);
    }
}
BENCHMARK(ReadAFullClass);

void Averages(benchmark::State& state) {
    const ClassRecord r =
        class_of(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        for (int j = 1; j <= r.student_count; ++j) {
            benchmark::DoNotOptimize(
                scoreloom::record::average_text(scoreloom::record::student_average(r, j)));
        }
    }
    state.SetComplexityN(state.range(0) * state.range(1));
}
BENCHMARK(Averages)->Apply(sweep_sizes);

// Save class: the whole class file written to a temporary file that then replaces it.
void SaveClass(benchmark::State& state) {
    FileFixture files;
    scoreloom::ui::App& app = files.app();
    app.record = class_of(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    try {
        for (auto _ : state)
            scoreloom::ui::save_class(app);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    } catch (...) {
        state.SkipWithError("the save failed");
    }
    state.SetComplexityN(state.range(0) * state.range(1));
}
BENCHMARK(SaveClass)->Apply(sweep_sizes);

// Class selection's load: the record emptied, then the class file read into it.
void LoadClass(benchmark::State& state) {
    FileFixture files;
    scoreloom::ui::App& app = files.app();
    app.record = class_of(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    try {
        scoreloom::ui::save_class(app);
        for (auto _ : state) {
            scoreloom::record::clear_class(app.record);
            app.record.loaded_slot = 1;
            scoreloom::ui::load_class(app);
            benchmark::DoNotOptimize(app.record.assignment_count);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    } catch (...) {
        state.SkipWithError("the load failed");
    }
    if (app.record.student_count != state.range(0) ||
        app.record.assignment_count != state.range(1)) {
        state.SkipWithError("the class read back is not the one saved");
    }
    state.SetComplexityN(state.range(0) * state.range(1));
}
BENCHMARK(LoadClass)->Apply(sweep_sizes);

}  // namespace

BENCHMARK_MAIN();
