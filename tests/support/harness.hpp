// Drives the whole program from start-up with a script of keys, on the in-memory screen and a
// temporary directory, and shows what a teacher would see and keep.
#pragma once

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "platform/console.hpp"
#include "platform/disk.hpp"
#include "platform/printer.hpp"
#include "platform/screen.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"
#include "record/class_record.hpp"
#include "support/faulty_disk.hpp"
#include "support/faulty_printer.hpp"
#include "ui/palette.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::testing {

// A terminal whose keys come from a script; when they run out the program is stopped there.
// Keys are typed ahead: a poll of the keyboard takes the next one. Keys added as a later batch
// are typed only once the program waits for a key with the earlier ones used up.
class ScriptTerminal final : public platform::Terminal {
  public:
    struct ScriptEnded {};

    void add_keys(const std::vector<platform::Key>& keys);
    void add_later_keys(const std::vector<platform::Key>& keys);
    void present(const platform::Screen& screen) override;
    platform::Key wait_key() override;
    std::optional<platform::Key> poll_key() override;
    void beep() override { ++beeps_; }
    bool break_pending() override { return break_; }
    bool monochrome() const override { return monochrome_; }
    void note_wait(const char* where, bool in_field) override;
    // Called each time the program waits for a key, with the place and the screen it shows.
    using WaitObserver = std::function<void(const std::string&, const platform::Screen&)>;
    void set_wait_observer(WaitObserver observer) { observer_ = std::move(observer); }

    void set_monochrome(bool mono) { monochrome_ = mono; }
    const platform::Screen& screen() const { return screen_; }
    int beeps() const { return beeps_; }
    const std::string& waiting_at() const { return where_; }
    bool waiting_in_field() const { return in_field_; }
    std::size_t keys_left() const { return keys_.size(); }
    // Every place the program waited for a key during the run.
    const std::set<std::string>& visited() const { return visited_; }
    std::vector<platform::Key> take_keys_left();

  private:
    std::deque<platform::Key> keys_;
    std::deque<std::vector<platform::Key>> later_;
    platform::Screen screen_;
    int beeps_ = 0;
    bool break_ = false;
    bool monochrome_ = false;
    std::string where_;
    bool in_field_ = false;
    std::set<std::string> visited_;
    WaitObserver observer_;
};

// The printer of the tests: keeps every job it is sent.
class CapturedPrinter final : public platform::Printer {
  public:
    void send(std::string_view bytes) override {
        job_open_ = true;
        current_.append(bytes);
    }
    void end_job() override {
        if (!job_open_) return;
        jobs_.push_back(current_);
        current_.clear();
        job_open_ = false;
    }
    void drop_job() noexcept override {
        if (!job_open_) return;
        dropped_.push_back(current_);
        current_.clear();
        job_open_ = false;
    }

    // The jobs ended so far, the ones given up, and the job still open.
    const std::vector<std::string>& jobs() const { return jobs_; }
    const std::vector<std::string>& dropped() const { return dropped_; }
    const std::string& current() const { return current_; }
    bool job_open() const { return job_open_; }
    // Everything the printer took, in order.
    std::string printout() const;

  private:
    std::vector<std::string> jobs_;
    std::vector<std::string> dropped_;
    std::string current_;
    bool job_open_ = false;
};

struct RunResult {
    // The program ended by itself (quit, break or fatal error) rather than by running out of keys.
    bool ended = false;
    app::Outcome outcome;
    // Where the program waited for a key when the script ran out.
    std::string waiting_at;
    bool in_field = false;
    // Keys of the script that the program did not take before it ended.
    std::vector<platform::Key> keys_left;
    // The class count of the directory when the run stopped.
    int class_count = 0;
};

