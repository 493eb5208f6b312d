// Inflating a deflate stream too large to hold: read in pieces from a store, written in
// pieces to a file, with the 32 KiB the format may refer back to and one piece of each side
// in memory. It serves the archives stored deflated inside another archive that are too large
// to inflate into memory; everything else inflates in one call (inflate.h).
#pragma once
#include <cstdint>

#include "archive/archive.h"

namespace tessor::archive {

enum class StreamResult { Ok, Damaged, ReadError, WriteError };

// Inflates the raw deflate stream of packedSize bytes at offset `at` of store into fd, which
// must receive exactly outSize bytes; *crc is their CRC-32 and *err the errno of a failed read
// or write. Damaged: the stream is not one, or gives another size.
StreamResult inflateToFile(const ByteStore& store, std::uint64_t at, std::uint64_t packedSize, int fd,
                           std::uint64_t outSize, std::uint32_t* crc, int* err);

} // namespace tessor::archive
