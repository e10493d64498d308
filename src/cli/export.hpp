// scoreloom export: classes as CSV for spreadsheets and school systems.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"
#include "record/class_record.hpp"

namespace scoreloom::platform {
class FileCalls;
}

namespace scoreloom::cli {

// "export N": class N on the output. "export --all DIR": one file a class in the folder DIR, each
// named by file_name_for and written whole or not at all; the names written go to the output.
// Every file is written and flushed under a temporary name before any takes its name, then the
// folder is flushed once. "export N --xlsx FILE" and "export --all --xlsx FILE": class N, or every
// class, as a workbook (workbook_bytes) in FILE, written and flushed under a temporary name beside
// it and renamed over it; nothing goes to the output. A FILE that names one of the files the
// program keeps in class_folder (the folder of the disk), or anything in its grade history, is
// refused. Status 1 for a class, a file or a folder that fails, 2 for a usage error.
int export_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                   std::ostream& err, const std::string& class_folder = ".");

// The same, with the files of --all and the workbook written through these file calls.
int export_command(const std::vector<std::string>& args, platform::Disk& folder,
                   platform::FileCalls& calls, std::ostream& out, std::ostream& err,
                   const std::string& class_folder = ".");

// The class as CSV (CR LF line ends, quoted where needed): a header row of No., Student, each
// assignment as "DESCRIPTION (DATE) xWEIGHT" and Average; then one row a student in roster
// order with the grades (EX when excused) and the average as the summary averages screen shows
// it, or NO GRADES.
std::string class_csv(const record::ClassRecord& record);

// "01 ALGEBRA I.csv", "03 ESPAÑOL 2.csv": the number as two digits, a blank and the subject, its
// characters outside printable ASCII as the screen shows them (in UTF-8), with "_" for what a file
// system cannot hold or a shell reads as its own (/ \ : * ? " < > | $ ` ' ! & ; ( ) [ ] { } # ~ %
// ^ =), for a control code and for the non-breaking blank (255).
std::string file_name_for(int number, std::string_view subject);

}  // namespace scoreloom::cli
