// javap's encoding and escaping of texts and numbers.
#include "javap/text.h"

#include <bit>
#include <cstring>

#include "render/javafloat.h"
#include "view/mutf8.h"

namespace tessor::javap {

Text& Text::operator<<(std::int64_t v) {
    s += std::to_string(v);
    return *this;
}

void Text::tabTo(std::size_t col) {
    const std::size_t c = column();
    s.append(c < col ? col - c : 1, ' ');
}

void Text::right(std::string_view v, std::size_t width) {
    if (v.size() < width)
        s.append(width - v.size(), ' ');
    s += v;
}

void Text::left(std::string_view v, std::size_t width) {
    s += v;
    if (v.size() < width)
        s.append(width - v.size(), ' ');
}

void Text::rightNumber(std::int64_t v, std::size_t width) { right(std::to_string(v), width); }

namespace {

// The UTF-16 units of a stored text, each handed to unit(c); a surrogate pair is handed on
// as its two units, a byte of no form as U+FFFD.
template <typename Unit>
void units(std::string_view stored, Unit&& unit) {
    forEachUnit(stored, unit, [&](unsigned char) { unit(0xFFFDu); });
}

bool isHigh(unsigned c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(unsigned c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes units to t as the ASCII encoder of Java's standard output does: a pair of
// surrogates is one character, and one '?'.
struct Encoder {
    Text& t;
    bool pendingHigh = false;
    void put(unsigned c) {
        if (pendingHigh) {
            pendingHigh = false;
            if (isLow(c))
                return; // the pair's '?' was written with its first half
        }
        if (c < 0x80) {
            t.s += static_cast<char>(c);
            return;
        }
        t.s += '?';
        pendingHigh = isHigh(c);
    }
};

void unicodeEscape(Text& t, unsigned c) {
    static constexpr char digits[] = "0123456789abcdef";
    t.s += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        t.s += digits[(c >> shift) & 0xF];
}

// The escape of a character that both escapings share, or null.
const char* commonEscape(unsigned c) {
    switch (c) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '"': return "\\\"";
    case '\'': return "\\'";
    case '\\': return "\\\\";
    default: return nullptr;
    }
}

} // namespace

void appendShown(Text& t, std::string_view stored) {
    bool ascii = true;
    for (char c : stored)
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0) {
            ascii = false;
            break;
        }
    if (ascii) {
        t.s += stored;
        return;
    }
    Encoder e{t};
    units(stored, [&](unsigned c) { e.put(c); });
}

void appendPoolString(Text& t, std::string_view stored) {
    Encoder e{t};
    units(stored, [&](unsigned c) {
        if (const char* esc = commonEscape(c)) {
            e.pendingHigh = false;
            t.s += esc;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            e.pendingHigh = false;
            unicodeEscape(t, c);
        } else {
            e.put(c);
        }
    });
}

void appendQuotedChar(Text& t, unsigned c, char q) {
    if ((c == '"' || c == '\'') && c != static_cast<unsigned char>(q))
        t.s += static_cast<char>(c); // only the quote that encloses the value is escaped
    else if (const char* esc = commonEscape(c))
        t.s += esc;
    else if (c < 0x20 || c > 0x7E)
        unicodeEscape(t, c);
    else
        t.s += static_cast<char>(c);
}

void appendQuoted(Text& t, std::string_view stored, char q, bool bothQuotes) {
    t.s += q;
    units(stored, [&](unsigned c) { appendQuotedChar(t, c, bothQuotes ? static_cast<char>(c) : q); });
    t.s += q;
}

std::string javaFloat(std::uint32_t bits) { return std::string(javaFloatText(std::bit_cast<float>(bits)).view()); }
std::string javaDouble(std::uint64_t bits) { return std::string(javaDoubleText(std::bit_cast<double>(bits)).view()); }

std::string hex4(unsigned v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 0xF];
    return s;
}

namespace {

bool identifierStart(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
bool identifierPart(unsigned c) { return identifierStart(c) || (c >= '0' && c <= '9'); }

} // namespace

void appendCheckedName(Text& t, std::string_view stored, bool className) {
    // Between quotes when it is no Java identifier, or for a class no identifiers joined by '/'
    // ("<init>", "[I", "p/package-info").
    bool plain = !stored.empty();
    bool atStart = true;
    units(stored, [&](unsigned c) {
        if (className && c == '/') {
            atStart = true;
            return;
        }
        if (atStart ? !identifierStart(c) : !identifierPart(c))
            plain = false;
        atStart = false;
    });
    if (!plain)
        t.s += '"';
    appendShown(t, stored);
    if (!plain)
        t.s += '"';
}

} // namespace tessor::javap
