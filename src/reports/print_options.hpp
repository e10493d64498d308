// The print options file PRINTOPT.PRF, read at start-up and rewritten by the options screen,
// through the gateway.
#pragma once

namespace scoreloom::ui {
struct App;
}

namespace scoreloom::reports {

// Start-up: sets the page option from the file; a missing file is created holding 0 by the
// recovery.
void read_print_options(ui::App& app);

// The options screen's rewrite of the file with a new page option, through the gateway: written
// beside the old file and put in its place when whole.
void write_print_options(ui::App& app, int page_option);

}  // namespace scoreloom::reports
