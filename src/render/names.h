// Printing pool texts (names and strings) as escaped ASCII, with optional abbreviation of
// well-known package prefixes.
#pragma once
#include <cstddef>

#include <string_view>

#include "base/out.h"
#include "base/types.h"

namespace tessor {

// Package prefixes that abbreviation removes, tried once each in this order; "" ends it.
extern const char* const packages[9];

// Prints a zero-terminated text; abbreviate is the abbreviation switch (non-zero is on).
void showUtf8(Writer& out, bool modern, const u1* text, u2 abbreviate);
// Prints exactly length bytes from text. In today's mode (modern) the switch turns "/" into
// "." but removes no prefix: class names in full; and a control character is written as
// "\ooo", so that no text can steer a terminal.
void _showUtf8(Writer& out, bool modern, const u1* text, std::size_t length, u2 abbreviate);

// A text as the listings show it, up to its first zero byte (a part of a ConstantView taken
// with shownText); nothing for null data. abbreviate is the class-name switch of _showUtf8.
inline void showText(Writer& out, bool modern, std::string_view text, u2 abbreviate) {
    if (text.data() != nullptr)
        _showUtf8(out, modern, reinterpret_cast<const u1*>(text.data()), text.size(), abbreviate);
}

} // namespace tessor
