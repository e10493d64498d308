// Start-up to the title screen, the program side by side with its floor: a bare ncursesw program
// that draws a like 25 x 80 screen (startup_floor.cpp). Both are started the same way, on a
// pseudo-terminal of 80 x 25 with TERM=xterm-256color in a UTF-8 locale, in a folder of 17 full
// classes (50 students, 40 assignments each); each run is timed from just before the fork to the
// moment the terminal has received the whole screen (the prompt, then the cursor shown), and its
// peak memory is the process's high-water mark of resident memory (VmHWM) at that moment. The
// process is then ended and waited for, outside the timing.
//
// StartupToTitle/floor and StartupToTitle/scoreloom time each on its own; StartupPair runs the
// two in alternating pairs and reports the ratio of their times and both peaks (in KiB, the mean
// of the runs: a run's peak varies by a page cache's worth with where the system places the
// program in memory). Read the ratio from StartupPair: the two alone run at different moments,
// and a machine busy with other work weighs on them unequally.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "record/class_file.hpp"
#include "record/class_numbering.hpp"
#include "record/class_record.hpp"

#ifndef SCORELOOM_EXE
#error "SCORELOOM_EXE must name the scoreloom executable"
#endif
#ifndef STARTUP_FLOOR_EXE
#error "STARTUP_FLOOR_EXE must name the floor program"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What both programs send last when their screen is drawn: the prompt, and later the cursor
// shown (cnorm of xterm-256color) once the update is out.
constexpr std::string_view kPrompt = "PRESS ANY KEY FOR MENU";
constexpr std::string_view kCursorShown = "\x1b[?25h";

scoreloom::record::ClassRecord full_class(int slot) {
    scoreloom::record::ClassRecord r;
    r.loaded_slot = slot;
    r.subject = "SUBJECT " + std::to_string(slot);
    r.student_count = 50;
    r.assignment_count = 40;
    for (int j = 1; j <= 50; ++j)
        r.roster[j - 1] = "STUDENT NUMBER " + std::to_string(j);
    for (int i = 1; i <= 40; ++i) {
        r.assignment(i) = {"09/08/88", "ASSIGNMENT NUMBER " + std::to_string(i), 1 + i % 50};
        for (int j = 1; j <= 50; ++j)
            r.grade(i, j) = (i * 37 + j * 11) % 1000;
    }
    return r;
}

// A folder of 17 full classes and the print options, removed at the end.
class ClassFolder {
  public:
    ClassFolder() {
        dir_ = fs::temp_directory_path() /
               ("scoreloom-startup-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        for (int slot = 1; slot <= 17; ++slot) {
            std::ofstream(dir_ / scoreloom::record::class_file_name(slot), std::ios::binary)
                << scoreloom::record::format_class(full_class(slot));
        }
        std::ofstream(dir_ / "PRINTOPT.PRF", std::ios::binary) << " 0 \r\n";
    }
    ~ClassFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ClassFolder(const ClassFolder&) = delete;
    ClassFolder& operator=(const ClassFolder&) = delete;
    const fs::path& path() const { return dir_; }

  private:
    fs::path dir_;
};

const ClassFolder& class_folder() {
    static const ClassFolder folder;
    return folder;
}

struct Start {
    double seconds = 0;
    long peak_kib = 0;
    bool drawn = false;
};

// The high-water mark of the resident memory of a process, in KiB.
long peak_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Runs the program on a new pseudo-terminal until its screen is drawn, then ends it.
Start start_on_pty(const char* exe) {
    Start start;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return start;
    const std::string slave = ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const std::string folder = class_folder().path().string();
    // Everything the child needs is ready before the clock starts.
    char* const argv[] = {const_cast<char*>(exe), nullptr};
    char term[] = "TERM=xterm-256color", lang[] = "LANG=C.UTF-8";
    char* const envp[] = {term, lang, nullptr};

    const Clock::time_point began = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int fd = open(slave.c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0 || ioctl(fd, TIOCSWINSZ, &size) != 0) _exit(126);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        if (fd > 2) close(fd);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(exe, argv, envp);
        _exit(127);
    }
    if (pid < 0) {
        close(master);
        return start;
    }
    std::string seen;
    char buffer[65536];
    std::size_t prompt_at = std::string::npos;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10'000) <= 0) break;  // never drawn: the run fails
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (prompt_at == std::string::npos) prompt_at = seen.find(kPrompt);
        if (prompt_at != std::string::npos &&
            seen.find(kCursorShown, prompt_at) != std::string::npos) {
            start.drawn = true;
            break;
        }
    }
    start.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    start.peak_kib = peak_kib(pid);

    kill(pid, SIGTERM);
    // What it writes as it ends is read, so that it never waits on a full terminal.
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10'000) <= 0) break;
        if (read(master, buffer, sizeof buffer) <= 0) break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return start;
}

bool run_one(benchmark::State& state, const char* exe, double& seconds, long& peak) {
    const Start s = start_on_pty(exe);
    if (!s.drawn) {
        state.SkipWithError((std::string(exe) + " did not draw its screen").c_str());
        return false;
    }
    seconds = s.seconds;
    peak = s.peak_kib;
    return true;
}

void StartupToTitle(benchmark::State& state, const char* exe) {
    double peak_sum = 0;
    for (auto _ : state) {
        double seconds = 0;
        long peak = 0;
        if (!run_one(state, exe, seconds, peak)) break;
        state.SetIterationTime(seconds);
        peak_sum += static_cast<double>(peak);
    }
    state.counters["peak_KiB"] = benchmark::Counter(peak_sum, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(StartupToTitle, floor, STARTUP_FLOOR_EXE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartupToTitle, scoreloom, SCORELOOM_EXE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The two in alternating pairs, so that a machine that slows down or speeds up meanwhile weighs
// on both alike; the time of an iteration is that of the pair.
void StartupPair(benchmark::State& state) {
    double floor_total = 0, program_total = 0, floor_peaks = 0, program_peaks = 0;
    long runs = 0;
    for (auto _ : state) {
        double floor_s = 0, program_s = 0;
        long fp = 0, pp = 0;
        const bool floor_first = runs % 2 == 0;
        if (floor_first && !run_one(state, STARTUP_FLOOR_EXE, floor_s, fp)) break;
        if (!run_one(state, SCORELOOM_EXE, program_s, pp)) break;
        if (!floor_first && !run_one(state, STARTUP_FLOOR_EXE, floor_s, fp)) break;
        state.SetIterationTime(floor_s + program_s);
        floor_total += floor_s;
        program_total += program_s;
        floor_peaks += static_cast<double>(fp);
        program_peaks += static_cast<double>(pp);
        ++runs;
    }
    if (runs == 0 || floor_total <= 0) return;
    state.counters["time_ratio"] = program_total / floor_total;
    state.counters["floor_peak_KiB"] = floor_peaks / static_cast<double>(runs);
    state.counters["program_peak_KiB"] = program_peaks / static_cast<double>(runs);
}
BENCHMARK(StartupPair)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
