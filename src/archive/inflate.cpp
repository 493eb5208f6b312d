// Inflating through libdeflate when the build has it; a table-driven CRC-32 when it does not.
#include "archive/inflate.h"

#ifdef TESSOR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace tessor::archive {

#ifdef TESSOR_HAVE_LIBDEFLATE

namespace {
// One decompressor for the run (it holds no state between calls).
libdeflate_decompressor* decompressor() {
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    return d;
}
} // namespace

bool canInflate() { return true; }

bool inflateExactly(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t outSize) {
    libdeflate_decompressor* d = decompressor();
    if (d == nullptr)
        return false;
    std::size_t actual = 0;
    // A stream that would write more than outSize fails with "insufficient space".
    const libdeflate_result r = libdeflate_deflate_decompress(d, in, n, out, outSize, &actual);
    return r == LIBDEFLATE_SUCCESS && actual == outSize;
}

bool inflateZlibExactly(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t outSize) {
    libdeflate_decompressor* d = decompressor();
    if (d == nullptr)
        return false;
    std::size_t actual = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, in, n, out, outSize, &actual);
    return r == LIBDEFLATE_SUCCESS && actual == outSize;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc) {
    return libdeflate_crc32(crc, p, n);
}

#else

bool canInflate() { return false; }

bool inflateExactly(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t) { return false; }
bool inflateZlibExactly(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t) { return false; }

namespace {
struct CrcTable {
    std::uint32_t t[256];
    CrcTable() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
    }
};
} // namespace

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc) {
    static const CrcTable table;
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = table.t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

#endif

} // namespace tessor::archive
