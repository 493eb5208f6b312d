// The buffered writer every output writes through, and its operations: text, characters,
// numbers, rows written in place. A printer is handed the writer it writes to (standard output,
// a listing file under -d, a test's string); the process's own two streams are in
// base/streams.h, for the driver.
//
// A write that is interrupted is retried and one that would block waits for the descriptor;
// a writer of a file that fails keeps the errno of its first failed write and drops the rest.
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
    int error;                  // errno of the first failed write, 0 while every write succeeded
    bool closed;                // bytes are dropped: a write to fd failed during this run
    // cap where bytes go straight into buf (no writer to flush first, no flush after each
    // write), 0 where every write takes writeSlow: one field for the test that each byte of a
    // listing passes.
    std::size_t inPlace = 0;
};

// A writer of the file fd (-1: of nothing) through the size bytes at buffer, or into *capture
// where it is given; every byte written goes straight into the buffer.
inline Writer bufferedWriter(int fd, char* buffer, std::size_t size, std::string* capture = nullptr) {
    return {fd, buffer, 0, size, nullptr, false, capture, 0, false, size};
}

// True when w takes n more bytes straight into its buffer (never, for n above 0, where
// inPlace is 0).
inline bool takesInPlace(const Writer& w, std::size_t n) { return w.len + n <= w.inPlace; }

void flush(Writer& w);
void writeSlow(Writer& w, const char* p, std::size_t n);

// The n bytes at p (at least one Piece, at most two) copied to d as the Piece they begin
// with and the one they end with, which may overlap.
template <typename Piece>
inline void copyTwoPieces(char* d, const char* p, std::size_t n) {
    Piece first, last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + n - sizeof last, sizeof last);
    std::memcpy(d, &first, sizeof first);
    std::memcpy(d + n - sizeof last, &last, sizeof last);
}

// Copies n bytes from p to d; the short runs of a listing (words, mnemonics, most names)
// without a call.
inline void copyBytes(char* d, const char* p, std::size_t n) {
    if (n > 16) {
        std::memcpy(d, p, n);
    } else if (n >= 8) {
        copyTwoPieces<std::uint64_t>(d, p, n);
    } else if (n >= 4) {
        copyTwoPieces<std::uint32_t>(d, p, n);
    } else if (n > 0) {
        d[0] = p[0];
        d[n / 2] = p[n / 2];
        d[n - 1] = p[n - 1];
    }
}

inline void text(Writer& w, const char* p, std::size_t n) {
    if (takesInPlace(w, n)) {
        copyBytes(w.buf + w.len, p, n);
        w.len += n;
        return;
    }
    writeSlow(w, p, n);
}
inline void text(Writer& w, std::string_view s) { text(w, s.data(), s.size()); }
inline void character(Writer& w, char c) {
    if (w.len < w.inPlace) {
        w.buf[w.len++] = c;
        return;
    }
    writeSlow(w, &c, 1);
}

// Room for n bytes written in place at the end of w's buffer, or null when w cannot take
// them so (a stream that flushes first or after every write, or a buffer too full): the
// caller then writes through text(). The bytes written count once done(w, end) is called.
inline char* room(Writer& w, std::size_t n) {
    return takesInPlace(w, n) ? w.buf + w.len : nullptr;
}
inline void done(Writer& w, char* end) { w.len = static_cast<std::size_t>(end - w.buf); }

// "%u" / "%5u" (width 5) and "%d" / "%5d": right-aligned in width blanks.
void unsignedNumber(Writer& w, std::uint64_t v, int width = 0);
void signedNumber(Writer& w, std::int64_t v, int width = 0);
void hex2(Writer& w, unsigned v);    // "%02X"
void hex4(Writer& w, unsigned v);    // "%04X"
void octal3(Writer& w, unsigned v);  // "%03o"
void floatG(Writer& w, double v);    // "%g", with Inf, -Inf, NaN and 0 for negative zero
// A name that came from the input or the command line: with escape (today's mode, in which no
// name can steer a terminal) every control character as "\ooo", otherwise as it stands.
void writeName(Writer& w, std::string_view s, bool escape);
void writeEscapedName(Writer& w, std::string_view s);

// "00" to "99", two characters each.
inline constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
// Writes the decimal digits of v, two at a time, so that they end at end; returns where they
// begin.
template <typename Unsigned>
inline char* decimalDigits(Unsigned v, char* end) {
    char* p = end;
    while (v >= 100) {
        p -= 2;
        std::memcpy(p, digitPairs + 2 * static_cast<unsigned>(v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, digitPairs + 2 * static_cast<unsigned>(v), 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}
// "%u" / "%5u" as unsignedNumber, for the numbers of a listing: most (offsets, indexes, line
// numbers) are below 10,000 and padded to at most 8 places, and their digits go straight into
// the writer's buffer when it takes them in place.
inline void decimal(Writer& w, std::uint64_t v, int width = 0) {
    if (v < 10000 && static_cast<unsigned>(width) <= 8 && takesInPlace(w, 16)) {
        const unsigned x = static_cast<unsigned>(v);
        const unsigned n = 1 + (x >= 10) + (x >= 100) + (x >= 1000);
        const unsigned fill = static_cast<unsigned>(width) > n ? static_cast<unsigned>(width) - n : 0;
        char* d = w.buf + w.len;
        std::memcpy(d, "        ", 8);
        w.len += fill + n;
        decimalDigits(x, d + fill + n);
        return;
    }
    unsignedNumber(w, v, width);
}
// A 16-bit number as "%5u" (it always fits in five places) in the five characters at d.
inline void column5(char* d, std::uint16_t value) {
    std::memcpy(d, "     ", 5);
    decimalDigits(static_cast<unsigned>(value), d + 5);
}
// A row of fixed width put together at once: straight in w's buffer where it has room,
// otherwise in scratch and copied out. fill(d) writes the N characters at d.
template <std::size_t N, typename Fill>
inline void row(Writer& w, Fill&& fill) {
    if (char* d = room(w, N)) {
        fill(d);
        done(w, d + N);
        return;
    }
    char scratch[N];
    fill(scratch);
    text(w, scratch, N);
}

} // namespace tessor
