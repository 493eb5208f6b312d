// Turns stored UTF-8 texts into printable ASCII: escapes for control and quote characters,
// octal or hexadecimal escapes for characters from multi-byte forms.
#include "render/names.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/out.h"
#include "view/mutf8.h"

namespace tessor {

const char* const packages[9] = {"java/applet/", "java/awt/", "java/image/", "java/peer/", "java/io/",
                                 "java/lang/",   "java/net/", "java/util/",  ""};

namespace {
// The prefixes' lengths, measured once.
const std::array<std::size_t, 8> packageLength = [] {
    std::array<std::size_t, 8> n{};
    for (std::size_t i = 0; i < n.size(); ++i)
        n[i] = std::strlen(packages[i]);
    return n;
}();
} // namespace

void showUtf8(Writer& out, bool modern, const u1* s, u2 abbreviate) {
    _showUtf8(out, modern, s, static_cast<u2>(std::strlen(reinterpret_cast<const char*>(s))), abbreviate);
}

namespace {

// Per byte: 0 prints as itself; 1 has an escape of its own (or is "/" shown as "."); 2
// begins or continues a multi-byte form; 3 is a control character without an escape of its
// own, written as "\ooo" in today's mode (-m) so that no text can steer a terminal.
// One table for each state of the switch and the mode.
constexpr std::array<u1, 256> byteClasses(bool abbreviate, bool modern) {
    std::array<u1, 256> c{};
    if (modern) {
        for (unsigned b = 0; b < 0x20; ++b)
            c[b] = 3;
        c[0x7F] = 3;
    }
    for (unsigned b : {0x08u, 0x09u, 0x0Au, 0x0Cu, 0x0Du, 0x22u, 0x27u, 0x5Cu})
        c[b] = 1;
    if (abbreviate)
        c[0x2F] = 1;
    for (unsigned b = 0x80; b < 0x100; ++b)
        c[b] = 2;
    return c;
}
constexpr std::array<u1, 256> plainClass = byteClasses(false, false);
constexpr std::array<u1, 256> abbreviatedClass = byteClasses(true, false);
constexpr std::array<u1, 256> modernPlainClass = byteClasses(false, true);
constexpr std::array<u1, 256> modernAbbreviatedClass = byteClasses(true, true);

// N bytes as the lanes of one vector (the processor's vector registers where it has them).
template <int N> struct Lanes {
    typedef signed char type __attribute__((vector_size(N)));
};

// Copies the N bytes at s to d when each prints as itself (or is "/" shown as "."): none of
// them a control character, DEL, a quote, a backslash or part of a multi-byte form. False,
// and nothing written, when one needs more than that.
template <int N>
inline bool copyPlain(const u1* s, char* d, u2 abbreviate) {
    using V = typename Lanes<N>::type;
    V v;
    std::memcpy(&v, s, N);
    // As signed bytes, those from 0x80 on are below zero, so "< 0x20" takes them too.
    const V special = (v < 0x20) | (v == 0x7F) | (v == '"') | (v == '\'') | (v == '\\');
    std::uint64_t words[N / 8];
    std::memcpy(words, &special, N);
    std::uint64_t any = 0;
    for (std::uint64_t w : words)
        any |= w;
    if (any != 0)
        return false;
    if (abbreviate)
        v += (v == '/'); // a true lane is -1, and "." is "/" less one
    std::memcpy(d, &v, N);
    return true;
}

// The bytes copyPlain takes, one at a time.
constexpr std::array<bool, 256> PLAIN_BYTES = [] {
    std::array<bool, 256> t{};
    for (unsigned c = 0x20; c < 0x7F; ++c)
        t[c] = c != '"' && c != '\'' && c != '\\';
    return t;
}();

// The plain bytes of [p, end) written to d, sixteen or eight at a time (one at a time in a
// text shorter than eight): how many, up to the first group that holds another byte. The
// text's last bytes go as the group that ends it, again over bytes written already (each
// byte's form does not depend on its neighbours).
std::size_t copyPlainRun(const u1* p, const u1* end, char* d, u2 abbreviate) {
    const u1* const from = p;
    const std::size_t length = static_cast<std::size_t>(end - p);
    while (end - p >= 16) {
        if (!copyPlain<16>(p, d, abbreviate))
            return static_cast<std::size_t>(p - from);
        p += 16;
        d += 16;
    }
    if (p == end)
        return length;
    if (length >= 16)
        return copyPlain<16>(end - 16, d - 16 + (end - p), abbreviate) ? length : static_cast<std::size_t>(p - from);
    if (length < 8) {
        for (std::size_t i = 0; i < length; ++i) {
            const u1 c = p[i];
            if (!PLAIN_BYTES[c])
                return i;
            d[i] = abbreviate && c == '/' ? '.' : static_cast<char>(c);
        }
        return length;
    }
    if (!copyPlain<8>(p, d, abbreviate))
        return 0;
    if (length == 8 || copyPlain<8>(end - 8, d + (length - 8), abbreviate))
        return length;
    return 8;
}

const char* escapeOf(u1 c, u2 abbreviate) {
    switch (c) {
    case 0x08: return "\\b";
    case 0x09: return "\\t";
    case 0x0A: return "\\n";
    case 0x0C: return "\\f";
    case 0x0D: return "\\r";
    case 0x22: return "\\\"";
    case 0x27: return "\\'";
    case 0x5C: return "\\\\";
    default: return abbreviate ? "." : "/"; // only "/" is left
    }
}

// The text from p on, byte by byte with its escapes: the rest of a text whose first bytes
// went out in one piece. Kept out of line, so that the common case needs no stack frame.
[[gnu::noinline]] void showRest(Writer& out, const u1* p, const u1* end, u2 abbreviate,
                                const std::array<u1, 256>& byteClass) {
    while (p < end) {
        const u1* run = p; // bytes that print as themselves go out in one piece
        while (p < end && byteClass[*p] == 0)
            ++p;
        if (p > run)
            text(out, {reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run)});
        if (p == end)
            return;
        const u1 c = *p;
        if (byteClass[c] == 3) {
            character(out, '\\');
            octal3(out, c);
            ++p;
        } else if (c < 0x80) {
            text(out, escapeOf(c, abbreviate));
            ++p;
        } else {
            // A form of two or three bytes by the bits it holds, whatever its other bytes are
            // (a form of two that holds at most 0xFF as "\ooo"); a byte that begins no such
            // form is passed over.
            const Utf8Form f = utf8FormAt({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)}, 0);
            if (!f.begins || f.length == 4) {
                ++p;
                continue;
            }
            if (!f.fits)
                return; // cut short by the end of the text
            if (f.length == 2 && f.value <= 0xFF) {
                character(out, '\\');
                octal3(out, f.value);
            } else {
                text(out, "\\u");
                hex4(out, f.value);
            }
            p += f.length;
        }
    }
}

