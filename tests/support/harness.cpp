// The scripted terminal and the harness around a run of the program.
#include "support/harness.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/console.hpp"
#include "platform/drives.hpp"
#include "platform/keys.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"

namespace scoreloom::testing {

// Runs the program against a scripted keyboard, temporary folders and fault-injecting disks and
// printers, and gathers what it left behind. Harness::run parses the key notation into batches and
// hands them to a fresh terminal, from which the program pulls keys through wait_key. When none
// remain, ScriptEnded unwinds the program back to run, which gives up unfinished work and records
// where the program waited. Folders, disks, printers and settings outlive a run, so successive
// runs behave like restarts over the same files, whereas terminal, console and app are made anew.
void ScriptTerminal::add_keys(const std::vector<platform::Key>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void ScriptTerminal::add_later_keys(const std::vector<platform::Key>& keys) {
    later_.push_back(keys);
}

void ScriptTerminal::present(const platform::Screen& screen) {
    screen_ = screen;
}

// The observer gets the screen last presented, so the program has to present before it notes a
// wait for place and screen to match.
void ScriptTerminal::note_wait(const char* where, bool in_field) {
    where_ = where;
    in_field_ = in_field;
    visited_.insert(where_);
    if (observer_) observer_(where_, screen_);
}

platform::Key ScriptTerminal::wait_key() {
    // Loops because a batch may be empty, as between two adjacent wait marks; such batches are
    // passed over until a key turns up or none is left.
    while (keys_.empty() && !later_.empty()) {
        keys_.insert(keys_.end(), later_.front().begin(), later_.front().end());
        later_.pop_front();
    }
    if (keys_.empty()) throw ScriptEnded{};
    platform::Key k = keys_.front();
    keys_.pop_front();
    if (k.is_break) {
        // A break throws away the rest of the script, later batches included, so those keys do not
        // show up in keys_left. The flag is not reset; only a new terminal starts without it.
        break_ = true;
        keys_.clear();
        later_.clear();
    }
    return k;
}

std::optional<platform::Key> ScriptTerminal::poll_key() {
    if (keys_.empty()) return std::nullopt;
    // With a key queued, wait_key neither pulls in a later batch nor throws, so a poll cannot end
    // the script.
    return wait_key();
}

std::filesystem::path make_temp_dir() {
    // Seeded once per process. create_directories accepts a folder that already exists, so a fresh
    // folder depends on this number being new.
    static std::mt19937_64 seed{std::random_device{}()};
    auto dir =
        std::filesystem::temp_directory_path() / ("scoreloom-test-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
    return dir;
}

namespace {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file throws instead of reading as empty, so a test can tell the two apart.
    if (!in) throw std::runtime_error("no file " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

Rig::Rig() : dir_(make_temp_dir()) {
    // Durable, as the program's own disk is; the calls record the flushes without waiting.
    calls_ = std::make_unique<testing::FaultyCalls>();
    // Built from the bottom up, since each layer works through the one before: file calls, disk,
    // faults, then the app.
    disk_ = platform::make_posix_disk(dir_.string(), true, *calls_);
    faulty_ = std::make_unique<testing::FaultyDisk>(*disk_);
    console_ = std::make_unique<platform::Console>(terminal_);
    app_ = std::make_unique<ui::App>(*console_, *faulty_, printer_, settings_);
    ui::use(*app_, ui::Role::kNormal);
}

Rig::~Rig() {
    // Ends the app before its folder is deleted; left to member destruction, it would go only
    // after remove_all. The error code keeps a failed deletion from throwing out of the
    // destructor.
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void Rig::keys(std::string_view notation) {
    terminal_.add_keys(platform::parse_keys(notation));
}
const platform::Screen& Rig::screen() const {
    return console_->screen();
}
platform::Attr Rig::role(ui::Role r) const {
    return ui::role_attr(r, app_->monochrome);
}
void Rig::put_file(const std::string& name, const std::string& bytes) {
    write_file(dir_ / name, bytes);
}
std::string Rig::file(const std::string& name) const {
    return read_file(dir_ / name);
}

Harness::Harness() {
    dir_ = make_temp_dir();
    // Durable, as the program's own disk is; the calls record the flushes without waiting.
    calls_ = std::make_unique<testing::FaultyCalls>();
    disk_ = platform::make_posix_disk(dir_.string(), true, *calls_);
    faulty_ = std::make_unique<testing::FaultyDisk>(*disk_);
    // Serves until the first run replaces it, so that screen(), beeps() and visited() have a
    // terminal to ask.
    terminal_ = std::make_unique<ScriptTerminal>();
}

Harness::~Harness() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    for (const Drive& d : drives_) {
        // A folder supplied by the test is left in place.
        if (d.temporary) std::filesystem::remove_all(d.folder, ec);
    }
}

testing::FaultyDisk& Harness::use_drive(char letter) {
    testing::FaultyDisk& faults = use_drive(letter, make_temp_dir());
    // Set after the call, because the other overload clears the flag; set earlier, it would be
    // lost and the folder would stay behind.
    drives_[static_cast<std::size_t>(platform::drive_index(letter))].temporary = true;
    return faults;
}

testing::FaultyDisk& Harness::use_drive(char letter, const std::filesystem::path& folder) {
    const int i = platform::drive_index(letter);
    if (i < 0) throw std::invalid_argument("no drive " + std::string(1, letter));
    Drive& d = drives_[static_cast<std::size_t>(i)];
    std::error_code ec;
    // Naming a drive again starts it over: its old temporary folder goes, then faults before the
    // disk it refers to, and the file calls last. References handed out earlier for this letter
    // are invalid afterwards.
    if (d.temporary) std::filesystem::remove_all(d.folder, ec);
    d.faults.reset();
    d.disk.reset();
    d.folder = folder;
    d.temporary = false;
    d.calls = std::make_unique<testing::FaultyCalls>();
    d.disk = platform::make_drive_disk(folder.string(), dir_.string(), true, *d.calls);
    d.faults = std::make_unique<testing::FaultyDisk>(*d.disk);
    return *d.faults;
}

testing::FaultyCalls& Harness::drive_calls(char letter) {
    // A negative index turns into a huge size_t, so at() throws out_of_range; a valid letter
    // without a disk gets invalid_argument below.
    Drive& d = drives_.at(static_cast<std::size_t>(platform::drive_index(letter)));
    if (!d.calls) throw std::invalid_argument("no drive " + std::string(1, letter));
    return *d.calls;
}

const std::filesystem::path& Harness::drive_dir(char letter) const {
    // Empty for a drive not set up yet; drive_file_names then throws from the directory iterator.
    return drives_.at(static_cast<std::size_t>(platform::drive_index(letter))).folder;
}

std::vector<std::string> Harness::drive_file_names(char letter) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(drive_dir(letter))) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void Harness::put_file(const std::string& name, const std::string& bytes) {
    write_file(dir_ / name, bytes);
}

std::string Harness::file(const std::string& name) const {
    return read_file(dir_ / name);
}

bool Harness::exists(const std::string& name) const {
    return std::filesystem::exists(dir_ / name);
}

std::vector<std::string> Harness::file_names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        // The grade history's folder, which every change to a class makes: history_names().
        if (e.path().filename() == "HISTORY" && e.is_directory()) continue;
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Harness::history_names() const {
    std::vector<std::string> names;
    // With the error code, a folder that does not exist yet gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "HISTORY", ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<platform::Key> ScriptTerminal::take_keys_left() {
    std::vector<platform::Key> left(keys_.begin(), keys_.end());
    for (const auto& batch : later_)
        left.insert(left.end(), batch.begin(), batch.end());
    keys_.clear();
    later_.clear();
    return left;
}

std::string CapturedPrinter::printout() const {
    std::string all;
    for (const auto& job : jobs_)
        all += job;
    for (const auto& job : dropped_)
        all += job;
    return all + current_;
}

void Harness::use_printer_setting(const std::string& setting) {
    // While real_printer_ is set, run passes over the captured printer, so printer() and
    // printer_faults() see nothing of those runs.
    real_printer_ = platform::make_printer(setting);
}

void Harness::use_file_printer(const std::string& name) {
    real_printer_ = platform::make_file_printer((dir_ / name).string(), *calls_);
}

RunResult Harness::run(std::string_view keys, const std::function<void(ui::App&)>& prepare) {
    static constexpr std::string_view kWait = "<wait>";
    std::vector<std::vector<platform::Key>> batches;
    for (;;) {
        const std::size_t at = keys.find(kWait);
        // Without a further mark, at is npos and substr takes the whole remainder: AB, a wait mark
        // and C give the batches AB and C. At least one batch is added, so front() below is valid
        // even for an empty script.
        batches.push_back(platform::parse_keys(keys.substr(0, at)));
        if (at == std::string_view::npos) break;
        keys.remove_prefix(at + kWait.size());
    }
    return run(batches.front(), prepare, {batches.begin() + 1, batches.end()});
}

RunResult Harness::run(const std::vector<platform::Key>& keys,
                       const std::function<void(ui::App&)>& prepare,
                       const std::vector<std::vector<platform::Key>>& later) {
    terminal_ = std::make_unique<ScriptTerminal>();
    terminal_->set_monochrome(monochrome_);
    terminal_->set_wait_observer(wait_observer_);
    terminal_->add_keys(keys);
    for (const auto& batch : later)
        terminal_->add_later_keys(batch);
    platform::Printer& printer =
        real_printer_ ? *real_printer_ : static_cast<platform::Printer&>(faulty_printer_);
    RunResult result;
    platform::Console console(*terminal_);
    ui::App app(console, *faulty_, printer, settings_);
    try {
        app.drives.working_folder = dir_.string();
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            if (!drives_[i].faults) continue;
            app.drives.disks[i] = drives_[i].faults.get();
            app.drives.folders[i] = drives_[i].folder.string();
        }
        result.outcome = app::run_program(app, prepare);
        result.ended = true;
        // Needed only on this path: ScriptEnded is thrown when both queues are already empty.
        result.keys_left = terminal_->take_keys_left();
    } catch (const ScriptTerminal::ScriptEnded&) {
        // The disks and the printer are kept for the next run, so whatever was half done when the
        // script ran out is given up here.
        faulty_->discard();
        for (Drive& d : drives_) {
            if (d.faults) d.faults->discard();
        }
        printer.drop_report();
        result.waiting_at = terminal_->waiting_at();
        result.in_field = terminal_->waiting_in_field();
    }
    // The app is declared outside the try, so its count can be read after either ending.
    result.class_count = app.directory.count;
    return result;
}

std::string Harness::trimmed_row(int r) const {
    std::string s = row(r);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string Harness::framed_title() const {
    const std::string r = row(2);
    const std::size_t left = r.find('\xBA');
    const std::size_t right = r.rfind('\xBA');
    // Also covers a single bar, where left equals right, and keeps the length below from wrapping.
    // Bars at 10 and 20 give substr(13, 5), columns 13 to 17, leaving out two columns beside each
    // bar.
    if (left == std::string::npos || right <= left + 4) return {};
    return r.substr(left + 3, right - left - 5);
}

std::string lines(const std::vector<std::string>& text_lines) {
    std::string out;
    // The last line gets its CR LF too.
    for (const auto& l : text_lines)
        out += l + "\r\n";
    return out;
}

std::string class_file(const std::string& subject, const std::vector<std::string>& names) {
    // Subject X with names A and B gives the lines X, 2, A, B and 0, each number with a space on
    // both sides; the final 0 is the assignment count.
    std::vector<std::string> l{subject, " " + std::to_string(names.size()) + " "};
    l.insert(l.end(), names.begin(), names.end());
    l.push_back(" 0 ");
    return lines(l);
}

std::string typed(const std::vector<std::string>& names) {
    std::string keys;
    for (const auto& n : names)
        keys += n + "<ret>";
    return keys;
}

// Has to agree with example_class_file, so change both together; loaded_slot has no line there.
// The roster is indexed from 0, assignments and grades from 1.
record::ClassRecord example_class() {
    record::ClassRecord r;
    r.loaded_slot = 1;
    r.subject = "ALGEBRA I";
    r.student_count = 2;
    r.roster[0] = "ADAMS, JOHN";
    r.roster[1] = "BAKER, MARY";
    r.assignment_count = 2;
    r.pending_count = 2;
    r.grades_recorded = 'Y';
    r.assignment(1) = {"09/08/88", "HOMEWORK 1", 10};
    r.assignment(2) = {"09/15/88", "QUIZ 1", 20};
    r.grade(1, 1) = 85;
    r.grade(2, 1) = 92;
    r.grade(1, 2) = record::kExcused;
    r.grade(2, 2) = 78;
    return r;
}

std::string example_class_file() {
    // The grades come last, with the first index of grade() running fastest: (1,1), (2,1), (1,2),
    // (2,2). The excused one is written as -1, its sign taking the place of the leading space.
    return lines({"ALGEBRA I", " 2 ", "ADAMS, JOHN", "BAKER, MARY", " 2 ", " 2 ", "Y", "09/08/88",
                  "HOMEWORK 1", " 10 ", "09/15/88", "QUIZ 1", " 20 ", " 85 ", " 92 ", "-1 ",
                  " 78 "});
}

std::vector<std::string> numbered_names(int n, const std::string& stem) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

}  // namespace scoreloom::testing
