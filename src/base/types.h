// The unsigned numbers of the class-file format: one, two and four bytes.
#pragma once
#include <cstdint>

namespace tessor {

using u1 = std::uint8_t;
using u2 = std::uint16_t;
using u4 = std::uint32_t;

} // namespace tessor
