// The soak: many thousands of random keys through every screen, the program restarted whenever
// it ends, and every file still readable afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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
// behind them are reached, and now and then a whole routine typed from the main menu (a backup
// from A to B, the next marking period, a class loaded and a one-student report printed), which
// random keys alone reach too seldom.
class KeySource {
  public:
    explicit KeySource(std::uint64_t seed) : random_(seed) {}

    Key next() {
        if (!routine_.empty()) {
            const Key k = routine_.front();
            routine_.pop_front();
            return k;
        }
        const int pick = roll(1000);
        if (pick < 10) {
            static constexpr const char* kRoutines[] = {
                "81AB<ret>",   "81ba<ret>",          "82PAB<ret>",         "82pBA<ret>",
                "83P",         "121<ret>M62E1<ret>", "121<ret>M42E1<ret>", "121<ret>M42C1<ret>",
                "121<ret>M64", "121<ret>M65",
            };
            const auto keys = platform::parse_keys(kRoutines[roll(std::size(kRoutines))]);
            routine_.assign(keys.begin() + 1, keys.end());
            return keys.front();
        }
        if (pick < 300) return Key::character(static_cast<std::uint8_t>('1' + roll(9)));
        if (pick < 500) {
            static constexpr char kLetters[] = "RSMPENCDAYXBrsmpencdayxb";
            return Key::character(static_cast<std::uint8_t>(kLetters[roll(sizeof kLetters - 1)]));
        }
        if (pick < 600) return Key::character(platform::kEnter);
        if (pick < 720) return Key::character(static_cast<std::uint8_t>(32 + roll(95)));
        // The code page's letters and signs, and combining accents, as a terminal gives them.
        if (pick < 745) return Key::character(static_cast<std::uint8_t>(128 + roll(128)));
        if (pick < 750) return Key::combining(static_cast<char32_t>(0x300 + roll(0x70)));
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
    std::deque<Key> routine_;
};

bool is_temporary(const std::string& name) {
    return name.front() == '~' && (name.ends_with(".NEW") || name.ends_with(".SET"));
}

// The names in a folder, sorted (none for a folder that is not there).
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every class file in the folder reads as a class; returns the records read, in name order.
std::vector<record::ClassRecord> expect_class_files_read(const std::filesystem::path& folder,
                                                         std::vector<std::string>* names = {}) {
    auto disk = platform::make_posix_disk(folder.string(), false);
    std::vector<record::ClassRecord> records;
    for (const std::string& name : names_in(folder)) {
        if (!platform::matches_class_pattern(name)) continue;
        if (names) names->push_back(name);
        SCOPED_TRACE(name);
        disk->open_read(name);
        record::DiskLines lines(*disk);
        record::ClassRecord record;
        EXPECT_NO_THROW(record::read_class(lines, record, [] {}));
        disk->close();
        records.push_back(record);
    }
    return records;
}

void expect_no_temporary_files(const std::vector<std::string>& names, const char* when) {
    for (const std::string& name : names)
        EXPECT_FALSE(is_temporary(name)) << name << " is left " << when;
}

// What must hold on disk after every run: every class file reads as a class, and the print
// options file holds its 5 bytes. On a disk that works, the class files are CLASS01.DAT up to the
// class count with no gap; on a failing one an interrupted renumbering may leave a gap, which the
// next start-up closes. After a quit with 9 no temporary file of a save is left.
void expect_files_hold(const Harness& h, const RunResult& run, bool faults) {
    if (run.ended && run.outcome.kind == app::Outcome::Kind::kQuit)
        expect_no_temporary_files(h.file_names(), "after a quit");
    std::vector<std::string> class_files;
    expect_class_files_read(h.dir(), &class_files);
    if (!faults) {
        std::vector<std::string> expected;
        for (int slot = 1; slot <= run.class_count; ++slot)
            expected.push_back(record::class_file_name(slot));
        EXPECT_EQ(class_files, expected);
    }
    ASSERT_TRUE(h.exists("PRINTOPT.PRF"));
    const std::string options = h.file("PRINTOPT.PRF");
    EXPECT_TRUE(options == " 0 \r\n" || options == " 1 \r\n") << options;
}

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Watches the screens as the program waits, and checks the folders whenever an operation has
// just completed: a save, a backup, the set-up of the next marking period, the erasing of all
// classes. On a working disk the main menu, the end of every operation, is checked too.
class CompletionWatch {
  public:
    CompletionWatch(Harness& h, bool faults) : h_(h), faults_(faults) {}

