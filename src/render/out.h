// The one output path: a buffered writer for standard output, and standard error, which
// always flushes standard output first so that merged streams keep the order of events.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessor {

struct Writer {
    int fd;                     // -1 discards (a sink)
    char* buf;
    std::size_t len;
    std::size_t cap;
    Writer* flushFirst;         // written out before anything goes to this writer
    bool autoflush;             // flush after every write (standard error)
    std::string* capture;       // when set, flushed bytes are appended here instead
};

extern Writer out;  // standard output
extern Writer err;  // standard error

void flush(Writer& w);
void writeSlow(Writer& w, const char* p, std::size_t n);

inline void text(Writer& w, const char* p, std::size_t n) {
    if (w.flushFirst == nullptr && !w.autoflush && w.cap - w.len >= n) {
        std::memcpy(w.buf + w.len, p, n);
        w.len += n;
        return;
    }
    writeSlow(w, p, n);
}
inline void text(Writer& w, std::string_view s) { text(w, s.data(), s.size()); }
inline void character(Writer& w, char c) {
    if (w.flushFirst == nullptr && !w.autoflush && w.len < w.cap) {
        w.buf[w.len++] = c;
        return;
    }
    writeSlow(w, &c, 1);
}

// "%u" / "%5u" (width 5) and "%d" / "%5d": right-aligned in width blanks.
void unsignedNumber(Writer& w, std::uint64_t v, int width = 0);
void signedNumber(Writer& w, std::int64_t v, int width = 0);
void hex2(Writer& w, unsigned v);    // "%02X"
void hex4(Writer& w, unsigned v);    // "%04X"
void octal3(Writer& w, unsigned v);  // "%03o"
void floatG(Writer& w, double v);    // "%g", with Inf, -Inf, NaN and 0 for negative zero

// Shorthands for standard output, where the listings write.
inline void outText(std::string_view s) { text(out, s); }
inline void outChar(char c) { character(out, c); }
inline void outU(std::uint64_t v, int width = 0) { unsignedNumber(out, v, width); }
inline void outD(std::int64_t v, int width = 0) { signedNumber(out, v, width); }

// Redirects standard output into a string (tests) or into nothing (fuzzing); null restores it.
void captureOutput(std::string* into);
void discardOutput(bool discard);

} // namespace tessor
