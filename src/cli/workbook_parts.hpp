// The readers of the parts of an Excel workbook, each a handler of the XML of its part: the
// relationships of a part, the sheets of the workbook, the shared strings and the cells of a
// worksheet, with what they refuse.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/table.hpp"
#include "cli/xml.hpp"

namespace scoreloom::cli::xlsx {

// A part of the workbook that is not as a workbook writes it.
struct Damaged {
    std::string part;
    std::string problem;
};

// A part whose strings or cells would take more than kLargestPart in memory.
struct TooMuchText {};

// The folder of a part, with its slash: "xl/" for "xl/workbook.xml".
std::string folder_of(const std::string& part);
// The part a relationship's target names, from the folder of the part it belongs to.
std::string resolved(const std::string& folder, std::string_view target);
// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relationships_of(const std::string& part);

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // the part, resolved
};

class RelationshipsReader final : public XmlHandler {
  public:
    explicit RelationshipsReader(std::string folder) : folder_(std::move(folder)) {}
    void start(std::string_view name, const std::vector<XmlAttribute>& attributes) override;
    void end(std::string_view) override {}
    void text(std::string_view) override {}

    // The first relationship whose type ends so, or nothing.
    const Relationship* of_type(std::string_view type_end) const;
    const Relationship* with_id(std::string_view id) const;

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

// The shared strings: each the text of its runs, without their phonetic guides.
class SharedStringsReader final : public XmlHandler {
  public:
    void start(std::string_view name, const std::vector<XmlAttribute>&) override;
    void end(std::string_view name) override;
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

    void start(std::string_view name, const std::vector<XmlAttribute>& attributes) override;
    void end(std::string_view name) override;
    void text(std::string_view text) override {
        if (in_value_) value_ += text;
        if (in_text_) inline_ += text;
    }
    std::vector<TableRow> take();

  private:
    [[noreturn]] void damaged(const std::string& problem) const { throw Damaged{part_, problem}; }

    void start_row(const std::vector<XmlAttribute>& attributes);
    void start_cell(const std::vector<XmlAttribute>& attributes);
    // The text the cell shows.
    std::string shown() const;
    void end_cell();
    void end_row();
    void spend(std::size_t bytes);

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

}  // namespace scoreloom::cli::xlsx
