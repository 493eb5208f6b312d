// Inflating raw deflate data and the CRC-32 of zip entries. Inflating needs libdeflate, which
// the build may leave out (TESSOR_HAVE_LIBDEFLATE); the CRC-32 works either way.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tessor::archive {

// True when this build can inflate.
bool canInflate();
// Inflates the raw deflate stream in[0..n) into exactly outSize bytes at out; false when the
// stream is damaged, needs more room, or ends before outSize bytes (or when built without
// libdeflate).
bool inflateExactly(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t outSize);
// The same for a zlib stream (a deflate stream inside its two-byte header and Adler-32), as
// the runtime image's "zip" compressor writes it; bytes after the stream are passed over.
bool inflateZlibExactly(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t outSize);
// The CRC-32 (as zip stores it) of p[0..n); given the CRC-32 of the bytes before them as
// crc, that of all of them.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0);

} // namespace tessor::archive
