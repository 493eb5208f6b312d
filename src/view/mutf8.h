// Texts of the constant pool as the class file stores them, in modified UTF-8: the one decoder
// into UTF-16 units that every output which decodes a text goes through, and the one encoder
// of a code point.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessor {

// Calls unit(c) for every UTF-16 unit of a stored modified UTF-8 text (a character beyond
// U+FFFF is stored as its two surrogates), and bad(b) for every byte that belongs to no such
// unit: a raw zero byte, a byte no form begins or continues with, the bytes of an overlong form
// (the units stored again would take their own form: other bytes). U+0000 is stored in two
// bytes, C0 80. False when there was a bad byte, so true means the bytes are the one encoding
// of their units.
template <typename Unit, typename Bad>
bool forEachUnit(std::string_view s, Unit&& unit, Bad&& bad) {
    bool wellFormed = true;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const auto next = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]) & 0x3Fu; };
        const auto continues = [&](std::size_t k) { return i + k < s.size() && (s[i + k] & 0xC0) == 0x80; };
        unsigned c = b;
        std::size_t n = 1;
        bool ok = b != 0 && b < 0x80;
        if ((b & 0xE0) == 0xC0 && continues(1)) {
            c = (b & 0x1Fu) << 6 | next(1);
            n = 2;
            ok = c == 0 || c >= 0x80;
        } else if ((b & 0xF0) == 0xE0 && continues(1) && continues(2)) {
            c = (b & 0x0Fu) << 12 | next(1) << 6 | next(2);
            n = 3;
            ok = c >= 0x800;
        }
        if (ok) {
            unit(c);
        } else {
            for (std::size_t k = 0; k < n; ++k)
                bad(static_cast<unsigned char>(s[i + k]));
            wellFormed = false;
        }
        i += n;
    }
    return wellFormed;
}

// The same, passing over the bad bytes.
template <typename Unit>
bool forEachUnit(std::string_view s, Unit&& unit) {
    return forEachUnit(s, unit, [](unsigned char) {});
}

// The length of the UTF-8 character at s[i] (2 to 4), or 0 when none begins there.
inline std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    std::uint32_t c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (t & 0x3F);
    }
    const bool shortest = n == 2 || (n == 3 ? c >= 0x800 : c >= 0x10000);
    return shortest && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF ? n : 0;
}


// The bytes of code point c (at most U+10FFFF, no surrogate) in UTF-8, written to out; returns
// their count. In the pool's modified form (modified) U+0000 takes two bytes, C0 80.
inline std::size_t encodeUtf8(std::uint32_t c, char (&out)[4], bool modified = false) {
    if (c < 0x80 && !(modified && c == 0)) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

} // namespace tessor
