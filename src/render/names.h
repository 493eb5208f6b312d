// Printing pool texts (names and strings) as escaped ASCII, with optional abbreviation of
// well-known package prefixes.
#pragma once
#include <cstddef>

#include "base/types.h"

namespace tessor {

// Package prefixes that abbreviation removes, tried once each in this order; "" ends it.
extern const char* const packages[9];

// Prints a zero-terminated text; abbreviate is the abbreviation switch (non-zero is on).
void showUtf8(const u1* text, u2 abbreviate);
// Prints exactly length bytes from text. With OPT_MODERN the switch turns "/" into "." but
// removes no prefix: class names in full.
void _showUtf8(const u1* text, std::size_t length, u2 abbreviate);

} // namespace tessor
