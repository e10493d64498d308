// Zip archives and workbooks made with libzip for the tests of import: the parts given, deflated,
// so that a test can hold a workbook with just the cells, the damage or the size it is about.
#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.hpp"

namespace scoreloom::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// The bytes of a zip archive holding the entries, in their order.
inline std::string zip_of(const ZipEntries& entries) {
    const std::filesystem::path dir = make_temp_dir();
    const std::string path = (dir / "made.zip").string();
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) throw std::runtime_error("zip_open failed");
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            throw std::runtime_error("zip_file_add failed");
        }
    }
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove_all(dir);
    return bytes;
}

constexpr const char* kMainSpace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationshipSpace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook's parts: each sheet's name and the XML of its part (a worksheet, or anything else
// a test puts there), and the shared strings part when not empty.
inline ZipEntries workbook_parts(const std::vector<std::pair<std::string, std::string>>& sheets,
                                 const std::string& shared_strings = "") {
    const std::string rel_type = std::string(kRelationshipSpace) + "/";
    std::string sheet_list;
    std::string relationships;
    ZipEntries parts;
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const std::string id = "rId" + std::to_string(k + 1);
        sheet_list += "<sheet name=\"" + sheets[k].first + "\" sheetId=\"" + std::to_string(k + 1) +
                      "\" r:id=\"" + id + "\"/>";
        relationships += "<Relationship Id=\"" + id + "\" Type=\"" + rel_type +
                         "worksheet\" Target=\"worksheets/sheet" + std::to_string(k + 1) +
                         ".xml\"/>";
    }
    if (!shared_strings.empty()) {
        relationships += "<Relationship Id=\"rIdS\" Type=\"" + rel_type +
                         "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
    }
    parts.emplace_back("_rels/.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" +
                           rel_type +
                           "officeDocument\" Target=\"xl/workbook.xml\"/>"
                           "</Relationships>");
    parts.emplace_back("xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") +
                                              kMainSpace + "\" xmlns:r=\"" + kRelationshipSpace +
                                              "\"><sheets>" + sheet_list + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels",
                       "<?xml version=\"1.0\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           relationships + "</Relationships>");
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(k + 1) + ".xml",
                           sheets[k].second);
    }
    if (!shared_strings.empty()) parts.emplace_back("xl/sharedStrings.xml", shared_strings);
    return parts;
}

// A worksheet part whose sheet data is the rows given.
inline std::string worksheet(const std::string& rows) {
    return std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMainSpace +
           "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// A shared strings part of the items given (each the inside of an <si>).
inline std::string shared_strings(const std::vector<std::string>& items) {
    std::string xml = std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMainSpace + "\">";
    for (const std::string& item : items)
        xml += "<si>" + item + "</si>";
    return xml + "</sst>";
}

// Where the data of an entry begins in the bytes of an archive (after its local header).
inline std::size_t entry_data_offset(const std::string& zip, const std::string& name) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4)) {
        const std::size_t name_length = u16(at + 26);
        if (zip.compare(at + 30, name_length, name) == 0) {
            return at + 30 + name_length + u16(at + 28);
        }
    }
    throw std::runtime_error("no entry " + name);
}

// Sets the size an entry tells, inflated, in its local header and in the central directory.
inline void tell_size(std::string& zip, const std::string& name, std::uint32_t size) {
    const auto put32 = [&](std::size_t at) {
        for (int k = 0; k < 4; ++k)
            zip[at + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
    };
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    bool found = false;
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4)) {
        if (zip.compare(at + 30, u16(at + 26), name) == 0) {
            put32(at + 22);
            found = true;
        }
    }
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4)) {
        if (zip.compare(at + 46, u16(at + 28), name) == 0) {
            put32(at + 24);
            found = true;
        }
    }
    if (!found) throw std::runtime_error("no entry " + name);
}

}  // namespace scoreloom::testing
