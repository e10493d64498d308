// Benchmarks of the work done each time a screen or report shows a full class: the averages of
// 50 students over 40 assignments, and writing and reading a full class file.
#include <benchmark/benchmark.h>

#include <deque>

#include "platform/disk.hpp"
#include "record/averages.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"

namespace {

using scoreloom::classes::ClassRecord;

ClassRecord full_class() {
    ClassRecord r;
    r.subject = "ALGEBRA I";
    r.student_count = 50;
    r.assignment_count = 40;
    for (int j = 1; j <= 50; ++j)
        r.roster[j - 1] = "STUDENT " + std::to_string(j);
    for (int i = 1; i <= 40; ++i) {
        r.assignment(i) = {"09/08/88", "ASSIGNMENT " + std::to_string(i), 1 + i % 50};
        for (int j = 1; j <= 50; ++j)
            r.grade(i, j) = (i * 37 + j * 11) % 1000 - (i == j ? 1000 : 0);
    }
    return r;
}

class MemoryLines final : public scoreloom::classes::LineSource {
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
                scoreloom::grading::average_text(scoreloom::grading::student_average(r, j)));
        }
    }
}
BENCHMARK(AveragesOfAFullClass);

void WriteAFullClass(benchmark::State& state) {
    const ClassRecord r = full_class();
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreloom::classes::format_class(r));
}
BENCHMARK(WriteAFullClass);

void ReadAFullClass(benchmark::State& state) {
    const std::string text = scoreloom::classes::format_class(full_class());
    for (auto _ : state) {
        MemoryLines lines(text);
        ClassRecord r;
        scoreloom::classes::read_class(lines, r, [] {});
        benchmark::DoNotOptimize(r.assignment_count);
    }
}
BENCHMARK(ReadAFullClass);

}  // namespace

BENCHMARK_MAIN();
