// The whole program from start-up to its end, on any terminal and any disk.
#pragma once

#include <functional>
#include <string>

#include "platform/disk.hpp"
#include "platform/drives.hpp"
#include "platform/printer.hpp"
#include "platform/settings.hpp"
#include "platform/terminal.hpp"
#include "ui/destination.hpp"

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::app {

struct Outcome {
    enum class Kind {
        kQuit,   // item 9 of the main menu
        kBreak,  // the break key, or a signal to stop
        kFatal,  // a failure no recovery handles
    };
    Kind kind = Kind::kQuit;
    // For kFatal: the fatal error report (fatal_report), three lines: the failure code, the
    // operation and where it arose; what is wrong; what the teacher can do.
    std::string report;
};

// A short name of the destination, for reports of where the program stood.
const char* dest_name(ui::Dest d);

// Runs the program until it ends, with drives A, B and C for the backup (none by default). The
// screen is cleared at the end in every case.
Outcome run_program(platform::Terminal& terminal, platform::Disk& disk, platform::Printer& printer,
                    const platform::Settings& settings, const platform::Drives& drives = {});

// The same on shared state made by the caller, from start-up; after_startup, if given, is called
// once start-up has finished, before the main menu is first shown.
Outcome run_program(ui::App& app, const std::function<void(ui::App&)>& after_startup = {});

}  // namespace scoreloom::app
