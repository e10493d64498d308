// Reading lines and CSV records with their numbers; writing CSV fields and rows.
#include "cli/csv.hpp"

#include <utility>

#include "cli/refusal.hpp"
#include "cli/text.hpp"

namespace scoreloom::cli {

// Splits text into numbered lines or CSV records, guesses the delimiter from the header row, and
// builds CSV fields and rows for output. Both readers hold a view of the caller's text, which must
// outlive them, and advance through it with each call until they return nothing. Malformed quoting
// leaves as a Refusal naming the row. In writing, fields go through the quoting step first, since
// joining a row adds only commas and the line end.
void skip_byte_order_mark(std::string_view& text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
}

std::optional<TextLine> LineReader::next() {
    if (text_.empty()) return std::nullopt;
    const std::size_t end = text_.find('\n');
    std::string_view line = text_.substr(0, end);
    // With no line feed left, the rest is the last line. A final line feed adds no empty line:
    // "a\r\nb\n" gives "a" as 1 and "b" as 2.
    text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return TextLine{line, ++number_};
}

std::optional<CsvRecord> CsvReader::next() {
    if (pos_ >= text_.size()) return std::nullopt;
    CsvRecord record;
    record.row = ++row_;
    const std::string where = "row " + std::to_string(row_);
    for (;;) {
        // A separate position looks past the blanks, and pos_ follows only if a quote comes next;
        // an unquoted field thus keeps its leading blanks.
        std::size_t p = pos_;
        while (p < text_.size() && is_padding(text_[p]))
            ++p;
        std::string field;
        if (p < text_.size() && text_[p] == '"') {
            pos_ = p;
            field = read_quoted(where);
            while (pos_ < text_.size() && is_padding(text_[pos_]))
                ++pos_;
        } else {
            while (pos_ < text_.size() && text_[pos_] != delimiter_ && !at_record_end())
                field += text_[pos_++];
        }
        record.fields.push_back(std::move(field));
        // Tested after the field is stored, so "a," gives two fields, the second empty.
        if (pos_ >= text_.size()) return record;
        if (text_[pos_] == delimiter_) {
            ++pos_;
            continue;
        }
        if (at_record_end()) {
            pos_ += text_[pos_] == '\r' ? 2 : 1;
            return record;
        }
        throw Refusal{where, "text follows the closing quote of a field"};
    }
}

// Needs pos_ inside the text. A carriage return without a line feed after it is ordinary field
// text.
bool CsvReader::at_record_end() const {
    return text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
}

// The blanks around a quoted field; a tab that separates the fields is none.
bool CsvReader::is_padding(char c) const {
    return c != delimiter_ && is_blank(c);
}

// Starts with pos_ on the opening quote and leaves it just past the closing one; a doubled quote
// inside yields one quote.
std::string CsvReader::read_quoted(const std::string& where) {
    std::string value;
    ++pos_;  // the opening quote
    for (;;) {
        if (pos_ >= text_.size()) throw Refusal{where, "a quoted field is never closed"};
        const char c = text_[pos_++];
        if (c != '"') {
            value += c;
        } else if (pos_ < text_.size() && text_[pos_] == '"') {
            value += '"';
            ++pos_;
        } else {
            return value;
        }
    }
}

char find_delimiter(std::string_view text) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips the state twice and so changes nothing. Line feeds within quotes
        // are skipped before the break, so a header may span lines.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n') break;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
    if (semicolons > 0 && semicolons >= commas) return ';';
    return ',';
}

std::string delimiter_in_words(char delimiter) {
    if (delimiter == '\t') return "tabs";
    return std::string("\"") + delimiter + "\"";
}

std::string csv_text(std::string_view text) {
    std::string field(text);
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1".
    if (!field.empty() &&
        (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@')) {
        field.insert(field.begin(), '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csv_row(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        row += fields[i];
    }
    return row + "\r\n";
}

}  // namespace scoreloom::cli
