// Text read a record at a time with the number a message gives it (the lines of a plain list, the
// rows of CSV), and CSV fields and rows as the commands write them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreloom::cli {

// The text without a UTF-8 byte-order mark at its start.
void skip_byte_order_mark(std::string_view& text);

// A line of text and its number, counted from 1 as a text editor counts them.
struct TextLine {
    std::string_view text;  // without its line end (LF, or CR LF)
    int number = 0;
};

// Reads text a line at a time; a last line with no line end is a line, an empty text has none.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<TextLine> next();

  private:
    std::string_view text_;
    int number_ = 0;
};

// One CSV record (RFC 4180) and the row it is, the first being row 1: a row may span lines, since
// a quoted field may hold line ends.
struct CsvRecord {
    std::vector<std::string> fields;
    int row = 0;
};

// Reads the records of CSV text: fields separated by the delimiter (a comma, a semicolon or a
// tab), records by CR LF or LF; a field in double quotes may hold delimiters, line ends and
// doubled quotes, and blanks around it are dropped. A quote never closed, or text after a closing
// quote, is a Refusal at "row N".
class CsvReader {
  public:
    explicit CsvReader(std::string_view text, char delimiter = ',')
        : text_(text), delimiter_(delimiter) {}

    // The next record, or nothing at the end of the text.
    std::optional<CsvRecord> next();

  private:
    bool at_record_end() const;
    bool is_padding(char c) const;
    std::string read_quoted(const std::string& where);

    std::string_view text_;
    char delimiter_;
    std::size_t pos_ = 0;
    int row_ = 0;
};

// The delimiter of CSV text, found from its header row outside quotes: the comma, semicolon or
// tab it holds most (a tie goes to the tab, then the semicolon), a comma when it holds none.
char find_delimiter(std::string_view text);

// The delimiter as the dry run names it: a comma or semicolon in quotes, or "tabs".
std::string delimiter_in_words(char delimiter);

// One CSV field: a text beginning with = + - or @ gets a leading apostrophe, so that a
// spreadsheet does not take it for a formula; quoted when it holds a comma, a quote or a line
// break, with its quotes doubled.
std::string csv_text(std::string_view text);

// The fields (each already a CSV field) as one CSV row, ended by CR LF.
std::string csv_row(const std::vector<std::string>& fields);

}  // namespace scoreloom::cli
