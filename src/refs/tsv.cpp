// Decoding and escaping one field of a row.
#include "refs/tsv.h"

#include "view/mutf8.h"

namespace tessor {

namespace {

// True when s can be written as it stands: ASCII without a zero byte, tab, line end or
// backslash (most names and descriptors).
bool plainField(std::string_view s) {
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0 || b >= 0x80 || b == '\t' || b == '\n' || b == '\r' || b == '\\')
            return false;
    }
    return true;
}

// Appends the UTF-8 of s to put (a function taking a string_view), escaped: a surrogate pair
// becomes its code point, a lone surrogate and a byte that is no modified UTF-8 become
// U+FFFD.
template <typename Put>
void decodedField(std::string_view s, Put&& put) {
    unsigned high = 0; // a high surrogate waiting for its low one
    const auto point = [&](std::uint32_t c) {
        char bytes[4];
        put(std::string_view(bytes, encodeUtf8(c, bytes)));
    };
    const auto flushHigh = [&] {
        if (high != 0)
            point(0xFFFD);
        high = 0;
    };
    const auto unit = [&](unsigned c) {
        if (c >= 0xDC00 && c < 0xE000 && high != 0) {
            point(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
            high = 0;
            return;
        }
        flushHigh();
        if (c >= 0xD800 && c < 0xDC00) {
            high = c;
            return;
        }
        switch (c) {
        case '\t': put("\\t"); return;
        case '\n': put("\\n"); return;
        case '\r': put("\\r"); return;
        case '\\': put("\\\\"); return;
        default: break;
        }
        if (c >= 0xD800 && c < 0xE000)
            point(0xFFFD);
        else if (c < 0x80) {
            const char ch = static_cast<char>(c);
            put(std::string_view(&ch, 1));
        } else
            point(c);
    };
    forEachUnit(s, unit, [&](unsigned char) {
        flushHigh();
        point(0xFFFD);
    });
    flushHigh();
}

} // namespace

void tsvName(std::string& into, std::string_view s) {
    if (plainField(s)) {
        into += s;
        return;
    }
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : utf8CharacterLength(s, i);
        if (n > 1)
            into.append(s, i, n);
        else if (b == 0 || n == 0)
            into += "\xEF\xBF\xBD"; // U+FFFD
        else
            decodedField(s.substr(i, 1), [&](std::string_view part) { into += part; });
        i += n == 0 ? 1 : n;
    }
}

void tsvField(Writer& w, std::string_view s) {
    if (plainField(s)) {
        text(w, s);
        return;
    }
    decodedField(s, [&](std::string_view part) { text(w, part); });
}

void tsvField(std::string& into, std::string_view s) {
    if (plainField(s)) {
        into += s;
        return;
    }
    decodedField(s, [&](std::string_view part) { into += part; });
}

} // namespace tessor
