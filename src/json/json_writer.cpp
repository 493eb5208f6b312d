// The JSON writer's forms.
#include "json/json_writer.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "view/mutf8.h"

namespace tessor {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void escapeUnit(Writer& w, unsigned c) {
    char e[6] = {'\\', 'u', hexDigits[c >> 12 & 15], hexDigits[c >> 8 & 15], hexDigits[c >> 4 & 15], hexDigits[c & 15]};
    text(w, e, sizeof e);
}

// A code point as UTF-8 (never a surrogate).
void utf8(Writer& w, std::uint32_t c) {
    char b[4];
    text(w, b, encodeUtf8(c, b));
}

// One code point that is no surrogate, escaped where JSON asks for it.
void plainUnit(Writer& w, std::uint32_t c) {
    switch (c) {
    case '"': text(w, "\\\""); return;
    case '\\': text(w, "\\\\"); return;
    case '\n': text(w, "\\n"); return;
    case '\t': text(w, "\\t"); return;
    case '\r': text(w, "\\r"); return;
    default: break;
    }
    // Line separators too, which some readers of lines take for line ends.
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029)
        escapeUnit(w, c);
    else
        utf8(w, c);
}

// The bytes a JSON string holds as they stand: printable ASCII but the quote and backslash.
constexpr auto plainBytes = [] {
    std::array<bool, 256> t{};
    for (int b = 0x20; b < 0x7F; ++b)
        t[b] = b != '"' && b != '\\';
    return t;
}();

inline bool plainByte(unsigned char b) { return plainBytes[b]; }

// The number of plain bytes at the start of s: sixteen at a time where the processor has the
// instructions for it (every x86-64 has); a text of fewer than four bytes one by one.
std::size_t plainPrefix(std::string_view s) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20), above = _mm_set1_epi8(0x7E);
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    // Signed compares: the bytes from 0x80 on are below 0x20 here.
    auto badBytes = [&](__m128i v) {
        const __m128i bad = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpgt_epi8(v, above)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
        return static_cast<unsigned>(_mm_movemask_epi8(bad));
    };
    for (; i + 16 <= s.size(); i += 16)
        if (const unsigned mask = badBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i))))
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    // The last bytes, never reading past the text: the sixteen that end it, looked at again
    // in part; a shorter text as the two pieces of eight or four that begin and end it, which
    // may overlap (the rest of the register is plain filler).
    const std::size_t left = s.size() - i;
    if (left == 0)
        return i;
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 16) {
        const unsigned mask = badBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)));
        return mask != 0 ? n - 16 + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
    if (n >= 4) {
        const std::size_t piece = n >= 8 ? 8 : 4;
        std::uint64_t first = 0x6161616161616161, last = 0x6161616161616161;
        if (piece == 8) {
            std::memcpy(&first, p, 8);
            std::memcpy(&last, p + n - 8, 8);
        } else {
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
        }
        const unsigned mask = badBytes(_mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first)));
        if (const unsigned head = mask & 0xFF)
            return static_cast<std::size_t>(__builtin_ctz(head));
        if (const unsigned tail = mask >> 8)
            return n - piece + static_cast<std::size_t>(__builtin_ctz(tail));
        return n;
    }
#endif
    while (i < s.size() && plainByte(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// The text after its leading plain bytes, character by character. What is no character of
// Unicode is written as U+FFFD, so that every string is I-JSON (RFC 7493), which strict readers
// require: a surrogate that is half of no pair, and a byte that stores no unit (a zero byte,
// an overlong form, a byte no form begins). False then: the string is not the exact text.
bool writeUnits(Writer& w, std::string_view s) {
    return forEachCodePoint(s, [&](std::uint32_t c) { plainUnit(w, c); }, [&] { utf8(w, 0xFFFD); });
}

} // namespace

void closeAll(JsonOut& j) {
    while (!j.open.empty())
        closeInnermost(j);
}

void keySlow(JsonOut& j, std::string_view k) {
    if (!j.fresh)
        character(j.w, ',');
    character(j.w, '"');
    text(j.w, k);
    text(j.w, "\":", 2);
    j.fresh = true;
}

void valueSigned(JsonOut& j, std::int64_t v) {
    if (char* d = room(j.w, 22)) {
        if (!j.fresh)
            *d++ = ',';
        j.fresh = false;
        const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        if (v < 0)
            *d++ = '-';
        done(j.w, putDigits(d, magnitude));
        return;
    }
    separate(j);
    signedNumber(j.w, v);
}

void valueBool(JsonOut& j, bool v) {
    separate(j);
    text(j.w, v ? std::string_view{"true"} : std::string_view{"false"});
}

void valueWordSlow(JsonOut& j, std::string_view s) {
    separate(j);
    character(j.w, '"');
    text(j.w, s);
    character(j.w, '"');
}

bool valueText(JsonOut& j, std::string_view s) {
    separate(j);
    // The plain bytes at the front go straight into the buffer, with the quotes around them
    // when the whole text is plain.
    if (char* d = room(j.w, s.size() + 2)) {
        *d++ = '"';
        const std::size_t plain = plainPrefix(s);
        copyRun(d, s.data(), plain);
        d += plain;
        if (plain == s.size()) {
            *d++ = '"';
            done(j.w, d);
            return true;
        }
        done(j.w, d);
        const bool exact = writeUnits(j.w, s.substr(plain));
        character(j.w, '"');
        return exact;
    }
    character(j.w, '"');
    const std::size_t plain = plainPrefix(s);
    if (plain != 0)
        text(j.w, s.data(), plain);
    const bool exact = plain == s.size() || writeUnits(j.w, s.substr(plain));
    character(j.w, '"');
    return exact;
}


bool plainText(std::string_view s) { return plainPrefix(s) == s.size(); }

void valueName(JsonOut& j, std::string_view name) {
    separate(j);
    character(j.w, '"');
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            plainUnit(j.w, b);
            ++i;
        } else if (const std::size_t n = utf8CharacterLength(name, i); n != 0) {
            text(j.w, name.data() + i, n);
            i += n;
        } else {
            utf8(j.w, b);
            ++i;
        }
    }
    character(j.w, '"');
}

void valueBase64(JsonOut& j, std::span<const u1> bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    separate(j);
    character(j.w, '"');
    std::size_t i = 0;
    char quad[4];
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        quad[0] = digits[v >> 18];
        quad[1] = digits[v >> 12 & 63];
        quad[2] = digits[v >> 6 & 63];
        quad[3] = digits[v & 63];
        text(j.w, quad, 4);
    }
    if (const std::size_t left = bytes.size() - i; left != 0) {
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
        quad[0] = digits[v >> 18];
        quad[1] = digits[v >> 12 & 63];
        quad[2] = left == 2 ? digits[v >> 6 & 63] : '=';
        quad[3] = '=';
        text(j.w, quad, 4);
    }
    character(j.w, '"');
}

void valueHex(JsonOut& j, std::uint64_t bits, int digits) {
    separate(j);
    char h[18];
    h[0] = '"';
    for (int k = 0; k < digits; ++k)
        h[1 + k] = hexDigits[bits >> (4 * (digits - 1 - k)) & 15];
    h[1 + digits] = '"';
    text(j.w, h, static_cast<std::size_t>(digits) + 2);
}

} // namespace tessor
