// The pieces of the JDK's runtime image (lib/modules) that both its index and its compressed
// resources read: numbers in the image's byte order, and the strings table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessor::archive::image {

constexpr std::uint32_t IMAGE_MAGIC = 0xCAFEDADAu;
constexpr std::uint32_t RESOURCE_MAGIC = 0xCAFEFAFAu;
constexpr std::size_t HEADER_SIZE = 28;          // seven 32-bit numbers
constexpr std::size_t RESOURCE_HEADER_SIZE = 29; // magic, two sizes, two offsets, a flag byte

// The index and the resource headers are written in the byte order of the machine that made
// the image; the magic number tells which.
inline std::uint32_t u32(const std::uint8_t* p, bool big) {
    return big ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
               : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
inline std::uint64_t u64(const std::uint8_t* p, bool big) {
    return big ? std::uint64_t{u32(p, true)} << 32 | u32(p + 4, true)
               : std::uint64_t{u32(p + 4, false)} << 32 | u32(p, false);
}

// The strings table: zero-terminated modified UTF-8, each found by its offset.
struct Strings {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    // The string at off, false when off is outside the table or the string has no end.
    bool at(std::uint64_t off, std::string_view* s) const {
        if (off >= size)
            return false;
        const void* end = std::memchr(bytes + off, 0, size - off);
        if (end == nullptr)
            return false;
        *s = {reinterpret_cast<const char*>(bytes + off),
              static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (bytes + off))};
        return true;
    }
};

} // namespace tessor::archive::image
