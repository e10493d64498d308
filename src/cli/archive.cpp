// Reading the entries of a zip archive in memory with libzip, within a limit of size.
#include "cli/archive.hpp"

#include <zip.h>

#include <cstdint>

namespace scoreloom::cli {

struct Archive::Open {
    zip_t* zip = nullptr;
};

namespace {

// A libzip error in words, freed after.
std::string in_words(zip_error_t& error) {
    std::string words = zip_error_strerror(&error);
    zip_error_fini(&error);
    return words;
}

struct FileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

bool looks_like_zip(std::string_view bytes) {
    // A local file header, or the end record of an archive with no entries.
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

Archive::Archive(std::string_view bytes) : open_(std::make_unique<Open>()) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) throw ArchiveError{"", in_words(error)};
    open_->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (open_->zip == nullptr) {
        zip_source_free(source);
        throw ArchiveError{"", in_words(error)};
    }
    zip_error_fini(&error);
}

Archive::~Archive() {
    zip_discard(open_->zip);
}

bool Archive::has(const std::string& name) const {
    return zip_name_locate(open_->zip, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string Archive::read(const std::string& name, std::size_t limit) const {
    const zip_int64_t index = zip_name_locate(open_->zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) throw ArchiveError{name, "it is not in the archive"};
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(open_->zip, at, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        throw ArchiveError{name, zip_strerror(open_->zip)};
    }
    if (stat.size > limit) {
        throw ArchiveError{name,
                           "would inflate to " + std::to_string(stat.size / (1024 * 1024)) +
                               " MB, more than the " + std::to_string(limit / (1024 * 1024)) +
                               " MB a part of a roster may take",
                           true};
    }
    const std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(open_->zip, at, 0));
    if (!file) throw ArchiveError{name, zip_strerror(open_->zip)};
    std::string bytes;
    bytes.reserve(stat.size);
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) throw ArchiveError{name, zip_error_strerror(zip_file_get_error(file.get()))};
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > stat.size) {
            throw ArchiveError{name, "it inflates to more than the " + std::to_string(stat.size) +
                                         " bytes it tells"};
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (bytes.size() != stat.size) {
        throw ArchiveError{name, "it inflates to " + std::to_string(bytes.size()) +
                                     " bytes, not the " + std::to_string(stat.size) + " it tells"};
    }
    return bytes;
}

}  // namespace scoreloom::cli
