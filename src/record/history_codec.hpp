// The compression of the grade history: a class file's content packed with zlib, alone or against
// the content it replaced, and the CRC-32 that checks what the history keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scoreloom::record {

// The CRC-32 of the bytes (the one of zlib, of gzip and of PNG).
std::uint32_t crc32_of(std::string_view bytes);

// The bytes as one zlib stream (RFC 1950). With a base, the stream is made with the base as its
// preset dictionary, so that what the bytes share with the base costs next to nothing; the same
// base is needed to unpack it.
std::string pack(std::string_view bytes, std::string_view base = {});

// The bytes of a stream made by pack with this base, or nothing when the stream is damaged, was
// made with another base, holds more than limit bytes or does not end where its bytes end.
std::optional<std::string> unpack(std::string_view stream, std::string_view base,
                                  std::size_t limit);

}  // namespace scoreloom::record
