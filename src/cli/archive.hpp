// A zip archive held in memory (a workbook is one), its entries read with libzip, each checked
// for size before it is inflated.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace scoreloom::cli {

// Why an archive or an entry cannot be read, in words; entry names the entry (empty for the
// archive itself). too_large: the entry would inflate beyond the limit (the problem then reads
// after the entry's name: "would inflate to 20 MB, ...").
struct ArchiveError {
    std::string entry;
    std::string problem;
    bool too_large = false;
};

// True when the bytes begin as a zip archive does.
bool looks_like_zip(std::string_view bytes);

class Archive {
  public:
    // Opens the archive in the bytes, which must outlive it; the central directory is checked
    // against the entries. Throws ArchiveError for bytes that are not a whole zip archive.
    explicit Archive(std::string_view bytes);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Whether it holds an entry of that name (in any case, as a workbook's names are).
    bool has(const std::string& name) const;

    // The entry inflated. Throws ArchiveError when it is not there, when its size is over limit
    // (told by the archive before anything is inflated; an entry that inflates past the size it
    // told is stopped there), and when it is damaged or encrypted.
    std::string read(const std::string& name, std::size_t limit) const;

  private:
    struct Open;
    std::unique_ptr<Open> open_;
};

}  // namespace scoreloom::cli
