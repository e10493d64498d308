// Reading the parts of an Excel workbook: paths of parts, relationships, shared strings and the
// cells of a worksheet.
#include "cli/workbook_parts.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "cli/text.hpp"
#include "cli/workbook.hpp"
#include "platform/cp437.hpp"

namespace scoreloom::cli::xlsx {

namespace {

// The last row and column a sheet may have (XFD1048576).
constexpr long kLastRow = 1048576;
// Column XFD counted from 1: 24 * 676 + 6 * 26 + 4. A column counted from 0 must stay below it.
constexpr std::size_t kLastColumn = 16384;

// What a cell or row costs beyond its text: counted against kLargestPart too, so that a small
// sheet of many cells that all show one long shared string cannot fill the memory.
constexpr std::size_t kCellCost = sizeof(TableCell);
constexpr std::size_t kRowCost = sizeof(TableRow);

bool ends_with(std::string_view s, std::string_view end) {
    // The size is compared first, as the subtraction would wrap around for a text shorter than the
    // ending.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Text of a string cell with the escapes of characters XML cannot hold (_x000D_) as the
// characters they stand for.
std::string unescaped(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // An escape takes seven characters, the underscores at i and i + 6 and the digits between
        // i + 2 and i + 5; the size test keeps these reads inside the text.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            const auto [end, ec] =
                std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            // from_chars stops at the first character that is no hexadecimal digit, so the end
            // test demands all four. _x00G0_ therefore stays as written. The result is not scanned
            // again: _x005F_x000D_ gives the plain text _x000D_.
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

}  // namespace

// The folder of a part, with its slash: "xl/" for "xl/workbook.xml".
std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The part a relationship's target names, from the folder of the part it belongs to.
std::string resolved(const std::string& folder, std::string_view target) {
    // A target with a leading slash counts from the root of the package and leaves the folder out.
    std::string path =
        target.substr(0, 1) == "/" ? std::string(target.substr(1)) : folder + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // A path that ends in a slash gives one last empty segment, dropped below; start then passes
    // the size and the loop ends.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            // From "xl/worksheets/", the target "../sharedStrings.xml" gives
            // "xl/sharedStrings.xml". A ".." above the root is ignored.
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

void RelationshipsReader::start(std::string_view name,
                                const std::vector<XmlAttribute>& attributes) {
    if (name != "Relationship") return;
    const auto mode = attribute(attributes, "TargetMode");
    // An external target is an address outside the package, which must not be resolved as the name
    // of a part.
    if (mode && *mode == "External") return;
    relationships_.push_back(
        Relationship{std::string(attribute(attributes, "Id").value_or("")),
                     std::string(attribute(attributes, "Type").value_or("")),
                     resolved(folder_, attribute(attributes, "Target").value_or(""))});
}

// Types are URIs whose beginnings differ between the transitional and strict forms of the format,
// so only the ending is compared. The pointer is into relationships_, and holds while the reader
// lives and parses nothing more.
const Relationship* RelationshipsReader::of_type(std::string_view type_end) const {
    for (const Relationship& r : relationships_) {
        if (ends_with(r.type, type_end)) return &r;
    }
    return nullptr;
}

const Relationship* RelationshipsReader::with_id(std::string_view id) const {
    for (const Relationship& r : relationships_) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

void SharedStringsReader::start(std::string_view name, const std::vector<XmlAttribute>&) {
    if (name == "si") {
        // item_ is cleared once per item, not per "t", so that the runs of a formatted string join
        // into one text.
        in_item_ = true;
        item_.clear();
    } else if (name == "rPh") {
        in_phonetic_ = true;
    } else if (name == "t") {
        // A phonetic guide has "t" elements of its own; in_phonetic_, set by the "rPh" around
        // them, keeps their text out.
        in_text_ = in_item_ && !in_phonetic_;
    }
}

void SharedStringsReader::end(std::string_view name) {
    if (name == "si") {
        // Empty strings are kept too: cells name a string by its position, and leaving one out
        // would shift those after it.
        strings_.push_back(unescaped(item_));
        // The string object is counted as well, so that a long run of empty strings also reaches
        // the limit.
        spent_ += strings_.back().size() + sizeof(std::string);
        if (spent_ > kLargestPart) throw TooMuchText{};
        in_item_ = false;
    } else if (name == "rPh") {
        in_phonetic_ = false;
    } else if (name == "t") {
        in_text_ = false;
    }
}

void SheetReader::start(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    // Called before any return below, so that the root's name is recorded and the depth stays even
    // with end.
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
        // Text is gathered only inside a cell; a "v" elsewhere sets nothing.
        in_value_ = in_cell_;
    } else if (name == "is") {
        in_inline_ = in_cell_;
    } else if (name == "rPh") {
        in_phonetic_ = true;
    } else if (name == "t") {
        in_text_ = in_inline_ && !in_phonetic_;
    }
}

void SheetReader::end(std::string_view name) {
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

std::vector<TableRow> SheetReader::take() {
    // The file's rows may come in any order; those with the same number keep the order of the
    // file. The rows are moved out, so this is called once, after the parse.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const TableRow& a, const TableRow& b) { return a.number < b.number; });
    return std::move(rows_);
}

void SheetReader::start_row(const std::vector<XmlAttribute>& attributes) {
    // A row without "r" follows the one before it. row_ keeps its number after end_row, even for a
    // row that held nothing, and starts at 0, which makes the first row 1.
    long number = row_.number + 1;
    if (const auto r = attribute(attributes, "r")) {
        number = 0;
        const auto [end, ec] = std::from_chars(r->data(), r->data() + r->size(), number);
        // A number with anything after it, such as "12a", becomes 0 and is refused by the range
        // test below.
        if (ec != std::errc() || end != r->data() + r->size()) number = 0;
    }
    if (number < 1 || number > kLastRow) damaged("a row numbered out of the sheet");
    row_.number = static_cast<int>(number);
    row_.cells.clear();
    next_column_ = 0;
}

void SheetReader::start_cell(const std::vector<XmlAttribute>& attributes) {
    in_cell_ = true;
    value_.clear();
    inline_.clear();
    type_ = attribute(attributes, "t").value_or("n");
    column_ = next_column_;
    if (const auto r = attribute(attributes, "r")) {
        std::size_t column = 0;
        std::size_t letters = 0;
        // Letters are digits in base 26 with A as 1: "AB7" gives 1 * 26 + 2 = 28, stored as column
        // 27. Stopping at the fourth letter keeps the sum small. The row digits are not read; the
        // row element gives the number.
        while (letters < r->size() && (*r)[letters] >= 'A' && (*r)[letters] <= 'Z') {
            column = column * 26 + static_cast<std::size_t>((*r)[letters] - 'A' + 1);
            if (++letters > 3) break;
        }
        if (letters == 0 || letters > 3 || column > kLastColumn) {
            damaged("a cell named \"" + std::string(*r) + "\"");
        }
        column_ = column - 1;
    }
    // Catches a cell without "r" that follows one in the last column.
    if (column_ >= kLastColumn) damaged("a cell beyond the last column");
    next_column_ = column_ + 1;
}

std::string SheetReader::shown() const {
    if (type_ == "s") {
        const std::string_view index = trim(value_);
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), n);
        // Positions count from 0, so n must be below the size. An empty value fails in from_chars
        // and is refused too.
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
    // Numbers, and types not named above. An empty value, as of a cell with formatting alone,
    // stays empty and end_cell drops it.
    return value_.empty() ? std::string() : general_number(value_);
}

void SheetReader::end_cell() {
    // An end without a start taken by start_cell, as outside "sheetData", adds nothing.
    if (!in_cell_) return;
    in_cell_ = false;
    std::string text = shown();
    // A cell without text still used up its column, as start_cell has already moved next_column_
    // on.
    if (text.empty()) return;
    spend(text.size() + kCellCost);
    row_.cells.push_back(TableCell{column_, std::move(text)});
}

void SheetReader::end_row() {
    if (row_.cells.empty()) return;
    spend(kRowCost);
    // TableRow::at searches by column and needs this order. Of two cells in one column, the first
    // in the file stays first and is the one found.
    std::stable_sort(row_.cells.begin(), row_.cells.end(),
                     [](const TableCell& a, const TableCell& b) { return a.column < b.column; });
    rows_.push_back(row_);
    row_.cells.clear();
}

// Called before a cell or row is stored. The exception passes through the parse to read_from,
// which words the refusal with the sheet's name.
void SheetReader::spend(std::size_t bytes) {
    spent_ += bytes;
    if (spent_ > kLargestPart) throw TooMuchText{};
}

}  // namespace scoreloom::cli::xlsx