// The text without the package prefixes that abbreviation removes. Every prefix of the
// table begins with "java/", and they are taken off in table order (each one may follow the
// one before): the byte after "java/" picks the candidates.
[[gnu::noinline]] const u1* withoutPackages(const u1* p, std::size_t& left) {
    int next = 0;
    while (left > 5 && std::memcmp(p, "java/", 5) == 0) {
        int i = next;
        for (; packages[i][0] != '\0'; ++i) {
            const std::size_t n = packageLength[i];
            if (packages[i][5] == p[5] && left >= n && std::memcmp(p + 6, packages[i] + 6, n - 6) == 0)
                break;
        }
        if (packages[i][0] == '\0')
            break;
        p += packageLength[i];
        left -= packageLength[i];
        next = i + 1;
    }
    return p;
}

// The text from p on, past a first byte that needs a look of its own (or when the buffer had
// no room for the whole text): the bytes that print as themselves, and "/" shown as ".",
// straight into the buffer while it has room for the rest, then byte by byte with escapes.
[[gnu::noinline]] void showFrom(Writer& out, bool modern, const u1* p, const u1* end, u2 abbreviate) {
    const std::array<u1, 256>& byteClass = modern ? (abbreviate ? modernAbbreviatedClass : modernPlainClass)
                                                  : (abbreviate ? abbreviatedClass : plainClass);
    if (char* d = room(out, static_cast<std::size_t>(end - p))) {
        while (p < end) {
            const u1 c = *p;
            if (byteClass[c] == 0)
                *d++ = static_cast<char>(c);
            else if (c == '/' && abbreviate)
                *d++ = '.';
            else
                break;
            ++p;
        }
        done(out, d);
    }
    if (p < end)
        showRest(out, p, end, abbreviate, byteClass);
}

} // namespace

void _showUtf8(Writer& out, bool modern, const u1* s, std::size_t length, u2 abbreviate) {
    // Today's notation writes every class name in full, so that two classes never print alike.
    if (abbreviate && !modern)
        s = withoutPackages(s, length);
    // Most texts print as they stand: straight into the buffer, many bytes at a time, while
    // it has room for the whole text; the first byte that needs a look of its own ends this.
    const u1* const end = s + length;
    if (char* d = room(out, length)) {
        const std::size_t n = copyPlainRun(s, end, d, abbreviate);
        done(out, d + n);
        if (n == length)
            return;
        s += n;
    }
    showFrom(out, modern, s, end, abbreviate);
}

} // namespace tessor
