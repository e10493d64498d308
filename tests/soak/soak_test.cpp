// The soak: many thousands of random keys through every screen, the program restarted whenever
// it ends, and every file still readable afterwards.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/keys.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "support/harness.hpp"

namespace scoreloom::testing {
namespace {

using platform::Key;

// Keys as a teacher's hands might produce them, menus and bars weighted up so that the screens
// behind them are reached.
class KeySource {
  public:
    explicit KeySource(std::uint64_t seed) : random_(seed) {}

    Key next() {
        const int pick = roll(1000);
        if (pick < 300) return Key::character(static_cast<std::uint8_t>('1' + roll(9)));
        if (pick < 500) {
            static constexpr char kLetters[] = "RSMPENCDAYXrsmpencdayx";
            return Key::character(static_cast<std::uint8_t>(kLetters[roll(sizeof kLetters - 1)]));
        }
        if (pick < 600) return Key::character(platform::kEnter);
        if (pick < 750) return Key::character(static_cast<std::uint8_t>(32 + roll(95)));
        if (pick < 800) return Key::character(platform::kBackspace);
        if (pick < 880) return Key::character(static_cast<std::uint8_t>(roll(32)));
        if (pick < 999) {
            static constexpr std::uint8_t kScans[] = {72, 80, 75, 77, 71, 79, 73, 81, 82, 83,  59,
                                                      60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
            return Key::extended(kScans[roll(sizeof kScans)]);
        }
        return Key::brk();
    }

  private:
    int roll(std::size_t n) {
        return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random_));
    }
    std::mt19937_64 random_;
};

// What must hold on disk after every run: every class file reads as a class, and the print
// options file holds its 5 bytes. On a disk that works, the class files are CLASS01.DAT up to the
// class count with no gap; on a failing one an interrupted renumbering may leave a gap, which the
// next start-up closes. After a quit with 9 no temporary file of a save is left.
void expect_files_hold(const Harness& h, const RunResult& run, bool faults) {
    auto disk = platform::make_posix_disk(h.dir().string(), false);
    std::vector<std::string> class_files;
    for (const std::string& name : h.file_names()) {
        if (run.ended && run.outcome.kind == shell::Outcome::Kind::kQuit) {
            EXPECT_FALSE(name.front() == '~' && name.ends_with(".NEW"))
                << name << " is left after a quit";
        }
        if (!platform::matches_class_pattern(name)) continue;
        class_files.push_back(name);
        SCOPED_TRACE(name);
        disk->open_read(name);
        classes::DiskLines lines(*disk);
        classes::ClassRecord record;
        EXPECT_NO_THROW(classes::read_class(lines, record, [] {}));
        disk->close();
    }
    if (!faults) {
        std::vector<std::string> expected;
        for (int slot = 1; slot <= run.class_count; ++slot)
            expected.push_back(classes::class_file_name(slot));
        EXPECT_EQ(class_files, expected);
    }
    ASSERT_TRUE(h.exists("PRINTOPT.PRF"));
    const std::string options = h.file("PRINTOPT.PRF");
    EXPECT_TRUE(options == " 0 \r\n" || options == " 1 \r\n") << options;
}

// Starts the program again and again on the same folder until the keys are used up; returns the
// places where it waited. Fails the test on files that break what must hold, and on a fatal error
// unless the disk fails on purpose (a failing drive while the class files are listed at start-up
// ends the program by design).
std::set<std::string> soak(Harness& h, std::uint64_t seed, long total_keys, bool faults) {
    h.put_file("CLASS01.DAT", lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 2 ", " 0 ",
                                     "Y", "09/08/88", "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1",
                                     " 20 ", " 85 ", " 92 ", "-1 ", " 78 "}));
    h.put_file("CLASS02.DAT", lines({"BIOLOGY", " 0 ", " 0 "}));
    h.put_file("CLASS04.DAT", lines({"CHEMISTRY", " 1 ", "CURIE, MARIE", " 0 "}));
    h.put_file("PRINTOPT.PRF", " 0 \r\n");

    KeySource keys(seed);
    constexpr std::size_t kChunk = 3'000;
    long taken = 0;
    std::set<std::string> visited;
    std::vector<Key> script;
    while (taken < total_keys) {
        while (script.size() < kChunk)
            script.push_back(keys.next());
        const std::size_t offered = script.size();
        RunResult r = h.run(script);
        visited.insert(h.visited().begin(), h.visited().end());
        const bool fatal = r.ended && r.outcome.kind == shell::Outcome::Kind::kFatal;
        EXPECT_TRUE(faults || !fatal) << r.outcome.report << " after " << taken << " keys";
        if (fatal) visited.insert("fatal error report");
        // A run that ran out of keys was cut off in the middle, like a machine switched off.
        script = r.ended ? r.keys_left : std::vector<Key>{};
        taken += static_cast<long>(offered - script.size());
        expect_files_hold(h, r, faults);
        if (::testing::Test::HasFailure()) break;
    }
    return visited;
}

const std::set<std::string> kEveryScreen = {
    "main menu",   "class selection",  "class list",     "new class",       "adding students",
    "save data",   "assignment entry", "grade entry",    "examine menu",    "summary averages",
    "roster",      "student revision", "grade sheet",    "assignment list", "subject list",
    "report menu", "grade report",     "summary report", "roster report",
};

TEST(Soak, RandomKeysThroughEveryScreen) {
    Harness h;
    const auto visited = soak(h, 20261222, 60'000, false);
    for (const auto& screen : kEveryScreen)
        EXPECT_TRUE(visited.count(screen)) << screen;
}

TEST(Soak, RandomKeysOnAFailingDisk) {
    Harness h;
    // Writes, creations, renames and reads fail now and then, as a worn disk would.
    for (int nth : {3, 11, 29, 57, 101, 160, 233}) {
        h.faults().fail(platform::DiskOp::kWrite, nth,
                        nth % 2 ? platform::code::kDiskFull : platform::code::kDriveNotReady);
        h.faults().fail(platform::DiskOp::kCreate, nth + 1, platform::code::kPermissionDenied);
        h.faults().fail(platform::DiskOp::kRename, nth / 3 + 1, platform::code::kDriveNotReady);
        h.faults().fail(platform::DiskOp::kReadLine, nth * 7, platform::code::kDriveNotReady);
        h.faults().fail(platform::DiskOp::kOpenRead, nth * 2 + 5, platform::code::kFileNotFound);
    }
    // And the printer stops now and then.
    for (int nth : {5, 40, 90, 200})
        h.printer_faults().fail_print(nth, nth % 2 ? 27 : 68);
    h.printer_faults().fail_end(2, 25);
    const auto visited = soak(h, 7, 60'000, true);
    EXPECT_TRUE(visited.count("recovery"));
}

}  // namespace
}  // namespace scoreloom::testing
