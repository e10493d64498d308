// Benchmarks of the backup of 17 full classes (50 students, 40 assignments each) to drive A,
// through the program's own backup screen and file code, beside a floor: the same files copied by
// hand with one read, one write and one rename each. With "Flushed" every flush the program asks
// for reaches the device (the floor then flushes each copy once and the folder once); without it
// nothing is flushed, and the program's own work shows. The counters tell how many times a backup
// looks at a file or folder of the drive (stat, lstat, fstat) and flushes one (fsync).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "maintenance/backup.hpp"
#include "platform/console.hpp"
#include "platform/disk.hpp"
#include "platform/drives.hpp"
#include "platform/file_calls.hpp"
#include "platform/keys.hpp"
#include "platform/printer.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "ui/app.hpp"

namespace {

namespace fs = std::filesystem;
using scoreloom::record::ClassRecord;

constexpr int kClasses = 17;

// A full class: 50 students, 40 assignments, every grade set.
ClassRecord full_class(int slot) {
    ClassRecord r;
    r.loaded_slot = slot;
    r.subject = "SUBJECT " + std::to_string(slot);
    r.student_count = 50;
    r.assignment_count = 40;
    for (int j = 1; j <= 50; ++j)
        r.roster[j - 1] = "STUDENT " + std::to_string(j);
    for (int i = 1; i <= 40; ++i) {
        r.assignment(i) = {"09/08/88", "ASSIGNMENT " + std::to_string(i), 1 + i % 50};
        for (int j = 1; j <= 50; ++j)
            r.grade(i, j) = (i * 37 + j * 11 + slot) % 1000;
    }
    return r;
}

// A terminal that answers the backup's questions, over and over: source C, destination A, Enter,
// and a key for the pause after "BACKUP IS COMPLETE".
class BackupTerminal final : public scoreloom::platform::Terminal {
  public:
    void present(const scoreloom::platform::Screen&) override {}
    scoreloom::platform::Key wait_key() override {
        if (keys_.empty()) keys_ = {"c", "a", "<ret>", " "};
        const auto key = scoreloom::platform::parse_keys(keys_.front()).front();
        keys_.pop_front();
        return key;
    }
    std::optional<scoreloom::platform::Key> poll_key() override { return std::nullopt; }
    void beep() override {}
    bool break_pending() override { return false; }
    bool monochrome() const override { return false; }

  private:
    std::deque<std::string> keys_;
};

// The system's calls, counting the looks and the flushes.
class CountingCalls final : public scoreloom::platform::FileCalls {
  public:
    long looks = 0;
    long flushes = 0;

    int open(const std::string& path, int flags, mode_t mode) override {
        return sys_.open(path, flags, mode);
    }
    ssize_t read(int fd, char* buffer, std::size_t size) override {
        return sys_.read(fd, buffer, size);
    }
    ssize_t write(int fd, const char* bytes, std::size_t size) override {
        return sys_.write(fd, bytes, size);
    }
    int fsync(int fd) override {
        ++flushes;
        return sys_.fsync(fd);
    }
    int close(int fd) override { return sys_.close(fd); }
    int fchmod(int fd, mode_t mode) override { return sys_.fchmod(fd, mode); }
    int fstat(int fd, struct stat& st) override {
        ++looks;
        return sys_.fstat(fd, st);
    }
    int stat(const std::string& path, struct stat& st) override {
        ++looks;
        return sys_.stat(path, st);
    }
    int lstat(const std::string& path, struct stat& st) override {
        ++looks;
        return sys_.lstat(path, st);
    }
    int rename(const std::string& from, const std::string& to) override {
        return sys_.rename(from, to);
    }
    int link(const std::string& from, const std::string& to) override {
        return sys_.link(from, to);
    }
    int unlink(const std::string& path) override { return sys_.unlink(path); }
    int list(const std::string& folder, std::vector<std::string>& names) override {
        return sys_.list(folder, names);
    }

