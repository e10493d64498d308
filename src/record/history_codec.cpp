// zlib's deflate and inflate with a preset dictionary, and its CRC-32.
#include "record/history_codec.hpp"

#include <zlib.h>

#include <stdexcept>

namespace scoreloom::record {

namespace {

// zlib reads its input as unsigned bytes; the view's length is not carried along, so each caller
// passes it separately.
const Bytef* bytes_of(std::string_view s) {
    return reinterpret_cast<const Bytef*>(s.data());
}

}  // namespace

// Carries the running CRC from one piece to the next, so the result is the same as over the bytes
// at once; empty input gives 0.
std::uint32_t crc32_of(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.empty()) {
        // zlib counts input in a uInt, which can be narrower than size_t, so a piece is at most 1
        // GiB.
        const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, bytes_of(bytes), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

std::string pack(std::string_view bytes, std::string_view base) {
    z_stream z{};
    // 15 window bits keep the zlib wrapper, whose header carries the dictionary's checksum, and a
    // 32 KB window, so matches reach only the last part of a longer base.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib could not start compressing");
    }
    // The dictionary has to be set before the first deflate call. An empty base sets none, and the
    // stream then unpacks without one.
    if (!base.empty() &&
        deflateSetDictionary(&z, bytes_of(base), static_cast<uInt>(base.size())) != Z_OK) {
        deflateEnd(&z);
        throw std::runtime_error("zlib refused the dictionary");
    }
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to end
    // the stream; any result but Z_STREAM_END is an error.
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = const_cast<Bytef*>(bytes_of(bytes));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    const std::size_t made = z.total_out;
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("zlib could not compress");
    out.resize(made);
    return out;
}

std::optional<std::string> unpack(std::string_view stream, std::string_view base,
                                  std::size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) return std::nullopt;
    z.next_in = const_cast<Bytef*>(bytes_of(stream));
    z.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    char buffer[16384];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_NEED_DICT) {
            // The stream names its dictionary by its Adler-32: a wrong base is refused here.
            if (base.empty() ||
                inflateSetDictionary(&z, bytes_of(base), static_cast<uInt>(base.size())) != Z_OK) {
                inflateEnd(&z);
                return std::nullopt;
            }
            result = inflate(&z, Z_NO_FLUSH);
        }
        out.append(buffer, sizeof buffer - z.avail_out);
        // Checked after each buffer, so a small stream that expands enormously is stopped at most
        // 16 KB past the limit.
        if (out.size() > limit || (result != Z_OK && result != Z_STREAM_END)) {
            inflateEnd(&z);
            return std::nullopt;
        }
        if (result == Z_STREAM_END) break;
        // All input is used and the buffer still has room, yet no end came. With a full buffer
        // more output may be waiting, so the loop goes on.
        if (z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            return std::nullopt;  // the stream stops short
        }
    }
    // Bytes left after the stream's end mean the payload is not exactly one stream.
    const bool whole = z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

}  // namespace scoreloom::record
