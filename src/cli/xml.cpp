// XML read with expat: elements by their local names, errors in words.
#include "cli/xml.hpp"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>

namespace scoreloom::cli {

namespace {

// Between a name's namespace and its local name: no name or namespace holds a line end.
constexpr char kSeparator = '\n';

// The user data expat passes to each callback. It lives on the stack of parse_xml, so it lasts
// exactly as long as the parse. The attribute vector is kept here so that its storage is reused
// from one element to the next.
struct Context {
    XmlHandler& handler;
    XML_Parser parser;
    std::exception_ptr failure;
    std::vector<XmlAttribute> attributes;
};

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// Cuts at the last separator: "urn:a\nid" gives "urn:a" and "id", while a plain "id" gives an
// empty namespace. Both views point into expat's own string, so they hold only during the
// callback.
std::pair<std::string_view, std::string_view> split(const XML_Char* qualified) {
    const std::string_view name(qualified);
    const std::size_t cut = name.rfind(kSeparator);
    if (cut == std::string_view::npos) return {{}, name};
    return {name.substr(0, cut), name.substr(cut + 1)};
}

// Runs a call of the handler; whatever it throws stops the parse and is kept for the caller.
template <typename Call>
void guarded(void* data, Call call) {
    auto& context = *static_cast<Context*>(data);
    // Expat may still make a callback or two after it is told to stop; they must neither reach the
    // handler nor replace the first exception.
    if (context.failure) return;
    try {
        call(context);
    } catch (...) {
        // An exception must not unwind through expat's C frames, so it waits here until XML_Parse
        // has returned.
        context.failure = std::current_exception();
        XML_StopParser(context.parser, XML_FALSE);
    }
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    guarded(data, [&](Context& c) {
        c.attributes.clear();
        // Expat gives names and values in turn, ended by a null name.
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            const auto [space, local] = split(a[0]);
            c.attributes.push_back(XmlAttribute{space, local, a[1]});
        }
        c.handler.start(split(name).second, c.attributes);
    });
}

void XMLCALL on_end(void* data, const XML_Char* name) {
    guarded(data, [&](Context& c) { c.handler.end(split(name).second); });
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    guarded(data, [&](Context& c) {
        c.handler.text(std::string_view(text, static_cast<std::size_t>(length)));
    });
}

void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    guarded(data, [](Context&) { throw XmlError{"it holds a document type declaration"}; });
}

}  // namespace

std::optional<std::string_view> attribute(const std::vector<XmlAttribute>& attributes,
                                          std::string_view name, std::string_view space_end) {
    for (const XmlAttribute& a : attributes) {
        if (a.name != name) continue;
        // Without space_end the first attribute of that local name wins, whatever its namespace.
        // The length test comes first, or the subtraction below would wrap.
        if (space_end.empty() || (a.space.size() >= space_end.size() &&
                                  a.space.substr(a.space.size() - space_end.size()) == space_end)) {
            return a.value;
        }
    }
    return std::nullopt;
}

void parse_xml(std::string_view document, XmlHandler& handler) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreateNS(nullptr, kSeparator));
    if (!parser) throw std::bad_alloc();
    Context context{handler, parser.get(), nullptr, {}};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_text);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);

    // XML_Parse takes its length as an int, so the document goes in by pieces of 1 MiB.
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t offset = 0;
    // The body runs once even for an empty document: that one call, marked last, lets expat report
    // that no element was found.
    do {
        const std::size_t length = std::min(kChunk, document.size() - offset);
        const bool last = offset + length == document.size();
        const XML_Status status = XML_Parse(parser.get(), document.data() + offset,
                                            static_cast<int>(length), last ? XML_TRUE : XML_FALSE);
        // Tested before the status, since stopping the parser also makes XML_Parse fail, and the
        // handler's own exception is the real reason.
        if (context.failure) std::rethrow_exception(context.failure);
        if (status != XML_STATUS_OK) {
            // Expat counts lines from 1 but columns from 0, hence the one added to the column
            // alone.
            throw XmlError{std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) +
                           " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                           ", column " +
                           std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1)};
        }
        offset += length;
    } while (offset < document.size());
}

}  // namespace scoreloom::cli
