// 64-bit integer to text in any radix from 2 to 36.
#pragma once
#include <cstdint>

namespace tessor {

// Writes value into buffer (at least 66 bytes) and returns it; null for a radix outside
// 2 to 36. Radix 10 is signed, every other radix shows the 64 bits unsigned.
char* lltoa(std::int64_t value, char* buffer, int radix);

} // namespace tessor
