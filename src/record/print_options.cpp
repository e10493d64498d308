// The bytes of the print options file and its creation.
#include "record/print_options.hpp"

#include "record/class_file.hpp"

namespace scoreloom::record {

std::string print_options_bytes(int page_option) {
    return number_line(page_option);
}

void create_print_options_file(platform::Disk& disk) {
    disk.create(kPrintOptionsFile);
    disk.write(print_options_bytes(0));
    disk.close();
}

}  // namespace scoreloom::record
