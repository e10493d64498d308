// The print options file PRINTOPT.PRF, which keeps the page option from one run to the next.
#pragma once

#include <string>

namespace scoreloom::shell {
struct App;
}

namespace scoreloom::reports {

inline constexpr const char* kPrintOptionsFile = "PRINTOPT.PRF";

// The file's one line: " 0 " or " 1 " and CR LF.
std::string print_options_bytes(int page_option);

// Start-up: sets the page option from the file; a missing file is created holding 0 by the
// recovery.
void read_print_options(shell::App& app);

// The options screen's rewrite of the file with a new page option, through the gateway: written
// beside the old file and put in its place when whole.
void write_print_options(shell::App& app, int page_option);

// The recovery's own step for a missing file: writes it holding 0 and sets the page option to 0.
// Its failures are not caught here.
void create_print_options_file(shell::App& app);

}  // namespace scoreloom::reports
