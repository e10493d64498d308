// Turning the lines of a list, or the rows of a table, into the names a class stores.
#include "cli/name_list.hpp"

#include <cstddef>
#include <optional>

#include "cli/csv.hpp"  // skip_byte_order_mark, LineReader
#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "record/class_record.hpp"

namespace scoreloom::cli {

namespace {

// The names as they will be stored, in the order of FILE; refuses the 51st.
class Roster {
  public:
    // The count is tested before the text is converted, so with 50 names held the next is refused
    // for the number even if it could not be stored either. The message spells out 51st and 50, so
    // it must change together with kMaxStudents.
    void add(std::string_view text, const std::string& where) {
        if (names_.size() == static_cast<std::size_t>(record::kMaxStudents)) {
            throw Refusal{where, "a 51st name; a class holds at most 50 students"};
        }
        names_.push_back(to_stored(text, "the name", record::kNameLength, where));
    }
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
};

// The header's fields: a CSV record's every field, a sheet's cells up to its last one.
std::vector<std::string> header_fields(const TableRow& header) {
    std::vector<std::string> fields;
    // Sizing by the last cell's column relies on the cells being in ascending column order;
    // otherwise the loop below would write past the end. Cells at columns 0 and 3 give four
    // fields, with 1 and 2 left empty.
    if (!header.cells.empty()) fields.resize(header.cells.back().column + 1);
    for (const TableCell& cell : header.cells)
        fields[cell.column] = cell.text;
    return fields;
}

// The columns named by --columns, as indexes into the header's fields.
std::vector<std::size_t> header_columns(const std::vector<std::string>& asked,
                                        const std::vector<std::string>& header,
                                        const std::string& where) {
    // One index for each entry of asked, in the same order: joined_name relies on this to quote
    // asked[k] for columns[k], and the parts of a name follow the order asked for, not that of the
    // header.
    std::vector<std::size_t> indexes;
    for (const std::string& wanted : asked) {
        // Digits alone are a position, so a header whose text is 2024 cannot be picked by that
        // text, only by its number.
        if (wanted.find_first_not_of("0123456789") == std::string::npos) {
            // More than nine digits become 0, which the range test below refuses, so a huge number
            // never reaches stoul to overflow it.
            const unsigned long n = wanted.size() > 9 ? 0 : std::stoul(wanted);
            if (n < 1 || n > header.size()) {
                throw Refusal{where, "there is no column " + wanted + ": the header has " +
                                         std::to_string(header.size()) + " columns"};
            }
            indexes.push_back(n - 1);
            continue;
        }
        std::vector<std::size_t> found;
        for (std::size_t k = 0; k < header.size(); ++k) {
            // Blanks around the header's text are ignored, but the rest must match exactly,
            // capitals included.
            if (trim(header[k]) == wanted) found.push_back(k);
        }
        if (found.empty()) {
            std::string list;
            for (const std::string& f : header) {
                if (!trim(f).empty()) list += (list.empty() ? "" : ", ") + quoted(trim(f));
            }
            throw Refusal{where, "the header has no column " + quoted(wanted) +
                                     " (its columns: " + list + ")"};
        }
        if (found.size() > 1) {
            throw Refusal{where, "the header has two columns " + quoted(wanted) + " (" +
                                     std::to_string(found[0] + 1) + " and " +
                                     std::to_string(found[1] + 1) +
                                     "): name the one meant by its number"};
        }
        indexes.push_back(found[0]);
    }
    return indexes;
}

// The name a row gives: its columns' fields joined, or empty when they all are. A CSV record
// that ends before a column is refused.
std::string joined_name(const Table& table, const TableRow& row,
                        const std::vector<std::size_t>& columns,
                        const std::vector<std::string>& asked, const std::string& where) {
    std::string name;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        // Comparing an index with the number of cells makes sense only where a row lists its
        // fields without gaps. A record of two fields asked for column 3 (index 2) is refused
        // here, while a table with every_column set goes straight to row.at.
        if (!table.every_column && columns[k] >= row.cells.size()) {
            const std::size_t n = row.cells.size();
            throw Refusal{where, "the row has " + std::to_string(n) +
                                     (n == 1 ? " field" : " fields") + " and no column " +
                                     quoted(asked[k])};
        }
        // A part left empty (a student with one name) is left out with its separator.
        const std::string_view part = trim(row.at(columns[k]));
        if (part.empty()) continue;
        // The separator goes in only once the name has text, so the fields "Lee", "" and "Ann"
        // give "Lee, Ann", and "" followed by "Ann" gives just "Ann".
        if (!name.empty()) name += ", ";
        name += part;
    }
    return name;
}

// The place is put directly before the word row, so it has to bring its own separator.
std::string where_is(const Table& table, const TableRow& row) {
    return table.place + "row " + std::to_string(row.number);
}

}  // namespace

std::vector<std::string> names_from_lines(std::string_view text) {
    // This comes before the lines are split, or the mark would become part of the first name.
    skip_byte_order_mark(text);
    Roster roster;
    LineReader lines(text);
    while (const std::optional<TextLine> line = lines.next()) {
        const std::string_view name = trim(line->text);
        // The place is the reader's line number, not a count of the names so far, so skipped empty
        // lines do not shift it.
        if (!name.empty()) roster.add(name, "line " + std::to_string(line->number));
    }
    return roster.names();
}

std::vector<std::string> names_from_table(const Table& table,
                                          const std::vector<std::string>& asked) {
    // An empty table has no front row to take as header, so it gives no names and the columns
    // asked for are not checked.
    if (table.rows.empty()) return {};
    const TableRow& header = table.rows.front();
    // The columns are settled once, before a row is read, so a wrong column is refused ahead of a
    // bad name further down.
    const std::vector<std::size_t> columns =
        header_columns(asked, header_fields(header), where_is(table, header));
    Roster roster;
    // Starts at 1 to pass the header. The test for an empty line must stay ahead of joined_name,
    // which would refuse its single field as too short when a later column is asked for.
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        const TableRow& row = table.rows[r];
        // An empty line between the records is no student.
        if (row.cells.size() == 1 && trim(row.cells[0].text).empty()) continue;
        const std::string where = where_is(table, row);
        const std::string name = joined_name(table, row, columns, asked, where);
        // A row may hold text in other columns and still be passed over, when the ones asked for
        // are all empty.
        if (!name.empty()) roster.add(name, where);
    }
    return roster.names();
}

// No row is taken as a header here: text in the first row is stored as a name like the rest.
std::vector<std::string> names_from_rows(const Table& table) {
    Roster roster;
    for (const TableRow& row : table.rows) {
        std::vector<std::string_view> texts;
        for (const TableCell& cell : row.cells) {
            if (!trim(cell.text).empty()) texts.push_back(trim(cell.text));
        }
        if (texts.empty()) continue;
        const std::string where = where_is(table, row);
        // Cells holding only blanks were dropped above, so a name beside a blank cell passes,
        // while "Lee" beside "Ann" is refused because nothing tells which is the name or how to
        // join them.
        if (texts.size() > 1) {
            std::string list;
            for (const std::string_view text : texts)
                list += (list.empty() ? "" : ", ") + excerpt(text);
            throw Refusal{where, "the row holds " + std::to_string(texts.size()) + " cells (" +
                                     list +
                                     "), and without --columns a sheet is read one name a row: "
                                     "name the columns of the names with --columns"};
        }
        roster.add(texts.front(), where);
    }
    return roster.names();
}

}  // namespace scoreloom::cli