    void operator()(const std::string& where, const platform::Screen& screen) {
        if (::testing::Test::HasFailure()) return;  // the first fault found is the one told
        if (where == "backup" && screen.text_at(15, 15, 6) == "PRESS ")
            destination_ = screen.text_at(10, 47, 1).front();
        const std::string row12 = screen.row_text(12);
        if (where == "save data" && screen.text_at(18, 27, 25) == "DATA IS NOW SAVED TO DISK") {
            ++completed_["save"];
            expect_done("after a save");
        } else if (where == "backup" && row12.find("BACKUP IS COMPLETE") != std::string::npos) {
            ++completed_["backup"];
            expect_done("after a backup");
            expect_backed_up();
        } else if (where == "marking period set-up" &&
                   row12.find("CLASSES ARE NOW READY FOR NEW MARKING PERIOD") !=
                       std::string::npos) {
            ++completed_["next marking period"];
            expect_backed_up_before_set_up();
            for (const auto& record : expect_done("after the next marking period's set-up"))
                EXPECT_EQ(record.assignment_count, 0) << record.subject;
        } else if (where == "erase all classes" &&
                   row12.find("ALL CLASSES HAVE BEEN ERASED") != std::string::npos) {
            ++completed_["erase all classes"];
            for (const std::string& name : expect_folder_done("after erasing all classes"))
                EXPECT_FALSE(platform::matches_class_pattern(name)) << name;
        } else if (where == "main menu" && !faults_) {
            expect_done("at the main menu");
            for (char letter : {'A', 'B'}) {
                for (const std::string& name : names_in(h_.drive_dir(letter))) {
                    EXPECT_FALSE(is_temporary(name) || name == "TESTFILE")
                        << name << " is left on drive " << letter;
                }
            }
        }
    }

    // How many of each operation ran to their end.
    const std::map<std::string, int>& completed() const { return completed_; }

  private:
    std::vector<std::string> expect_folder_done(const char* when) {
        const std::vector<std::string> names = h_.file_names();
        expect_no_temporary_files(names, when);
        return names;
    }

    std::vector<record::ClassRecord> expect_done(const char* when) {
        expect_folder_done(when);
        return expect_class_files_read(h_.dir());
    }

    // Every class file has its copy on the destination, byte for byte, the probe is gone, and
    // the destination holds no other class file.
    void expect_backed_up() {
        ASSERT_NE(platform::drive_index(destination_), -1);
        const auto& drive = h_.drive_dir(destination_);
        for (const std::string& name : h_.file_names()) {
            if (!platform::matches_class_pattern(name)) continue;
            EXPECT_EQ(bytes_of(drive / name), h_.file(name)) << name << " on " << destination_;
        }
        const auto on_drive = names_in(drive);
        EXPECT_EQ(std::count(on_drive.begin(), on_drive.end(), "TESTFILE"), 0);
        // The backup is exactly the classes on file: no class of an older backup is left.
        for (const std::string& name : on_drive) {
            if (!platform::matches_class_pattern(name)) continue;
            EXPECT_TRUE(h_.exists(name)) << name << " is left on " << destination_;
        }
    }

    // The set-up comes only after a backup of every class as it was: the destination then holds
    // a copy of every class file (the classes themselves have lost their grades by now).
    void expect_backed_up_before_set_up() {
        ASSERT_NE(platform::drive_index(destination_), -1);
        for (const std::string& name : h_.file_names()) {
            if (!platform::matches_class_pattern(name)) continue;
            EXPECT_TRUE(std::filesystem::exists(h_.drive_dir(destination_) / name)) << name;
        }
    }

