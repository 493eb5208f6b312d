// SHA-256 (FIPS 180-4) of bytes in memory: the digest each JSON object gives of its class.
#pragma once
#include <array>
#include <span>

#include "base/types.h"

namespace tessor {

std::array<u1, 32> sha256(std::span<const u1> bytes);

} // namespace tessor
