// Next marking period (confirmation and set-up) and erase all classes.
#include "maintenance/marking_period.hpp"

#include <memory>
#include <string>
#include <vector>

#include "maintenance/file_maintenance.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "record/class_scan.hpp"
#include "record/history.hpp"
#include "record/next_period.hpp"
#include "ui/app.hpp"
#include "ui/class_files.hpp"
#include "ui/gateway_disk.hpp"
#include "ui/kit.hpp"

namespace scoreloom::maintenance {

using namespace ui;

namespace {

// Lines through the gateway that remember whether every line asked for was read.
class CompleteCheckedLines final : public record::LineSource {
  public:
    explicit CompleteCheckedLines(App& app) : lines_(app, Place::kMarkingPeriod) {}
    bool next(const std::function<void(std::string_view)>& parse) override {
        const bool read = lines_.next(parse);
        complete_ = complete_ && read;
        return read;
    }
    bool complete() const { return complete_; }

  private:
    GatewayLines lines_;
    bool complete_ = true;
};

// The roster of a slot's class file as the new marking period's content, read apart from the
// class record, which stays empty whatever fails, so that no later save can write a half-read
// class over another class's file. False when the reading was given up.
bool read_for_new_period(App& app, int slot, std::string& content) {
    record::ClassRecord roster;
    if (!app.files.open_read(Place::kMarkingPeriod, record::class_file_name(slot))) return false;
    CompleteCheckedLines lines(app);
    record::read_roster(lines, roster);
    app.files.close(Place::kMarkingPeriod);
    content = record::new_period_content(roster);
    return lines.complete();
}

// Deletes what is staged and not yet in place, and a mark that may have reached the disk; a
// file that will not go stays, harmlessly.
void drop_staged(App& app, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        try {
            app.files.disk().remove(name);
        } catch (const platform::DiskFailure&) {
        }
    }
}

// Reads every class file and writes its new content beside it, each safely, then commits the
// set-up with its mark. A failure before the mark has its name (a missing or unreadable class
// file, a full or write-protected disk) leaves every class file as it was and nothing staged, so
// that the backup the retry makes again still holds every class's grades. Every class's new
// content is recorded in the grade history before the mark: a set-up that the mark commits has
// its entries, one that it does not leaves them standing for nothing. False when the set-up was
// given up.
bool stage_class_files(App& app, record::HistoryRecording& history) {
    const int count = app.directory.count;
    std::vector<std::string> contents(static_cast<std::size_t>(count));
    for (int s = 1; s <= count; ++s) {
        if (!read_for_new_period(app, s, contents[static_cast<std::size_t>(s - 1)])) return false;
    }
    auto staged = std::make_shared<std::vector<std::string>>(1, record::kSetUpMark);
    app.before_recovery = [staged](App& a) { drop_staged(a, *staged); };
    bool done = true;
    for (int s = 1; s <= count && done; ++s) {
        staged->push_back(record::staged_name(s));
        // The new file takes the permission bits of the class file it is to replace.
        done = app.files.create(Place::kMarkingPeriod, record::staged_name(s), false,
                                app.files.permissions(record::class_file_name(s))) &&
               app.files.write(Place::kMarkingPeriod, contents[static_cast<std::size_t>(s - 1)]) &&
               app.files.close(Place::kMarkingPeriod);
    }
    if (done) {
        std::vector<record::ClassChange> changes(static_cast<std::size_t>(count));
        for (int s = 1; s <= count; ++s) {
            record::ClassChange& c = changes[static_cast<std::size_t>(s - 1)];
            c.kind = record::ChangeKind::kNextPeriod;
            c.file = record::class_file_name(s);
            c.after = contents[static_cast<std::size_t>(s - 1)];
        }
        history.record(changes);
        GatewayDisk disk(app, {.rest = Place::kMarkingPeriod});
        record::commit_set_up(disk, count);
    }
    app.before_recovery = nullptr;
    if (!done) {
        drop_staged(app, *staged);
        return false;
    }
    app.set_up_committed = true;
    return true;
}

}  // namespace

Dest next_marking_period(App& app) {
    caution(app, "NEXT MARKING PERIOD", 6);
    write_at(app, 10, 20, "THIS MODULE PERFORMS TWO TASKS: ");
    write_at(app, 13, 15, "- IT BACKS UP ALL YOUR CLASSES TO A SECOND DISK");
    write_at(app, 15, 15, "- IT ERASES ALL DATA ON THE CURRENT DISK EXCEPT");
    write_at(app, 16, 17, "THE NAME OF THE SUBJECT AND THE NAMES OF THE STUDENTS");
    if (!setup_confirmed(app)) return Dest::kFileMaintenance;
    return Dest::kBackup;
}

Dest marking_period_setup(App& app) {
    clear_screen(app);
    frame(app, "NEXT MARKING PERIOD");
    app.console.locate(12, 33);
    write_in(app, Role::kAlert, "SET-UP IN PROCESS");
    hide_cursor(app);
    record::clear_class(app.record);
    GatewayHistory history(app, Place::kMarkingPeriod);
    if (!app.set_up_committed && !stage_class_files(app, history.recording())) {
        return Dest::kMainMenu;
    }
    finish_set_up(app);
    history.recording().commit();
    blank_row(app, 12);
    app.console.locate(12, 20);
    write_in(app, Role::kEmphasis, "CLASSES ARE NOW READY FOR NEW MARKING PERIOD");
    menu_pause(app);
    app.maintenance_task = MaintenanceTask::kNone;
    return Dest::kMainMenu;
}

Dest erase_all_classes(App& app) {
    caution(app, "ERASING ALL CLASS FILES", 8);
    write_at(app, 13, 18, "THIS MODULE ERASES ALL CLASS FILES FROM YOUR DISK");
    if (!setup_confirmed(app)) return Dest::kFileMaintenance;
    // The history keeps every class as it was: an erased class can be restored.
    GatewayHistory history(app, Place::kOther);
    std::vector<record::ClassChange> changes(static_cast<std::size_t>(app.directory.count));
    for (int s = 1; s <= app.directory.count; ++s) {
        changes[static_cast<std::size_t>(s - 1)].kind = record::ChangeKind::kErased;
        changes[static_cast<std::size_t>(s - 1)].file = record::class_file_name(s);
    }
    history.recording().record(changes);
    // Deleting that fails part-way leaves some classes and not others: the directory is made
    // anew from what the folder holds before the failure is shown, so that no class is listed
    // whose file is gone, and no backup or save goes by the old numbers. (A failure of this scan
    // is one of the handler's own steps, and ends the program with its report.)
    app.before_recovery = [](App& a) {
        record::rescan_directory(a.files.disk(), a.directory, a.record);
    };
    app.files.remove_class_files(Place::kOther);
    app.before_recovery = nullptr;
    history.recording().commit();
    app.directory.empty();
    hide_cursor(app);
    app.console.locate(8, 38);
    app.console.write_repeated(' ', 8);
    blank_row(app, 13);
    blank_row(app, 21);
    app.console.locate(12, 28);
    write_in(app, Role::kEmphasis, "ALL CLASSES HAVE BEEN ERASED");
    menu_pause(app);
    app.maintenance_task = MaintenanceTask::kNone;
    return Dest::kMainMenu;
}

}  // namespace scoreloom::maintenance
