// SHA-256 (FIPS 180-4) of bytes in memory: the digest each JSON object gives of its class.
#pragma once
#include <array>
#include <span>

#include "base/types.h"

namespace tessor {

// The rounds that compute it: the processor's SHA instructions where it has them (Best), or the
// portable rounds that every other processor runs (Portable, for tests on one that has them).
enum class Sha256Rounds { Best, Portable };

std::array<u1, 32> sha256(std::span<const u1> bytes, Sha256Rounds rounds = Sha256Rounds::Best);

} // namespace tessor
