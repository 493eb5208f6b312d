// Texts of the constant pool as the class file stores them, in modified UTF-8: the one decoder
// into UTF-16 units that every output which decodes a text goes through.
#pragma once
#include <cstddef>
#include <string_view>

namespace tessor {

// Calls unit(c, bytes) for every UTF-16 unit of a stored modified UTF-8 text (a character
// beyond U+FFFF is stored as its two surrogates), with the number of bytes that stored it;
// false when the text is not well formed (a byte that begins no character, or one cut short),
// and nothing is called for what follows.
template <typename Unit>
bool forEachUnit(std::string_view s, Unit&& unit) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            unit(static_cast<unsigned>(b), 1u);
            i += 1;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < s.size() && (s[i + 1] & 0xC0) == 0x80) {
            unit((b & 0x1Fu) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu), 2u);
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < s.size() && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            unit((b & 0x0Fu) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6 |
                     (static_cast<unsigned char>(s[i + 2]) & 0x3Fu),
                 3u);
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The bytes modified UTF-8 stores unit c in: U+0000 in two, U+0001 to U+007F in one, up to
// U+07FF in two, the rest in three. A text whose every unit took exactly these is the one
// encoding of its units, so it can be given as text alone and stored again byte for byte.
constexpr unsigned storedUnitBytes(unsigned c) { return c == 0 ? 2 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

} // namespace tessor
