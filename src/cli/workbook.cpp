// Reading a sheet of an Excel workbook: the package's relationships to the workbook and its
// sheets, the shared strings, and the cells of the sheet as the spreadsheet shows them, each
// part read by its reader (workbook_parts.*), with the words of the refusals.
#include "cli/workbook.hpp"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "cli/archive.hpp"
#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "cli/workbook_parts.hpp"
#include "cli/xml.hpp"

namespace scoreloom::cli {

namespace {

// The first bytes of a compound file, the container of the older Office formats (and of a
// workbook locked by a password).
constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

using namespace xlsx;

// The workbook in the archive, with the words of its refusals.
class WorkbookFile {
  public:
    WorkbookFile(const Archive& archive, const std::string& shown_name)
        : archive_(archive), shown_(shown_name) {}

    // The part's name and the problem come from the file: shown so that they cannot act on the
    // terminal.
    [[noreturn]] void damaged(const std::string& part, const std::string& problem) const {
        throw Refusal{"", shown_ + " is a damaged workbook (" +
                              (part.empty() ? "" : printable(part) + ": ") + printable(problem) +
                              "): save it again from the spreadsheet"};
    }

    [[noreturn]] void no_workbook() const {
        if (archive_.has("mimetype")) {
            std::string type;
            try {
                type = archive_.read("mimetype", 256);
            } catch (const ArchiveError&) {
            }
            if (type.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) == 0) {
                throw Refusal{"", shown_ +
                                      " is an OpenDocument spreadsheet, which import does not "
                                      "read: save it as an Excel workbook (.xlsx) or as CSV"};
            }
        }
        throw Refusal{"", shown_ +
                              " is a zip archive that holds no workbook: save the roster as an "
                              "Excel workbook (.xlsx) or as CSV"};
    }

    std::string part(const std::string& name) const {
        try {
            return archive_.read(name, kLargestPart);
        } catch (const ArchiveError& e) {
            if (e.too_large) {
                throw Refusal{"", shown_ + " is not read: its part " + printable(e.entry) + " " +
                                      e.problem + "; save the roster again from the spreadsheet"};
            }
            damaged(e.entry, e.problem);
        }
    }

    void parse(const std::string& name, XmlHandler& handler) const {
        const std::string document = part(name);
        try {
            parse_xml(document, handler);
        } catch (const XmlError& e) {
            damaged(name, e.problem);
        } catch (const Damaged& d) {
            damaged(d.part, d.problem);
        }
    }

  private:
    const Archive& archive_;
    std::string shown_;
};

std::string sheet_list(const std::vector<SheetEntry>& sheets) {
    std::string list;
    for (const SheetEntry& s : sheets)
        list += (list.empty() ? "" : ", ") + quoted(s.name);
    return list;
}

Sheet read_from(const Archive& archive, const std::optional<std::string>& sheet_name,
                const std::string& shown_name) {
    const WorkbookFile file(archive, shown_name);
    if (!archive.has("_rels/.rels")) file.no_workbook();
    RelationshipsReader package("");
    file.parse("_rels/.rels", package);
    const Relationship* document = package.of_type("/officeDocument");
    if (document == nullptr || !archive.has(document->target)) file.no_workbook();
    const std::string workbook_part = document->target;

    WorkbookReader workbook;
    file.parse(workbook_part, workbook);
    if (workbook.root() != "workbook") file.no_workbook();
    const std::vector<SheetEntry>& sheets = workbook.sheets();
    if (sheets.empty()) file.damaged(workbook_part, "it names no sheet");

    const SheetEntry* chosen = &sheets.front();
    if (sheet_name) {
        const auto found = std::find_if(sheets.begin(), sheets.end(),
                                        [&](const SheetEntry& s) { return s.name == *sheet_name; });
        if (found == sheets.end()) {
            throw Refusal{"", shown_name + " has no sheet " + quoted(*sheet_name) +
                                  " (its sheets: " + sheet_list(sheets) +
                                  "): name one of them with --sheet"};
        }
        chosen = &*found;
    }

    const std::string workbook_relationships = relationships_of(workbook_part);
    if (!archive.has(workbook_relationships)) {
        file.damaged(workbook_relationships, "it is not in the archive");
    }
    RelationshipsReader parts(folder_of(workbook_part));
    file.parse(workbook_relationships, parts);
    const Relationship* sheet_part = parts.with_id(chosen->relationship);
    if (sheet_part == nullptr) {
        file.damaged(workbook_part, "sheet " + quoted(chosen->name) + " has no part");
    }

    std::vector<std::string> shared;
    if (const Relationship* strings = parts.of_type("/sharedStrings")) {
        SharedStringsReader reader;
        try {
            file.parse(strings->target, reader);
        } catch (const TooMuchText&) {
            throw Refusal{"", shown_name + " is not read: its shared strings take more than " +
                                  std::to_string(kLargestPart / (1024 * 1024)) +
                                  " MB, far more than a roster's; save the roster on a "
                                  "workbook of its own"};
        }
        shared = reader.take();
    }

    SheetReader reader(shared, sheet_part->target);
    try {
        file.parse(sheet_part->target, reader);
    } catch (const TooMuchText&) {
        throw Refusal{"", shown_name + " is not read: sheet " + quoted(chosen->name) +
                              " holds more than " + std::to_string(kLargestPart / (1024 * 1024)) +
                              " MB of cells, far more than a roster; save the roster on a "
                              "sheet of its own"};
    }
    if (reader.root() != "worksheet") {
        throw Refusal{"", "sheet " + quoted(chosen->name) + " of " + shown_name +
                              " holds no cells (it is a chart or a dialog): name the sheet of "
                              "the names with --sheet (its sheets: " +
                              sheet_list(sheets) + ")"};
    }
    Sheet sheet;
    sheet.name = chosen->name;
    sheet.table.place = "sheet " + quoted(chosen->name) + ", ";
    sheet.table.every_column = true;
    sheet.table.rows = reader.take();
    return sheet;
}

}  // namespace