class Harness {
  public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Files in the program's directory.
    void put_file(const std::string& name, const std::string& bytes);
    std::string file(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the folder, sorted, without the grade history's folder HISTORY; the names in
    // that folder.
    std::vector<std::string> file_names() const;
    std::vector<std::string> history_names() const;
    const std::filesystem::path& dir() const { return dir_; }

    // Faults of the disk for the next run.
    testing::FaultyDisk& faults() { return *faulty_; }
    // Faults of the system's file calls below the disk, and their record.
    testing::FaultyCalls& calls() { return *calls_; }

    // Drive A, B or C for the next runs (a drive never named here has no disk): a fresh
    // temporary folder of its own, or the folder given (which need not exist), as its setting
    // would name it. Returns the faults of the drive's disk.
    testing::FaultyDisk& use_drive(char letter);
    testing::FaultyDisk& use_drive(char letter, const std::filesystem::path& folder);
    const std::filesystem::path& drive_dir(char letter) const;
    // The system's file calls of the drive's disk, and their record: the drive is durable, as
    // the program's drives are, and its flushes are recorded, not waited for.
    testing::FaultyCalls& drive_calls(char letter);
    // The names of the files in the drive's folder, sorted.
    std::vector<std::string> drive_file_names(char letter) const;

    // The printer the runs print to (kept from run to run), and its faults.
    CapturedPrinter& printer() { return captured_; }
    testing::FaultyPrinter& printer_faults() { return faulty_printer_; }
    // Prints through a real printer of this setting instead (SCORELOOM_PRINTER's form).
    void use_printer_setting(const std::string& setting);
    // Prints to the file of this name in the program's folder, through the file calls below the
    // disk (calls()), so that their faults reach the printer too.
    void use_file_printer(const std::string& name);
    platform::Settings& settings() { return settings_; }
    void set_monochrome(bool mono) { monochrome_ = mono; }
    // Watches every wait for a key of the next runs (the place and the screen shown then).
    void on_wait(ScriptTerminal::WaitObserver observer) { wait_observer_ = std::move(observer); }

    // Starts the program from start-up and feeds it the keys in the key notation; "<wait>" starts
    // a batch typed only when the program next waits with the keys before it used up (a report's
    // polls of the keyboard do not see it). A preparation,
    // if given, sees the program's state once start-up is done (to put a class into the record).
    RunResult run(std::string_view keys, const std::function<void(ui::App&)>& prepare = {});
    RunResult run(const std::vector<platform::Key>& keys,
                  const std::function<void(ui::App&)>& prepare = {},
                  const std::vector<std::vector<platform::Key>>& later = {});

    // What the last run left on the screen, and how many beeps it sounded.
    const platform::Screen& screen() const { return terminal_->screen(); }
    std::string row(int r) const { return screen().row_text(r); }
    std::string text(int r, int c, int length) const { return screen().text_at(r, c, length); }
    platform::Attr attr(int r, int c) const { return screen().cell(r, c).attr; }
    int beeps() const { return terminal_->beeps(); }
    const std::set<std::string>& visited() const { return terminal_->visited(); }
    // The colours of a palette role on the display of the last run.
    platform::Attr role(ui::Role r) const { return ui::role_attr(r, monochrome_); }
    // Row r, cut at the last non-blank character.
    std::string trimmed_row(int r) const;
    // The title between the double bars of the frame on row 2 (empty with no frame).
    std::string framed_title() const;

  private:
    struct Drive {
        std::filesystem::path folder;
        bool temporary = false;
        std::unique_ptr<testing::FaultyCalls> calls;
        std::unique_ptr<platform::Disk> disk;
        std::unique_ptr<testing::FaultyDisk> faults;
    };

    std::filesystem::path dir_;
    std::unique_ptr<testing::FaultyCalls> calls_;
    std::unique_ptr<platform::Disk> disk_;
    std::unique_ptr<testing::FaultyDisk> faulty_;
    std::array<Drive, 3> drives_;
    std::unique_ptr<ScriptTerminal> terminal_;
    CapturedPrinter captured_;
    testing::FaultyPrinter faulty_printer_{captured_};
    std::unique_ptr<platform::Printer> real_printer_;
    platform::Settings settings_;
    bool monochrome_ = false;
    ScriptTerminal::WaitObserver wait_observer_;
};

// One piece of the program on its own: the shared state on a scripted terminal and a temporary
// directory, for the components that are tested apart from the screens that use them.
class Rig {
  public:
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    ui::App& app() { return *app_; }
    ScriptTerminal& terminal() { return terminal_; }
    testing::FaultyDisk& faults() { return *faulty_; }
    testing::FaultyCalls& calls() { return *calls_; }
    CapturedPrinter& printer() { return printer_; }
    // Queues keys in the key notation.
    void keys(std::string_view notation);
    const platform::Screen& screen() const;
    std::string text(int r, int c, int length) const { return screen().text_at(r, c, length); }
    platform::Attr attr(int r, int c) const { return screen().cell(r, c).attr; }
    platform::Attr role(ui::Role r) const;
    void put_file(const std::string& name, const std::string& bytes);
    std::string file(const std::string& name) const;

  private:
    std::filesystem::path dir_;
    std::unique_ptr<testing::FaultyCalls> calls_;
    std::unique_ptr<platform::Disk> disk_;
    std::unique_ptr<testing::FaultyDisk> faulty_;
    ScriptTerminal terminal_;
    CapturedPrinter printer_;
    platform::Settings settings_;
    std::unique_ptr<platform::Console> console_;
    std::unique_ptr<ui::App> app_;
};

// A fresh, empty temporary directory, removed with its content at the end.
std::filesystem::path make_temp_dir();

// Text and number lines of a class file, joined with CR LF.
std::string lines(const std::vector<std::string>& text_lines);

// The file of a class with these students and no assignments.
std::string class_file(const std::string& subject, const std::vector<std::string>& names);

// The keys that type these names, each ended by Enter.
std::string typed(const std::vector<std::string>& names);

// The example class of two students and two assignments: ALGEBRA I, ADAMS, JOHN and BAKER, MARY,
// HOMEWORK 1 (weight 10) and QUIZ 1 (weight 20), grades 85, 92, excused and 78; in slot 1.
record::ClassRecord example_class();
// Its class file, the 17 lines of the format's example.
std::string example_class_file();

// Names "STUDENT 1" to "STUDENT n".
std::vector<std::string> numbered_names(int n, const std::string& stem = "STUDENT ");

}  // namespace scoreloom::testing
