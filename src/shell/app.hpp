// The program's shared state, handed to every screen: one class record, one directory, and the
// rest.
#pragma once

#include <functional>
#include <string>

#include "platform/console.hpp"
#include "platform/drives.hpp"
#include "platform/settings.hpp"
#include "record/class_directory.hpp"
#include "record/class_record.hpp"
#include "shell/gateway.hpp"

namespace scoreloom::shell {

enum class Handler { kNone, kDirectoryBuild, kLoadAndSave, kGeneral };

struct App {
    App(platform::Console& c, platform::Disk& d, platform::Printer& p, const platform::Settings& s)
        : console(c), settings(s), files(*this, d, p) {}

    platform::Console& console;
    const platform::Settings& settings;
    Gateway files;

    bool monochrome = false;
    record::ClassRecord record;
    record::ClassDirectory directory;
    int page_option = 0;     // 1 or other non-zero: each grade sheet starts at the top of a page
    int pending_report = 0;  // the report-menu item being run, 0 for none
    std::string last_key;    // empty, or the one character last read by a prompt or bar
    int examine_selection = 0;
    int chosen_student = 0;  // the student picked on the roster screen

    Handler armed = Handler::kNone;
    // Set by an operation that must put things right before any handler's screen is shown; run
    // once, as the first of the handler's own steps.
    std::function<void(App&)> before_recovery;
    bool handling_failure = false;  // a handler is running: a further failure is fatal

    // The backup's destination drive letter and the loaded slot it saved when it started.
    std::string backup_drive;
    int backup_saved_slot = 0;
    // Drives A, B and C, and the file maintenance task chosen last: 1 backup, 2 next marking
    // period, 3 erase all classes, 0 none.
    platform::Drives drives;
    int maintenance_task = 0;
};

}  // namespace scoreloom::shell
