// Reading and rewriting the print options file through the gateway.
#include "reports/print_options.hpp"

#include "record/class_file.hpp"
#include "record/print_options.hpp"
#include "ui/app.hpp"

namespace scoreloom::reports {

using record::kPrintOptionsFile;
using record::print_options_bytes;
using ui::Place;

void read_print_options(ui::App& app) {
    if (!app.files.open_read(Place::kPrintOptionsOpen, kPrintOptionsFile)) return;
    // The first number in the file: blank lines before it are passed over.
    long value = 0;
    bool found = false;
    while (!found) {
        if (!app.files.read(Place::kOther, [&](std::string_view line) {
                if (line.find_first_not_of(' ') == std::string_view::npos) return;
                value = record::parse_number(line, record::NumberRule::kMustHaveDigits);
                found = true;
            })) {
            return;
        }
    }
    app.page_option = value == 0 ? 0 : 1;
    app.files.close(Place::kOther);
}

void write_print_options(ui::App& app, int page_option) {
    if (!app.files.create(Place::kOther, kPrintOptionsFile)) return;
    if (!app.files.write(Place::kOther, print_options_bytes(page_option))) return;
    app.files.close(Place::kOther);
}

}  // namespace scoreloom::reports
