// Next marking period (confirmation and set-up) and erase all classes.
#include "maintenance/marking_period.hpp"

#include <memory>
#include <string>
#include <vector>

#include "maintenance/file_maintenance.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "ui/app.hpp"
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

// A class file for the new marking period: the subject and the student count as they were and,
// with students, their names exactly as they were and the assignment count 0.
std::string new_period_content(const record::ClassRecord& roster) {
    std::string out = record::text_line(roster.subject);
    out += record::number_line(roster.student_count);
    if (roster.student_count >= 1) {
        for (int j = 1; j <= roster.student_count; ++j)
            out += record::text_line(roster.name(j));
        out += record::number_line(0);
    }
    return out;
}

// The roster of a slot's class file as the new marking period's content, read apart from the
// class record, which stays empty whatever fails, so that no later save can write a half-read
// class over another class's file. False when the reading was given up.
bool read_for_new_period(App& app, int slot, std::string& content) {
    record::ClassRecord roster;
    if (!app.files.open_read(Place::kMarkingPeriod, record::class_file_name(slot))) return false;
    CompleteCheckedLines lines(app);
    record::read_roster(lines, roster);
    app.files.close(Place::kMarkingPeriod);
    content = new_period_content(roster);
    return lines.complete();
}

// Deletes what is staged and not yet in place; a file that will not go stays, harmlessly.
void drop_staged(App& app, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        try {
            app.files.disk().remove(name);
        } catch (const platform::DiskFailure&) {
        }
    }
}

// Sets up every class file for the new marking period. All of them are read first and their new
// contents written beside them, each safely; only then does each take the place of its class
// file. A failure on the way (a missing or unreadable class file, a full or write-protected
// disk) leaves every class file as it was, so that the backup the retry makes again still holds
// every class's grades.
bool set_up_class_files(App& app) {
    const int count = app.directory.count;
    std::vector<std::string> contents(static_cast<std::size_t>(count));
    for (int s = 1; s <= count; ++s) {
        if (!read_for_new_period(app, s, contents[static_cast<std::size_t>(s - 1)])) return false;
    }
    auto staged = std::make_shared<std::vector<std::string>>();
    app.before_recovery = [staged](App& a) { drop_staged(a, *staged); };
    bool done = true;
    for (int s = 1; s <= count && done; ++s) {
        staged->push_back(record::staged_class_file_name(s));
        // The new file takes the permission bits of the class file it is to replace.
        done = app.files.create(Place::kMarkingPeriod, record::staged_class_file_name(s), false,
                                app.files.permissions(record::class_file_name(s))) &&
               app.files.write(Place::kMarkingPeriod, contents[static_cast<std::size_t>(s - 1)]) &&
               app.files.close(Place::kMarkingPeriod);
    }
    for (int s = 1; s <= count && done; ++s) {
        done = app.files.rename(Place::kMarkingPeriod, record::staged_class_file_name(s),
                                record::class_file_name(s));
        if (done) staged->erase(staged->begin());
    }
    app.before_recovery = nullptr;
    if (!done) drop_staged(app, *staged);
    return done;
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
    if (!set_up_class_files(app)) return Dest::kMainMenu;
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
    app.files.remove_class_files(Place::kOther);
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
