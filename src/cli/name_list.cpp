// Turning the lines or CSV rows of a list into the names a class stores.
#include "cli/name_list.hpp"

#include <cstddef>
#include <optional>

#include "cli/csv.hpp"
#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "record/class_record.hpp"

namespace scoreloom::cli {

namespace {

// The names as they will be stored, in the order of FILE; refuses the 51st.
class Roster {
  public:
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

// The columns named by --csv, as indexes into the header's fields.
std::vector<std::size_t> header_columns(const std::vector<std::string>& asked,
                                        const CsvRecord& header) {
    const std::string where = "row " + std::to_string(header.row);
    std::vector<std::size_t> indexes;
    for (const std::string& wanted : asked) {
        if (wanted.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long n = wanted.size() > 9 ? 0 : std::stoul(wanted);
            if (n < 1 || n > header.fields.size()) {
                throw Refusal{where, "there is no column " + wanted + ": the header has " +
                                         std::to_string(header.fields.size()) + " columns"};
            }
            indexes.push_back(n - 1);
            continue;
        }
        std::vector<std::size_t> found;
        for (std::size_t k = 0; k < header.fields.size(); ++k) {
            if (trim(header.fields[k]) == wanted) found.push_back(k);
        }
        if (found.empty()) {
            std::string list;
            for (const std::string& f : header.fields)
                list += (list.empty() ? "" : ", ") + quoted(trim(f));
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

// The name a record gives: its columns' fields joined, or empty when they all are.
std::string joined_name(const CsvRecord& record, const std::vector<std::size_t>& columns,
                        const std::vector<std::string>& asked, const std::string& where) {
    std::string name;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] >= record.fields.size()) {
            const std::size_t n = record.fields.size();
            throw Refusal{where, "the row has " + std::to_string(n) +
                                     (n == 1 ? " field" : " fields") + " and no column " +
                                     quoted(asked[k])};
        }
        // A part left empty (a student with one name) is left out with its separator.
        const std::string_view part = trim(record.fields[columns[k]]);
        if (part.empty()) continue;
        if (!name.empty()) name += ", ";
        name += part;
    }
    return name;
}

}  // namespace

std::vector<std::string> names_from_lines(std::string_view text) {
    skip_byte_order_mark(text);
    Roster roster;
    LineReader lines(text);
    while (const std::optional<TextLine> line = lines.next()) {
        const std::string_view name = trim(line->text);
        if (!name.empty()) roster.add(name, "line " + std::to_string(line->number));
    }
    return roster.names();
}

std::vector<std::string> names_from_csv(std::string_view text,
                                        const std::vector<std::string>& asked) {
    skip_byte_order_mark(text);
    CsvReader reader(text);
    const std::optional<CsvRecord> header = reader.next();
    if (!header) return {};
    const std::vector<std::size_t> columns = header_columns(asked, *header);
    Roster roster;
    while (const std::optional<CsvRecord> record = reader.next()) {
        // An empty line between the rows is no student.
        if (record->fields.size() == 1 && trim(record->fields[0]).empty()) continue;
        const std::string where = "row " + std::to_string(record->row);
        const std::string name = joined_name(*record, columns, asked, where);
        if (!name.empty()) roster.add(name, where);
    }
    return roster.names();
}

}  // namespace scoreloom::cli