    Harness& h_;
    bool faults_;
    char destination_ = 0;
    std::map<std::string, int> completed_;
};

// Three classes: one with grades, one without students, one without assignments, and a gap in
// the numbering for the start-up to close.
void put_classes(Harness& h) {
    h.put_file("CLASS01.DAT", lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 2 ", " 0 ",
                                     "Y", "09/08/88", "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1",
                                     " 20 ", " 85 ", " 92 ", "-1 ", " 78 "}));
    h.put_file("CLASS02.DAT", lines({"BIOLOGY", " 0 ", " 0 "}));
    h.put_file("CLASS04.DAT", lines({"CHEMISTRY", " 1 ", "CURIE, MARIE", " 0 "}));
}

// Starts the program again and again on the same folder until the keys are used up; returns the
// places where it waited. Fails the test on files that break what must hold, and on a fatal error
// unless the disk fails on purpose (a failing drive while the class files are listed at start-up
// ends the program by design). Before each run, between_runs is told the run's number.
std::set<std::string> soak(Harness& h, std::uint64_t seed, long total_keys, bool faults,
                           const std::function<void(int)>& between_runs = {}) {
    put_classes(h);
    h.put_file("PRINTOPT.PRF", " 0 \r\n");

    KeySource keys(seed);
    constexpr std::size_t kChunk = 3'000;
    long taken = 0;
    std::set<std::string> visited;
    std::vector<Key> script;
    for (int run = 1; taken < total_keys; ++run) {
        if (between_runs) between_runs(run);
        // Once every class is erased, the teacher brings classes back, so that the keys keep
        // reaching the screens of a class.
        const auto names = h.file_names();
        if (std::none_of(names.begin(), names.end(), platform::matches_class_pattern))
            put_classes(h);
        while (script.size() < kChunk)
            script.push_back(keys.next());
        const std::size_t offered = script.size();
        RunResult r = h.run(script);
        visited.insert(h.visited().begin(), h.visited().end());
        const bool fatal = r.ended && r.outcome.kind == app::Outcome::Kind::kFatal;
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
    "main menu",
    "class selection",
    "class list",
    "new class",
    "adding students",
    "save data",
    "assignment entry",
    "grade entry",
    "examine menu",
    "summary averages",
    "roster",
    "student revision",
    "grade sheet",
    "assignment list",
    "subject list",
    "report menu",
    "print options",
    "grade report",
    "student grade report",
    "summary report",
    "roster report",
    "file maintenance",
    "backup",
    "next marking period",
    "marking period set-up",
    "erase all classes",
};

TEST(Soak, RandomKeysThroughEveryScreen) {
    Harness h;
    h.use_drive('A');
    h.use_drive('B');
    CompletionWatch watch(h, false);
    h.on_wait(std::ref(watch));
    const auto visited = soak(h, 20261222, 60'000, false);
    for (const auto& screen : kEveryScreen)
        EXPECT_TRUE(visited.count(screen)) << screen;
    for (const char* operation : {"save", "backup", "next marking period", "erase all classes"})
        EXPECT_TRUE(watch.completed().count(operation)) << operation << " never completed";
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
    // The disk in drive A fills up, is write-protected or cannot be read now and then; drive B's
    // disk is taken out for a while and put back.
    testing::FaultyDisk& drive_a = h.use_drive('A');
    for (int nth : {2, 7, 19, 41}) {
        drive_a.fail(platform::DiskOp::kCreate, nth, platform::code::kPermissionDenied);
        drive_a.fail(platform::DiskOp::kWrite, nth + 1, platform::code::kDiskFull);
        drive_a.fail(platform::DiskOp::kOpenRead, nth * 2, platform::code::kDriveNotReady);
        drive_a.fail(platform::DiskOp::kReadFile, nth * 3, platform::code::kDriveNotReady);
    }
    h.use_drive('B');
    const std::filesystem::path drive_b = h.drive_dir('B');
    const std::filesystem::path drive_b_out = drive_b.string() + "-out";
    CompletionWatch watch(h, true);
    h.on_wait(std::ref(watch));
    const auto visited = soak(h, 7, 60'000, true, [&](int run) {
        if (run % 6 == 3) std::filesystem::rename(drive_b, drive_b_out);
        if (run % 6 == 5) std::filesystem::rename(drive_b_out, drive_b);
    });
    EXPECT_TRUE(visited.count("recovery"));
    EXPECT_TRUE(watch.completed().count("backup"));
}

}  // namespace
}  // namespace scoreloom::testing
