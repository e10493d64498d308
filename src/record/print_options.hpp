// The print options file PRINTOPT.PRF, which keeps the page option from one run to the next: its
// name, its bytes and its creation on a disk.
#pragma once

#include <string>

#include "platform/disk.hpp"

namespace scoreloom::record {

inline constexpr const char* kPrintOptionsFile = "PRINTOPT.PRF";

// The file's one line: " 0 " or " 1 " and CR LF.
std::string print_options_bytes(int page_option);

// Writes the file holding 0 straight on the disk; its failures are not caught here.
void create_print_options_file(platform::Disk& disk);

}  // namespace scoreloom::record
