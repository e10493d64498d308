// The backup: drive questions, probe, copy step, verification, space check, completion.
#include "maintenance/backup.hpp"

#include <string>
#include <vector>

#include "platform/drives.hpp"
#include "platform/keys.hpp"
#include "record/class_file.hpp"
#include "record/class_record.hpp"
#include "ui/app.hpp"
#include "ui/kit.hpp"
#include "ui/recovery.hpp"

namespace scoreloom::maintenance {

using namespace ui;

namespace {

const std::string kTestFile = "TESTFILE";

// Writes the question and reads keys until one names a drive (A, B or C in either case), which
// is echoed after the question in emphasis colours.
char ask_drive(App& app, int row, const char* question) {
    for (;;) {
        write_at(app, row, 15, question);
        const char key = read_key(app);
        if (platform::drive_index(key) >= 0) {
            app.console.locate(row, 47);
            write_in(app, Role::kEmphasis, std::string(1, key));
            return key;
        }
        beep(app);
    }
}

// The ten number lines 1 to 10 of the space check: 51 bytes.
std::string space_check_lines() {
    std::string out;
    for (int n = 1; n <= 10; ++n)
        out += record::number_line(n);
    return out;
}

// The backup's work on the destination drive, each step through the gateway under the general
// recovery: the probe, the copy step, the verification and the space check.
void back_up_to(App& app, char destination) {
    hide_cursor(app);
    arm(app, Handler::kGeneral);
    platform::Disk& drive = app.drives.disk(destination);
    Gateway on_drive(app, drive, app.files.printer());

    // The probe: a disk is there and takes a file. Each step looks at the drive once, since the
    // disk can be taken out between them.
    drive.look_again();
    on_drive.create(Place::kBackup, kTestFile);
    on_drive.close(Place::kBackup);
    on_drive.remove(Place::kBackup, kTestFile);

    // The copy step stands for the destination's batch file: it reports nothing itself, and a
    // copy it could not make is missing for the verification to find. The copies take their
    // names only once all of them are there (where the drive has room for both backups), so
    // that a backup killed before then leaves the older one whole.
    clear_screen(app);
    const int count = app.directory.count;
    std::vector<std::string> names;
    for (int s = 1; s <= count; ++s)
        names.push_back(record::class_file_name(s));
    drive.look_again();
    app.files.copy_to(drive, names);

    // The copies' names are on the disk for good, then each copy is there.
    drive.look_again();
    on_drive.flush_folder(Place::kBackup);
    for (const std::string& name : names) {
        on_drive.open_read(Place::kBackup, name);
        on_drive.close(Place::kBackup);
    }

    // The destination still has room for a small file.
    drive.look_again();
    on_drive.create(Place::kBackup, kTestFile);
    on_drive.write(Place::kBackup, space_check_lines());
    on_drive.close(Place::kBackup);
    on_drive.remove(Place::kBackup, kTestFile);
}

}  // namespace

Dest backup(App& app) {
    app.backup_saved_slot = app.record.loaded_slot;
    clear_screen(app);
    frame(app, "BACK UP ALL CLASS DATA FILES");
    show_cursor(app);
    const char source = ask_drive(app, 8, "SOURCE DRIVE (A, B, OR C):      ");
    const char destination = ask_drive(app, 10, "DESTINATION DRIVE (A, B, OR C): ");
    app.backup_drive = std::string(1, destination);

    // A destination whose folder is the one the program works in is the source drive too: the
    // class files there are the originals, and a failed backup deletes the destination's.
    if (upper(source) == upper(destination) || app.drives.is_working_folder(destination)) {
        app.console.locate(14, 10);
        beep(app);
        app.console.write("SOURCE DRIVE AND DESTINATION DRIVE CANNOT BE THE SAME DRIVE . . . ");
        const char key = upper(option_bar(app, Bar::kRetryOrMenu));
        app.backup_drive.clear();
        return key == 'R' ? Dest::kBackup : Dest::kMainMenu;
    }
    if (upper(destination) != 'C') {
        show_cursor(app);
        write_at(app, 14, 30, "INSERT DISK IN DRIVE");
    }
    app.console.locate(15, 15);
    app.console.write("PRESS ");
    write_in(app, Role::kHighlight, "ENTER");
    app.console.write(" WHEN READY . . . ANY OTHER KEY TO ABORT");
    if (read_key(app) != static_cast<char>(platform::kEnter)) {
        app.backup_drive.clear();
        return Dest::kMainMenu;
    }

    back_up_to(app, destination);

    app.backup_drive.clear();
    if (app.maintenance_task == MaintenanceTask::kNextMarkingPeriod)
        return Dest::kMarkingPeriodSetup;

    arm(app, Handler::kNone);
    clear_screen(app);
    app.console.locate(12, 31);
    write_in(app, Role::kEmphasis, "BACKUP IS COMPLETE");
    menu_pause(app);
    return Dest::kMainMenu;
}

}  // namespace scoreloom::maintenance
