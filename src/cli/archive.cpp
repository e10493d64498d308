// Reading the entries of a zip archive in memory with libzip, within a limit of size.
#include "cli/archive.hpp"

#include <dlfcn.h>
#include <zip.h>

#include <cstdint>

#ifndef SCORELOOM_LIBZIP
#error "SCORELOOM_LIBZIP must name the libzip to load"
#endif

namespace scoreloom::cli {

// Opens a zip archive over bytes in memory and inflates single entries from it, calling libzip
// through a table of function pointers. The constructor loads that table on first use and keeps
// the open handle, which the lookups and reads share and the destructor discards. Failures leave
// as ArchiveError, with the entry's name where one is concerned. A read checks the declared size
// against the limit before inflating, then holds the inflated data to that size.
struct Archive::Open {
    zip_t* zip = nullptr;
};

namespace {

// libzip's functions, loaded when the first archive is opened rather than with the program: only
// an import of a workbook reads an archive, and libzip, with libcrypto, libbz2 and libz behind
// it, loaded at every start of the program took longer than all the rest of the start.
struct Libzip {
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_name_locate) name_locate = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_file_get_error) file_get_error = nullptr;
};

// The pointer's type comes from the table's field, which decltype took from zip.h, so the name
// passed must be that of the same function; the compiler cannot check the pair.
template <class Function>
void find(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) throw ArchiveError{"", std::string("libzip has no ") + name};
}

// Loads libzip the first time; a libzip that cannot be loaded is an archive that cannot be read
// (and the next archive tries again).
const Libzip& libzip() {
    // A static whose initializer throws stays uninitialized, which is why a later call runs the
    // loading again. After success the library handle is not closed, because the pointers must
    // stay valid.
    static const Libzip functions = [] {
        void* library = dlopen(SCORELOOM_LIBZIP, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            throw ArchiveError{"", std::string("libzip cannot be loaded: ") +
                                       (why != nullptr ? why : SCORELOOM_LIBZIP)};
        }
        Libzip f;
        find(library, f.error_init, "zip_error_init");
        find(library, f.error_fini, "zip_error_fini");
        find(library, f.error_strerror, "zip_error_strerror");
        find(library, f.source_buffer_create, "zip_source_buffer_create");
        find(library, f.source_free, "zip_source_free");
        find(library, f.open_from_source, "zip_open_from_source");
        find(library, f.discard, "zip_discard");
        find(library, f.name_locate, "zip_name_locate");
        find(library, f.stat_init, "zip_stat_init");
        find(library, f.stat_index, "zip_stat_index");
        find(library, f.strerror, "zip_strerror");
        find(library, f.fopen_index, "zip_fopen_index");
        find(library, f.fread, "zip_fread");
        find(library, f.fclose, "zip_fclose");
        find(library, f.file_get_error, "zip_file_get_error");
        return f;
    }();
    return functions;
}

// A libzip error in words, freed after.
std::string in_words(zip_error_t& error) {
    // The words are copied before error_fini, which may free the memory they stand in.
    std::string words = libzip().error_strerror(&error);
    libzip().error_fini(&error);
    return words;
}

struct FileClose {
    void operator()(zip_file_t* f) const { libzip().fclose(f); }
};

}  // namespace

// Input shorter than four bytes is no problem: substr returns what there is, and the comparison is
// false.
bool looks_like_zip(std::string_view bytes) {
    // A local file header, or the end record of an archive with no entries.
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}

Archive::Archive(std::string_view bytes) : open_(std::make_unique<Open>()) {
    const Libzip& lib = libzip();
    zip_error_t error;
    lib.error_init(&error);
    // The 0 tells libzip not to free the buffer; it reads the caller's bytes in place.
    zip_source_t* source = lib.source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) throw ArchiveError{"", in_words(error)};
    open_->zip = lib.open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (open_->zip == nullptr) {
        // A successful open takes over the source, but a failed one leaves it with the caller, so
        // it must be freed here.
        lib.source_free(source);
        throw ArchiveError{"", in_words(error)};
    }
    lib.error_fini(&error);
}

Archive::~Archive() {
    // The destructor runs only after a completed constructor, so the table is already loaded and
    // this call cannot throw.
    const Libzip& lib = libzip();
    lib.discard(open_->zip);
}

bool Archive::has(const std::string& name) const {
    const Libzip& lib = libzip();
    return lib.name_locate(open_->zip, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string Archive::read(const std::string& name, std::size_t limit) const {
    const Libzip& lib = libzip();
    const zip_int64_t index = lib.name_locate(open_->zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) throw ArchiveError{name, "it is not in the archive"};
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    lib.stat_init(&stat);
    // The size field means something only when its flag is set in valid; the limit check below
    // depends on it.
    if (lib.stat_index(open_->zip, at, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        throw ArchiveError{name, lib.strerror(open_->zip)};
    }
    // A size equal to the limit is accepted. The message rounds down to whole megabytes: 20971520
    // bytes read as 20 MB.
    if (stat.size > limit) {
        throw ArchiveError{name,
                           "would inflate to " + std::to_string(stat.size / (1024 * 1024)) +
                               " MB, more than the " + std::to_string(limit / (1024 * 1024)) +
                               " MB a part of a roster may take",
                           true};
    }
    // The owner closes the entry on every way out, including the throws in the loop.
    const std::unique_ptr<zip_file_t, FileClose> file(lib.fopen_index(open_->zip, at, 0));
    if (!file) throw ArchiveError{name, lib.strerror(open_->zip)};
    std::string bytes;
    // Reserving follows the limit check, so a declared size cannot ask for more memory than the
    // limit.
    bytes.reserve(stat.size);
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = lib.fread(file.get(), buffer, sizeof buffer);
        if (n < 0) throw ArchiveError{name, lib.error_strerror(lib.file_get_error(file.get()))};
        if (n == 0) break;
        // Tested before the append, so the result does not grow past the declared size, and so not
        // past the limit either.
        if (bytes.size() + static_cast<std::size_t>(n) > stat.size) {
            throw ArchiveError{name, "it inflates to more than the " + std::to_string(stat.size) +
                                         " bytes it tells"};
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // The loop catches an entry that is too long; this catches one that ends early.
    if (bytes.size() != stat.size) {
        throw ArchiveError{name, "it inflates to " + std::to_string(bytes.size()) +
                                     " bytes, not the " + std::to_string(stat.size) + " it tells"};
    }
    return bytes;
}

}  // namespace scoreloom::cli