  private:
    scoreloom::platform::FileCalls& sys_ = scoreloom::platform::system_file_calls();
};

fs::path fresh_folder(const char* what) {
    const fs::path dir = fs::temp_directory_path() / (std::string("scoreloom-bench-") + what + "-" +
                                                      std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    return dir;
}

// The working folder with 17 full class files, and the folder drive A stands for.
class BackupFixture {
  public:
    explicit BackupFixture(bool flushed) : work_(fresh_folder("work")), drive_(fresh_folder("a")) {
        for (int s = 1; s <= kClasses; ++s) {
            std::ofstream(work_ / scoreloom::record::class_file_name(s), std::ios::binary)
                << scoreloom::record::format_class(full_class(s));
        }
        disk_ = scoreloom::platform::make_posix_disk(work_.string(), flushed);
        drive_disk_ = scoreloom::platform::make_drive_disk(drive_.string(), work_.string(), flushed,
                                                           drive_calls_);
        printer_ = scoreloom::platform::make_file_printer((work_ / "PRINTER.TXT").string());
        console_ = std::make_unique<scoreloom::platform::Console>(terminal_);
        app_ = std::make_unique<scoreloom::ui::App>(*console_, *disk_, *printer_, settings_);
        for (int s = 1; s <= kClasses; ++s)
            app_->directory.add("SUBJECT " + std::to_string(s));
        app_->drives.working_folder = work_.string();
        app_->drives.disks[0] = drive_disk_.get();
        app_->drives.folders[0] = drive_.string();
    }
    ~BackupFixture() {
        app_.reset();
        drive_disk_.reset();
        disk_.reset();
        std::error_code ec;
        fs::remove_all(work_, ec);
        fs::remove_all(drive_, ec);
    }
    BackupFixture(const BackupFixture&) = delete;
    BackupFixture& operator=(const BackupFixture&) = delete;

    scoreloom::ui::App& app() { return *app_; }
    const CountingCalls& drive_calls() const { return drive_calls_; }
    const fs::path& work() const { return work_; }
    const fs::path& drive() const { return drive_; }

    // True when drive A holds every class file byte for byte.
    bool backed_up() const {
        for (int s = 1; s <= kClasses; ++s) {
            const std::string name = scoreloom::record::class_file_name(s);
            if (bytes(work_ / name) != bytes(drive_ / name)) return false;
        }
        return true;
    }

  private:
    static std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path work_;
    fs::path drive_;
    BackupTerminal terminal_;
    CountingCalls drive_calls_;
    scoreloom::platform::Settings settings_;
    std::unique_ptr<scoreloom::platform::Disk> disk_;
    std::unique_ptr<scoreloom::platform::Disk> drive_disk_;
    std::unique_ptr<scoreloom::platform::Printer> printer_;
    std::unique_ptr<scoreloom::platform::Console> console_;
    std::unique_ptr<scoreloom::ui::App> app_;
};

// File maintenance item 1, from the drive questions to the pause after "BACKUP IS COMPLETE".
void BackUp17FullClasses(benchmark::State& state) {
    const bool flushed = state.range(0) != 0;
    BackupFixture f(flushed);
    try {
        for (auto _ : state) {
            f.app().maintenance_task = scoreloom::ui::MaintenanceTask::kBackup;
            benchmark::DoNotOptimize(scoreloom::maintenance::backup(f.app()));
        }
    } catch (...) {
        state.SkipWithError("the backup failed");
    }
    if (!f.backed_up()) state.SkipWithError("drive A does not hold the classes");
    const auto per_backup = benchmark::Counter::kAvgIterations;
    state.counters["looks"] =
        benchmark::Counter(static_cast<double>(f.drive_calls().looks), per_backup);
    state.counters["flushes"] =
        benchmark::Counter(static_cast<double>(f.drive_calls().flushes), per_backup);
}
BENCHMARK(BackUp17FullClasses)->ArgName("Flushed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: each class file read whole, written to a new file on the drive and renamed over its
// copy; flushed, each copy once and the folder once.
void Floor_CopyByHand(benchmark::State& state) {
    const bool flushed = state.range(0) != 0;
    BackupFixture f(flushed);
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        for (int s = 1; s <= kClasses; ++s) {
            const std::string name = scoreloom::record::class_file_name(s);
            const int in = ::open((f.work() / name).c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            ::close(in);
            const std::string temp = (f.drive() / ("~" + name)).string();
            const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (n < 0 || out < 0 || ::write(out, buffer.data(), static_cast<std::size_t>(n)) != n ||
                (flushed && ::fsync(out) != 0)) {
                state.SkipWithError("the copy failed");
            }
            ::close(out);
            ::rename(temp.c_str(), (f.drive() / name).c_str());
        }
        if (flushed) {
            const int dir = ::open(f.drive().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(dir);
            ::close(dir);
        }
    }
    if (!f.backed_up()) state.SkipWithError("drive A does not hold the classes");
}
BENCHMARK(Floor_CopyByHand)->ArgName("Flushed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
