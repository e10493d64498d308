// Reading a sheet of an Excel workbook: the package's relationships to the workbook and its
// sheets, the shared strings, and the cells of the sheet as the spreadsheet shows them.
#include "cli/workbook.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/archive.hpp"
#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "cli/xml.hpp"
#include "platform/cp437.hpp"

namespace scoreloom::cli {

namespace {

// The first bytes of a compound file, the container of the older Office formats (and of a
// workbook locked by a password).
constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The last row and column a sheet may have (XFD1048576).
constexpr long kLastRow = 1048576;
constexpr std::size_t kLastColumn = 16384;

// What a cell or row costs beyond its text: counted against kLargestPart too, so that a small
// sheet of many cells that all show one long shared string cannot fill the memory.
constexpr std::size_t kCellCost = sizeof(TableCell);
constexpr std::size_t kRowCost = sizeof(TableRow);

// A part of the workbook that is not as a workbook writes it.
struct Damaged {
    std::string part;
    std::string problem;
};

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Text of a string cell with the escapes of characters XML cannot hold (_x000D_) as the
// characters they stand for.
std::string unescaped(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            const auto [end, ec] =
                std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            if (ec == std::errc() && end == text.data() + i + 6) {
                platform::cp437::append_utf8(out, static_cast<char32_t>(code));
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// The folder of a part, with its slash: "xl/" for "xl/workbook.xml".
std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The part a relationship's target names, from the folder of the part it belongs to.
std::string resolved(const std::string& folder, std::string_view target) {
    std::string path =
        target.substr(0, 1) == "/" ? std::string(target.substr(1)) : folder + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string joined;
    for (const std::string& segment : segments)
        joined += (joined.empty() ? "" : "/") + segment;
    return joined;
}

// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relationships_of(const std::string& part) {
    const std::string folder = folder_of(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // the part, resolved
};

class RelationshipsReader final : public XmlHandler {
  public:
    explicit RelationshipsReader(std::string folder) : folder_(std::move(folder)) {}
    void start(std::string_view name, const std::vector<XmlAttribute>& attributes) override {
        if (name != "Relationship") return;
        const auto mode = attribute(attributes, "TargetMode");
        if (mode && *mode == "External") return;
        relationships_.push_back(
            Relationship{std::string(attribute(attributes, "Id").value_or("")),
                         std::string(attribute(attributes, "Type").value_or("")),
                         resolved(folder_, attribute(attributes, "Target").value_or(""))});
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}

    // The first relationship whose type ends so, or nothing.
    const Relationship* of_type(std::string_view type_end) const {
        for (const Relationship& r : relationships_) {
            if (ends_with(r.type, type_end)) return &r;
        }
        return nullptr;
    }
    const Relationship* with_id(std::string_view id) const {
        for (const Relationship& r : relationships_) {
            if (r.id == id) return &r;
        }
        return nullptr;
    }

  private:
    std::string folder_;
    std::vector<Relationship> relationships_;
};

// The first element's name: what a part holds.
class RootReader : public XmlHandler {
  public:
    void start(std::string_view name, const std::vector<XmlAttribute>&) override {
        if (depth_++ == 0) root_ = name;
    }
    void end(std::string_view) override { --depth_; }
    void text(std::string_view) override {}
    const std::string& root() const { return root_; }

  protected:
    int depth_ = 0;

  private:
    std::string root_;
};

struct SheetEntry {
    std::string name;
    std::string relationship;
};

// The sheets of a workbook in the order of their tabs.
class WorkbookReader final : public RootReader {
  public:
    void start(std::string_view name, const std::vector<XmlAttribute>& attributes) override {
        RootReader::start(name, attributes);
        if (name != "sheet") return;
        sheets_.push_back(
            SheetEntry{std::string(attribute(attributes, "name").value_or("")),
                       std::string(attribute(attributes, "id", "relationships").value_or(""))});
    }
    const std::vector<SheetEntry>& sheets() const { return sheets_; }

  private:
    std::vector<SheetEntry> sheets_;
};

// A part whose strings or cells would take more than kLargestPart in memory.
struct TooMuchText {};

// The shared strings: each the text of its runs, without their phonetic guides.
class SharedStringsReader final : public XmlHandler {
  public:
    void start(std::string_view name, const std::vector<XmlAttribute>&) override {
        if (name == "si") {
            in_item_ = true;
            item_.clear();
        } else if (name == "rPh") {
            in_phonetic_ = true;
        } else if (name == "t") {
            in_text_ = in_item_ && !in_phonetic_;
        }
    }
    void end(std::string_view name) override {
        if (name == "si") {
            strings_.push_back(unescaped(item_));
            spent_ += strings_.back().size() + sizeof(std::string);
            if (spent_ > kLargestPart) throw TooMuchText{};
            in_item_ = false;
        } else if (name == "rPh") {
            in_phonetic_ = false;
        } else if (name == "t") {
            in_text_ = false;
        }
    }
    void text(std::string_view text) override {
        if (in_text_) item_ += text;
    }
    std::vector<std::string> take() { return std::move(strings_); }

  private:
    bool in_item_ = false;
    bool in_phonetic_ = false;
    bool in_text_ = false;
    std::string item_;
    std::vector<std::string> strings_;
    std::size_t spent_ = 0;
};

// The cells of a worksheet that hold text, row by row.
class SheetReader final : public RootReader {
  public:
    SheetReader(const std::vector<std::string>& shared, std::string part)
        : shared_(shared), part_(std::move(part)) {}

    void start(std::string_view name, const std::vector<XmlAttribute>& attributes) override {
        RootReader::start(name, attributes);
        if (name == "sheetData") {
            in_data_ = true;
        } else if (!in_data_) {
            return;
        } else if (name == "row") {
            start_row(attributes);
        } else if (name == "c") {
            start_cell(attributes);
        } else if (name == "v") {
            in_value_ = in_cell_;
        } else if (name == "is") {
            in_inline_ = in_cell_;
        } else if (name == "rPh") {
            in_phonetic_ = true;
        } else if (name == "t") {
            in_text_ = in_inline_ && !in_phonetic_;
        }
    }
    void end(std::string_view name) override {
        RootReader::end(name);
        if (name == "sheetData") {
            in_data_ = false;
        } else if (name == "row") {
            end_row();
        } else if (name == "c") {
            end_cell();
        } else if (name == "v") {
            in_value_ = false;
        } else if (name == "is") {
            in_inline_ = false;
        } else if (name == "rPh") {
            in_phonetic_ = false;
        } else if (name == "t") {
            in_text_ = false;
        }
    }
    void text(std::string_view text) override {
        if (in_value_) value_ += text;
        if (in_text_) inline_ += text;
    }
    std::vector<TableRow> take() {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const TableRow& a, const TableRow& b) { return a.number < b.number; });
        return std::move(rows_);
    }

  private:
    [[noreturn]] void damaged(const std::string& problem) const { throw Damaged{part_, problem}; }

    void start_row(const std::vector<XmlAttribute>& attributes) {
        long number = row_.number + 1;
        if (const auto r = attribute(attributes, "r")) {
            number = 0;
            const auto [end, ec] = std::from_chars(r->data(), r->data() + r->size(), number);
            if (ec != std::errc() || end != r->data() + r->size()) number = 0;
        }
        if (number < 1 || number > kLastRow) damaged("a row numbered out of the sheet");
        row_.number = static_cast<int>(number);
        row_.cells.clear();
        next_column_ = 0;
    }

    void start_cell(const std::vector<XmlAttribute>& attributes) {
        in_cell_ = true;
        value_.clear();
        inline_.clear();
        type_ = attribute(attributes, "t").value_or("n");
        column_ = next_column_;
        if (const auto r = attribute(attributes, "r")) {
            std::size_t column = 0;
            std::size_t letters = 0;
            while (letters < r->size() && (*r)[letters] >= 'A' && (*r)[letters] <= 'Z') {
                column = column * 26 + static_cast<std::size_t>((*r)[letters] - 'A' + 1);
                if (++letters > 3) break;
            }
            if (letters == 0 || letters > 3 || column > kLastColumn) {
                damaged("a cell named \"" + std::string(*r) + "\"");
            }
            column_ = column - 1;
        }
        if (column_ >= kLastColumn) damaged("a cell beyond the last column");
        next_column_ = column_ + 1;
    }

    // The text the cell shows.
    std::string shown() const {
        if (type_ == "s") {
            const std::string_view index = trim(value_);
            std::size_t n = 0;
            const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), n);
            if (ec != std::errc() || end != index.data() + index.size() || n >= shared_.size()) {
                damaged("a cell names shared string " + std::string(index) + " of " +
                        std::to_string(shared_.size()));
            }
            return shared_[n];
        }
        if (type_ == "inlineStr") return unescaped(inline_);
        if (type_ == "str") return unescaped(value_);
        if (type_ == "b") {
            if (trim(value_) == "1") return "TRUE";
            if (trim(value_) == "0") return "FALSE";
            return value_;
        }
        if (type_ == "e" || type_ == "d") return value_;
        return value_.empty() ? std::string() : general_number(value_);
    }

