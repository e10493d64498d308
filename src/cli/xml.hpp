// The parts of a workbook read as XML, element by element, with expat.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreloom::cli {

// An attribute of an element: its namespace (empty for none), its local name and its value.
struct XmlAttribute {
    std::string_view space;
    std::string_view name;
    std::string_view value;
};

// What the parser hands on: the start and end of each element by its local name (the namespace
// is left aside, so that a prefixed element reads as the same element), and the text between.
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const std::vector<XmlAttribute>& attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view text) = 0;
};

// The value of the attribute of that local name; with space_end, only one whose namespace ends so
// (the relationships' namespace, say).
std::optional<std::string_view> attribute(const std::vector<XmlAttribute>& attributes,
                                          std::string_view name, std::string_view space_end = {});

// Why a document is not XML that can be read, in words.
struct XmlError {
    std::string problem;
};

// Parses the document whole, calling the handler for each element and text. Throws XmlError for
// a document that is not well-formed and for one with a document type declaration (no part of a
// workbook has one, and its entities could make a small part expand beyond any limit); an
// exception from the handler stops the parse and comes through.
void parse_xml(std::string_view document, XmlHandler& handler);

}  // namespace scoreloom::cli
