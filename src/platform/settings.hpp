// The settings the program takes from its environment.
#pragma once

#include <array>
#include <string>

namespace scoreloom::platform {

enum class DisplayChoice { kAuto, kMonochrome, kColour };

struct Settings {
    // SCORELOOM_OWNER: the owner notice line of the title screen (at most 38 characters shown).
    std::string owner_notice;
    // SCORELOOM_DISPLAY=mono or =colour forces the display kind, whatever NO_COLOR says.
    DisplayChoice display = DisplayChoice::kAuto;
    // NO_COLOR set to a non-empty value asks for a monochrome display.
    bool no_color = false;
    // SCORELOOM_DRIVE_A, _B and _C: the folders that stand for the disks in drives A, B and C
    // (empty: the drive has no disk).
    std::array<std::string, 3> drive_folders{};
    // SCORELOOM_PRINTER: where the reports print, a file appended to or "|" and a command that
    // receives each report on its standard input.
    std::string printer = "PRINTER.TXT";
};

// Reads the settings from the process environment.
Settings read_settings();

// Monochrome when forced, or when NO_COLOR asks for it, or when the terminal has no colours.
bool decide_monochrome(const Settings& settings, bool terminal_has_colours);

}  // namespace scoreloom::platform
