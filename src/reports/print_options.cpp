// Reading and creating the print options file.
#include "reports/print_options.hpp"

#include "classes/class_file.hpp"
#include "shell/app.hpp"

namespace scoreloom::reports {

using shell::Place;

std::string print_options_bytes(int page_option) {
    return classes::number_line(page_option);
}

void read_print_options(shell::App& app) {
    if (!app.files.open_read(Place::kPrintOptionsOpen, kPrintOptionsFile)) return;
    long value = 0;
    app.files.read(Place::kOther, [&](std::string_view line) {
        value = classes::parse_number(line, classes::NumberRule::kMustHaveDigits);
    });
    app.page_option = value == 0 ? 0 : 1;
    app.files.close(Place::kOther);
}

void create_print_options_file(shell::App& app) {
    platform::Disk& disk = app.files.disk();
    disk.create(kPrintOptionsFile);
    disk.write(print_options_bytes(0));
    disk.close();
    app.page_option = 0;
}

}  // namespace scoreloom::reports