bool looks_like_workbook(std::string_view bytes) {
    return looks_like_zip(bytes) || bytes.substr(0, kCompoundFile.size()) == kCompoundFile;
}

Sheet read_sheet(std::string_view bytes, const std::optional<std::string>& sheet_name,
                 const std::string& shown_name) {
    if (bytes.substr(0, kCompoundFile.size()) == kCompoundFile) {
        throw Refusal{"", shown_name +
                              " is an Excel 97-2003 workbook (.xls) or one locked by a password, "
                              "which import does not read: save it as an Excel workbook (.xlsx) "
                              "without a password, or as CSV"};
    }
    std::optional<Archive> archive;
    try {
        archive.emplace(bytes);
    } catch (const ArchiveError& e) {
        throw Refusal{"", shown_name + " is a damaged workbook (" + e.problem +
                              "): save it again from the spreadsheet"};
    }
    return read_from(*archive, sheet_name, shown_name);
}

namespace {

// A decimal number as a spreadsheet writes it into its file: an optional minus, digits with or
// without a point, an optional exponent. std::from_chars takes no more than this (strtod would
// also take a plus, hexadecimal and the infinities).
bool plain_decimal(std::string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

// The C locale for the time an object lives, whatever the program's is: a number read and
// written with a point.
class InCLocale {
  public:
    InCLocale() : c_(newlocale(LC_ALL_MASK, "C", nullptr)) {
        if (c_ != nullptr) before_ = uselocale(c_);
    }
    ~InCLocale() {
        if (c_ == nullptr) return;
        uselocale(before_);
        freelocale(c_);
    }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

  private:
    locale_t c_;
    locale_t before_ = nullptr;
};

}  // namespace

// Read with strtod and written with snprintf, in the C locale, as std::from_chars and
// std::to_chars would (their general format is printf's %g): those two bring libm in with them
// (fesetround), which the program would then load at every start.
std::string general_number(std::string_view value) {
    const std::string_view digits = trim(value);
    if (!plain_decimal(digits)) return std::string(value);
    const InCLocale c_locale;
    const std::string text(digits);
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(number)) {
        return std::string(value);
    }
    // A whole number by the cast rather than std::floor, a call into libm too on the usual x86-64.
    if (std::fabs(number) < 1e15 && number == static_cast<double>(static_cast<long long>(number))) {
        return std::to_string(static_cast<long long>(number));
    }
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, "%.15G", number);
    return std::string(buffer, written > 0 ? static_cast<std::size_t>(written) : 0);
}

}  // namespace scoreloom::cli
