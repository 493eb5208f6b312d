// Texts in UTF-8 and in the modified UTF-8 of the constant pool: the one decoder of their byte
// forms (utf8FormAt), which every part that decodes such a text goes through, each with the
// rule it keeps (forEachUnit for the pool's texts, forEachCodePoint for them as characters, the
// listings' escapes, the check of a file name, utf8CharacterLength for names in UTF-8); and the
// one encoder of a code point.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessor {

// True for a byte that continues a form (10xxxxxx).
inline bool continuesForm(unsigned char b) { return (b & 0xC0) == 0x80; }

// The byte form that begins at s[i]: its length by its first byte (1 for a byte below 0x80, 2
// for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx, 1 for a byte that begins no form), the value
// of its bits, whether all of it lies within s, and whether each of its bytes after the first
// is a continuation byte (10xxxxxx). The value is of the bytes that lie within s.
struct Utf8Form {
    std::uint32_t value;
    std::size_t length;
    bool begins;    // the first byte begins a form (is no continuation byte, nor 0xF8 to 0xFF)
    bool fits;      // the whole form lies within s
    bool continued; // each byte after the first is a continuation byte
};

inline Utf8Form utf8FormAt(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    Utf8Form f{b, 1, true, true, true};
    if (b < 0x80)
        return f;
    if ((b & 0xE0) == 0xC0)
        f = {b & 0x1Fu, 2, true, true, true};
    else if ((b & 0xF0) == 0xE0)
        f = {b & 0x0Fu, 3, true, true, true};
    else if ((b & 0xF8) == 0xF0)
        f = {b & 0x07u, 4, true, true, true};
    else
        return {b, 1, false, true, true};
    f.fits = s.size() - i >= f.length;
    const std::size_t within = f.fits ? f.length : s.size() - i;
    for (std::size_t k = 1; k < within; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        f.continued = f.continued && continuesForm(t);
        f.value = f.value << 6 | (t & 0x3Fu);
    }
    return f;
}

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
        const Utf8Form f = utf8FormAt(s, i);
        bool ok;
        std::size_t n = 1;
        if (f.length == 1) {
            ok = f.begins && f.value != 0;
        } else if ((f.length == 2 || f.length == 3) && f.fits && f.continued) {
            n = f.length;
            ok = f.length == 2 ? f.value == 0 || f.value >= 0x80 : f.value >= 0x800;
        } else {
            ok = false; // a four-byte form, or one cut short: its first byte belongs to no unit
        }
        if (ok) {
            unit(f.value);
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

// Calls point(c) for every code point of a stored modified UTF-8 text, a surrogate pair taken
// together as the one point it stands for, and lone() in place of whatever stands for no
// character of Unicode: a surrogate that is half of no pair, and each bad byte (as
// forEachUnit). True when lone() was never called: the text is the one encoding of its points.
template <typename Point, typename Lone>
bool forEachCodePoint(std::string_view s, Point&& point, Lone&& lone) {
    bool exact = true;
    unsigned high = 0; // a high surrogate that the next unit may complete
    auto pending = [&] {
        if (high != 0) {
            lone();
            exact = false;
        }
        high = 0;
    };
    const bool wellFormed = forEachUnit(
        s,
        [&](unsigned c) {
            if (high != 0 && c >= 0xDC00 && c <= 0xDFFF) {
                point(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                high = 0;
                return;
            }
            pending();
            if (c >= 0xD800 && c <= 0xDBFF) {
                high = c;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                lone();
                exact = false;
            } else {
                point(c);
            }
        },
        [&](unsigned char) {
            pending();
            lone();
        });
    pending();
    return exact && wellFormed;
}

// The length of the character of standard UTF-8 (RFC 3629) that begins at s[i], 2 to 4, or 0
// where none does: a byte below 0x80 or one that begins no form, a form cut short, an overlong
// form, a surrogate or a code point past U+10FFFF.
inline std::size_t utf8CharacterLength(std::string_view s, std::size_t i) {
    const Utf8Form f = utf8FormAt(s, i);
    if (f.length == 1 || !f.begins || !f.fits || !f.continued)
        return 0;
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000}; // below these a form is overlong
    const bool character = f.value >= least[f.length] && !(f.value >= 0xD800 && f.value <= 0xDFFF) && f.value <= 0x10FFFF;
    return character ? f.length : 0;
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
