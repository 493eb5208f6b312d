// A small zip writer for tests: well-formed archives (stored or deflated members, data
// descriptors, Zip64 records, a jmod header) with the offsets of every record, so that a
// test can damage any field afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/builder.h"

namespace testing_support {

struct ZipMember {
    std::string name;
    Bytes data;
    bool deflate = false;    // method 8, written as deflate's stored blocks (no library needed)
    bool descriptor = false; // sizes and CRC in a data descriptor after the data
};

struct ZipOptions {
    bool zip64 = false; // Zip64 end record, locator and extra fields, the 32-bit fields saturated
    Bytes header;       // bytes before the zip ("JM\1\0" for a jmod file)
};

// Where the records stand in the written file (offsets from its first byte).
struct ZipLayout {
    std::vector<std::size_t> local, central, data;
    std::size_t zip64End = 0, locator = 0, end = 0;
};

// Field offsets inside the records, for patches.
namespace zipfield {
constexpr std::size_t LOCAL_FLAGS = 6, LOCAL_METHOD = 8, LOCAL_CRC = 14, LOCAL_PACKED = 18, LOCAL_SIZE = 22,
                      LOCAL_NAME = 30;
constexpr std::size_t CENTRAL_FLAGS = 8, CENTRAL_METHOD = 10, CENTRAL_CRC = 16, CENTRAL_PACKED = 20,
                      CENTRAL_SIZE = 24, CENTRAL_OFFSET = 42;
constexpr std::size_t END_DISK = 4, END_DIRECTORY_DISK = 6, END_ON_DISK = 8, END_RECORDS = 10,
                      END_DIRECTORY_SIZE = 12, END_DIRECTORY_OFFSET = 16;
constexpr std::size_t ZIP64_RECORDS = 32, LOCATOR_OFFSET = 8;
} // namespace zipfield

Bytes writeZip(const std::vector<ZipMember>& members, const ZipOptions& options = {}, ZipLayout* layout = nullptr);

// A raw deflate stream of stored blocks holding data.
Bytes deflateStored(const Bytes& data);
std::uint32_t zipCrc(const Bytes& data);

void put16(Bytes& b, std::size_t at, std::uint16_t v);
void put32(Bytes& b, std::size_t at, std::uint32_t v);
void put64(Bytes& b, std::size_t at, std::uint64_t v);
std::uint32_t get32(const Bytes& b, std::size_t at);

// The records one at a time, for archives laid out by hand.
Bytes localHeader(const std::string& name, unsigned method, std::uint32_t crc, std::uint32_t packed, std::uint32_t size);
Bytes centralRecord(const std::string& name, unsigned method, std::uint32_t crc, std::uint32_t packed,
                    std::uint32_t size, std::uint32_t offset);
Bytes endRecord(unsigned records, std::uint32_t directorySize, std::uint32_t directoryOffset);

} // namespace testing_support
