// Buffered writing and number formatting without printf.
#include "base/out.h"

#include "base/streams.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessor {

namespace {
char outBuffer[1 << 17];
char errBuffer[512];

bool outTerminal = false; // standard output is a terminal: written out after each file
bool merged = false;      // standard error names the same file: it joins standard output's buffer

// Writes all n bytes to fd, retrying after an interruption and waiting while the descriptor
// would block; returns 0, or the errno of the failure.
int writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done > 0) {
            p += done;
            n -= static_cast<std::size_t>(done);
            continue;
        }
        if (done == 0)
            return EIO;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        pollfd ready = {fd, POLLOUT, 0};
        while (::poll(&ready, 1, -1) < 0) {
            if (errno != EINTR)
                return errno;
        }
    }
    return 0;
}

// Standard output failed with error e: the one line about it goes to standard error, and
// nothing more is written by this run.
void outputLost(int e) {
    out.closed = true;
    std::string line = "Error: Can't write standard output (";
    line += std::strerror(e);
    line += ")\n";
    if (err.capture != nullptr) {
        err.capture->append(line);
    } else if (err.fd >= 0 && !err.closed) {
        const int e2 = writeAll(err.fd, line.data(), line.size());
        if (e2 != 0 && err.error == 0)
            err.error = e2;
    }
    err.closed = true;
    err.len = 0;
}

// True when both descriptors name the same file (2>&1, one terminal, ...).
bool sameFile(int a, int b) {
    struct stat sa, sb;
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
} // namespace

Writer out = bufferedWriter(1, outBuffer, sizeof outBuffer);
Writer err = {2, errBuffer, 0, sizeof errBuffer, &out, true, nullptr, 0, false, 0};

void flush(Writer& w) {
    const char* p = w.buf;
    std::size_t n = w.len;
    w.len = 0;
    if (w.capture != nullptr) {
        w.capture->append(p, n);
        return;
    }
    if (w.fd < 0 || w.closed || n == 0)
        return;
    const int e = writeAll(w.fd, p, n);
    if (e == 0)
        return;
    if (w.error == 0)
        w.error = e;
    if (&w == &out)
        outputLost(e);
    else if (&w != &err)
        w.closed = true; // a listing file: what follows is dropped, and the driver reports the error
}

void writeSlow(Writer& w, const char* p, std::size_t n) {
    if (w.flushFirst != nullptr) {
        Writer& first = *w.flushFirst;
        if (merged && !outTerminal && w.fd == 2 && first.fd == 1 && w.capture == nullptr && first.capture == nullptr) {
            text(first, p, n);
            return;
        }
        if (first.len > 0)
            flush(first);
    }
    while (n > 0) {
        if (w.len == w.cap)
            flush(w);
        std::size_t room = w.cap - w.len;
        std::size_t take = n < room ? n : room;
        std::memcpy(w.buf + w.len, p, take);
        w.len += take;
        p += take;
        n -= take;
    }
    if (w.autoflush)
        flush(w);
}

void startOutput() {
    out.error = err.error = 0;
    out.closed = err.closed = false;
    outTerminal = out.fd >= 0 && out.capture == nullptr && ::isatty(out.fd) == 1;
    merged = out.fd >= 0 && err.fd >= 0 && sameFile(out.fd, err.fd);
}

void stopOutput(int e) {
    // What is buffered for standard output goes out first: with both streams in one file it
    // holds the line that says why the run ends.
    flush(out);
    flush(err);
    if (out.error == 0)
        out.error = e;
    out.closed = true;
}

void endOfFile() {
    if (outTerminal)
        flush(out);
}

bool finishOutput() {
    flush(out);
    flush(err);
    return out.error == 0 && err.error == 0;
}