    void end_cell() {
        if (!in_cell_) return;
        in_cell_ = false;
        std::string text = shown();
        if (text.empty()) return;
        spend(text.size() + kCellCost);
        row_.cells.push_back(TableCell{column_, std::move(text)});
    }

    void end_row() {
        if (row_.cells.empty()) return;
        spend(kRowCost);
        std::stable_sort(
            row_.cells.begin(), row_.cells.end(),
            [](const TableCell& a, const TableCell& b) { return a.column < b.column; });
        rows_.push_back(row_);
        row_.cells.clear();
    }

    void spend(std::size_t bytes) {
        spent_ += bytes;
        if (spent_ > kLargestPart) throw TooMuchText{};
    }

    const std::vector<std::string>& shared_;
    std::string part_;
    bool in_data_ = false;
    bool in_cell_ = false;
    bool in_value_ = false;
    bool in_inline_ = false;
    bool in_phonetic_ = false;
    bool in_text_ = false;
    std::string type_;
    std::string value_;
    std::string inline_;
    std::size_t column_ = 0;
    std::size_t next_column_ = 0;
    TableRow row_;
    std::vector<TableRow> rows_;
    std::size_t spent_ = 0;
};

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

std::string general_number(std::string_view value) {
    const std::string_view digits = trim(value);
    double number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number)) {
        return std::string(value);
    }
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        return std::to_string(static_cast<long long>(number));
    }
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 15);
    std::string shown(buffer, written.ptr);
    std::replace(shown.begin(), shown.end(), 'e', 'E');
    return shown;
}

}  // namespace scoreloom::cli
