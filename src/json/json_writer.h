// Streaming JSON onto one writer: objects and arrays opened and closed in order, the commas
// placed by the writer itself, texts escaped as JSON requires. Nothing is held but the list
// of what is open, so an object of any size costs the writer's buffer alone.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "base/out.h"
#include "base/types.h"

namespace tessor {

struct JsonOut {
    Writer& w;
    std::vector<char> open; // the closing bracket of each open object or array, innermost last
    bool fresh = true;      // nothing written yet at this level, or a key just written
};

// Copies n bytes from p to d: the runs of a JSON object (keys, names, whole kept objects) up to
// 64 bytes without a call.
inline void copyRun(char* d, const char* p, std::size_t n) {
    struct Piece16 {
        char b[16];
    };
    if (n <= 16) {
        copyBytes(d, p, n);
    } else if (n <= 32) {
        copyTwoPieces<Piece16>(d, p, n);
    } else if (n <= 64) {
        copyTwoPieces<Piece16>(d, p, 32);
        copyTwoPieces<Piece16>(d + n - 32, p + n - 32, 32);
    } else {
        std::memcpy(d, p, n);
    }
}

// The digits of v put at d (which has room for 20); the end. Most numbers of a class (offsets,
// indexes, lengths, line numbers) have four digits at most, put here two at a time.
inline char* putDigits(char* d, std::uint64_t v) {
    if (v >= 10000)
        return std::to_chars(d, d + 20, v).ptr;
    const auto x = static_cast<unsigned>(v);
    const unsigned n = 1 + (x >= 10) + (x >= 100) + (x >= 1000);
    decimalDigits(x, d + n);
    return d + n;
}

// Before a value: the comma that separates it from the one before, at the same level.
inline void separate(JsonOut& j) {
    if (!j.fresh)
        character(j.w, ',');
    j.fresh = false;
}

inline void openWith(JsonOut& j, char opening, char closing) {
    separate(j);
    character(j.w, opening);
    j.open.push_back(closing);
    j.fresh = true;
}

inline void closeInnermost(JsonOut& j) {
    character(j.w, j.open.back());
    j.open.pop_back();
    j.fresh = false;
}

inline void beginObject(JsonOut& j) { openWith(j, '{', '}'); }
inline void beginArray(JsonOut& j) { openWith(j, '[', ']'); }
inline void endObject(JsonOut& j) { closeInnermost(j); }
inline void endArray(JsonOut& j) { closeInnermost(j); }
// Closes everything still open, innermost first.
void closeAll(JsonOut& j);

void keySlow(JsonOut& j, std::string_view k);
// A key of the object being written; keys are this program's own ASCII words. Keys come with
// every value, so the common case writes the whole key in place at once.
inline void key(JsonOut& j, std::string_view k) {
    const std::size_t n = k.size() + 4;
    if (char* d = room(j.w, n)) {
        if (!j.fresh)
            *d++ = ',';
        *d++ = '"';
        copyRun(d, k.data(), k.size());
        d += k.size();
        *d++ = '"';
        *d++ = ':';
        done(j.w, d);
        j.fresh = true;
        return;
    }
    keySlow(j, k);
}

// A place in the writer's buffer with room that the caller has made sure of: bytes are put
// there with no checks, and count once the caller calls done(w, p.d).
struct Put {
    char* d;
    void run(std::string_view s) {
        copyRun(d, s.data(), s.size());
        d += s.size();
    }
    void byte(char c) { *d++ = c; }
    void number(std::uint64_t v) { d = putDigits(d, v); }
};

// n bytes of JSON as they stand, after the comma before them: a value, or (as one copy) a
// value with the keys and values that follow it in the object being written.
inline void valueBytes(JsonOut& j, const char* p, std::size_t n) {
    separate(j);
    if (char* d = room(j.w, n)) {
        copyRun(d, p, n);
        done(j.w, d + n);
        return;
    }
    text(j.w, p, n);
}
inline void valueBytes(JsonOut& j, std::string_view json) { valueBytes(j, json.data(), json.size()); }

inline void valueUnsigned(JsonOut& j, std::uint64_t v) {
    if (char* d = room(j.w, 21)) {
        if (!j.fresh)
            *d++ = ',';
        j.fresh = false;
        done(j.w, putDigits(d, v));
        return;
    }
    separate(j);
    unsignedNumber(j.w, v);
}
void valueSigned(JsonOut& j, std::int64_t v);
inline void valueNull(JsonOut& j) { valueBytes(j, "null"); }
void valueBool(JsonOut& j, bool v);
// valueWord through the writer's own calls: also for a text in a small buffer of the caller's,
// which the in-place copy (in pieces of up to 32 bytes) must not be seen to read past.
void valueWordSlow(JsonOut& j, std::string_view s);
// A text of this program's own, plain ASCII that needs no escapes.
inline void valueWord(JsonOut& j, std::string_view s) {
    if (char* d = room(j.w, s.size() + 3)) {
        if (!j.fresh)
            *d++ = ',';
        j.fresh = false;
        *d++ = '"';
        copyRun(d, s.data(), s.size());
        d += s.size();
        *d++ = '"';
        done(j.w, d);
        return;
    }
    valueWordSlow(j, s);
}
// A stored modified UTF-8 text, decoded, as a JSON string of I-JSON: a unit that is half of no
// pair, and a byte that stores none, is written as U+FFFD. Returns false when the string is
// not the exact text: the stored bytes are not well formed, not the one encoding of their
// units, or hold a lone surrogate.
bool valueText(JsonOut& j, std::string_view stored);
// A name from outside the class (a file or entry name) as a JSON string: UTF-8 as it
// stands, and any byte that is no part of a UTF-8 character as the character of its value.
void valueName(JsonOut& j, std::string_view name);
// True when the stored text s is written as it stands (printable ASCII, no quote or backslash).
bool plainText(std::string_view s);
// Bytes as a base64 string (RFC 4648, with padding).
void valueBase64(JsonOut& j, std::span<const u1> bytes);
// A number's bits as lower-case hexadecimal of digits digits.
void valueHex(JsonOut& j, std::uint64_t bits, int digits);

// key and value at once, for the common forms: in place when the buffer has room.
[[gnu::always_inline]] inline void field(JsonOut& j, std::string_view k, std::uint64_t v) {
    if (char* d = room(j.w, k.size() + 26)) {
        if (!j.fresh)
            *d++ = ',';
        *d++ = '"';
        copyRun(d, k.data(), k.size());
        d += k.size();
        *d++ = '"';
        *d++ = ':';
        done(j.w, putDigits(d, v));
        j.fresh = false;
        return;
    }
    key(j, k);
    valueUnsigned(j, v);
}

} // namespace tessor