namespace {
// Writes digits right-aligned in width blanks, in one piece.
void padded(Writer& w, const char* digits, std::size_t n, int width) {
    char field[48];
    std::size_t fill = width > 0 && static_cast<std::size_t>(width) > n ? static_cast<std::size_t>(width) - n : 0;
    if (fill + n > sizeof field)
        fill = sizeof field - n;
    std::memset(field, ' ', fill);
    std::memcpy(field + fill, digits, n);
    text(w, field, fill + n);
}
} // namespace

namespace {

unsigned decimalLength(std::uint64_t v) {
    unsigned n = 1;
    while (v >= 10000) {
        v /= 10000;
        n += 4;
    }
    return n + (v >= 10) + (v >= 100) + (v >= 1000);
}
// The number through a scratch area: the buffer has no room, or the stream writes at once. Kept
// out of line, so that the common case below needs no stack frame of its own.
[[gnu::noinline]] void scratchNumber(Writer& w, std::uint64_t v, std::size_t n, int width) {
    char scratch[24];
    char* end = scratch + sizeof scratch;
    padded(w, decimalDigits(v, end), n, width);
}
} // namespace

void unsignedNumber(Writer& w, std::uint64_t v, int width) {
    // The digits go straight into the buffer when it has room: writing them to a scratch area
    // and copying it out costs more than the digits (the copy waits on the stores).
    const std::size_t n = decimalLength(v);
    const std::size_t fill = width > 0 && static_cast<std::size_t>(width) > n ? static_cast<std::size_t>(width) - n : 0;
    if (fill <= 8 && takesInPlace(w, 32)) {
        char* d = w.buf + w.len;
        std::memcpy(d, "        ", 8);
        decimalDigits(v, d + fill + n);
        w.len += fill + n;
        return;
    }
    scratchNumber(w, v, n, width);
}

void signedNumber(Writer& w, std::int64_t v, int width) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    padded(w, digits, static_cast<std::size_t>(r.ptr - digits), width);
}

namespace {
void hexDigits(Writer& w, unsigned v, int count) {
    static const char hex[] = "0123456789ABCDEF";
    char s[8];
    for (int i = count - 1; i >= 0; --i) {
        s[i] = hex[v & 0xF];
        v >>= 4;
    }
    text(w, s, static_cast<std::size_t>(count));
}
} // namespace

void hex2(Writer& w, unsigned v) { hexDigits(w, v & 0xFF, 2); }

void hex4(Writer& w, unsigned v) { hexDigits(w, v & 0xFFFF, 4); }

void octal3(Writer& w, unsigned v) {
    char s[12];
    auto r = std::to_chars(s, s + sizeof s, v, 8);
    std::size_t n = static_cast<std::size_t>(r.ptr - s);
    if (n < 3)
        text(w, "000", 3 - n);
    text(w, s, n);
}

void errName(std::string_view s, bool escape) { writeName(err, s, escape); }

void errEscapedName(std::string_view s) { writeEscapedName(err, s); }

void writeName(Writer& w, std::string_view s, bool escape) {
    if (escape)
        writeEscapedName(w, s);
    else
        text(w, s);
}

void writeEscapedName(Writer& w, std::string_view s) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != 0x7F)
            continue;
        text(w, s.substr(run, i - run));
        text(w, "\\");
        octal3(w, c);
        run = i + 1;
    }
    text(w, s.substr(run));
}

void floatG(Writer& w, double v) {
    if (std::isnan(v)) {
        text(w, "NaN");
        return;
    }
    if (std::isinf(v)) {
        text(w, v < 0 ? "-Inf" : "Inf");
        return;
    }
    if (v == 0) {
        character(w, '0');
        return;
    }
    char s[64];
    auto r = std::to_chars(s, s + sizeof s, v, std::chars_format::general, 6);
    text(w, s, static_cast<std::size_t>(r.ptr - s));
}

void captureOutput(std::string* into) {
    flush(out);
    out.capture = into;
}

void discardOutput(bool discard) {
    flush(out);
    out.fd = discard ? -1 : 1;
    err.fd = discard ? -1 : 2;
}

} // namespace tessor
