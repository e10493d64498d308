// Reading the environment settings.
#include "platform/settings.hpp"

#include <cstdlib>
#include <string_view>

namespace scoreloom::platform {

// Reads the environment into a Settings, where a variable that is not set leaves the default in
// place, and settles from it whether the display is monochrome. decide_monochrome needs the
// terminal's colour ability as well, so it is a step of its own after the reading.
Settings read_settings() {
    Settings s;
    if (const char* owner = std::getenv("SCORELOOM_OWNER")) s.owner_notice = owner;
    if (const char* display = std::getenv("SCORELOOM_DISPLAY")) {
        std::string_view d = display;
        // The match is exact: "Mono" or an unknown word leaves kAuto.
        if (d == "mono") s.display = DisplayChoice::kMonochrome;
        if (d == "colour" || d == "color") s.display = DisplayChoice::kColour;
    }
    // An empty value counts as not set, so the default file name stays.
    if (const char* printer = std::getenv("SCORELOOM_PRINTER"); printer && *printer != '\0') {
        s.printer = printer;
    }
    if (const char* no_color = std::getenv("NO_COLOR")) s.no_color = *no_color != '\0';
    static constexpr const char* kDriveSettings[] = {"SCORELOOM_DRIVE_A", "SCORELOOM_DRIVE_B",
                                                     "SCORELOOM_DRIVE_C"};
    for (std::size_t i = 0; i < s.drive_folders.size(); ++i) {
        if (const char* folder = std::getenv(kDriveSettings[i])) s.drive_folders[i] = folder;
    }
    return s;
}

bool decide_monochrome(const Settings& settings, bool terminal_has_colours) {
    switch (settings.display) {
        case DisplayChoice::kMonochrome:
            return true;
        case DisplayChoice::kColour:
            return false;
        case DisplayChoice::kAuto:
            break;
    }
    // Reached only for kAuto, since a forced display has returned above.
    return settings.no_color || !terminal_has_colours;
}

}  // namespace scoreloom::platform
