// Big-endian input primitives over one open input: a named file, standard input, or bytes
// in memory. They tell end of input (code 4) from a read error (code 7).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "base/types.h"

namespace tessor {
struct Writer;
}

namespace tessor {

// The stream's position is the descriptor's offset less the bytes still buffered, asked of
// the system only when a message needs it, so opening and reading cost no extra calls.
//
// A limit (an offset from the start of the stream) makes the input end there: the bytes
// beyond it stay in the window but out of reach (len stops at the limit, fill does not), so
// the primitives' fast paths need no check of their own.
// Gives a read-ahead buffer back to the few kept for the next inputs (a run opens one input
// after another; each then owns a buffer without asking the system for one).
struct ReturnBuffer {
    void operator()(u1* buffer) const;
};

struct Input {
    int fd = -1;             // -1: the bytes in the buffer are all there is
    bool mayReposition = false; // unrecognised attributes may be skipped by seeking
    // Today's mode: a file that ends early and a read that fails are told apart (codes 4 and
    // 7); the early format reports both as code 7 with the offset. Set by the read's caller.
    bool later = false;
    Writer* diagnostics = nullptr; // where the early format's offset line goes; null: nowhere
    const u1* window = nullptr; // the bytes read ahead (or all the bytes of a memory input)
    std::size_t pos = 0;     // next byte in window
    std::size_t len = 0;     // bytes of window within reach: up to fill, or to the limit
    std::size_t fill = 0;    // bytes valid in window
    std::uint64_t origin = 0; // offset in the stream of window[0]
    std::uint64_t limit = NO_LIMIT;
    bool atEnd = false;
    bool failed = false;
    int error = 0;           // errno of the read that failed
    // The read-ahead buffer of an input over a descriptor, its own: two open inputs never
    // share their bytes. None for a memory input.
    std::unique_ptr<u1[], ReturnBuffer> buffer;
    // The name of the first attribute whose length runs past what the input holds (of a memory
    // input, or of the attribute around it), for a message that names it; empty while none did.
    std::string overlong;

    static constexpr std::uint64_t NO_LIMIT = UINT64_MAX;
    static constexpr std::size_t BUFFER_SIZE = 1 << 17;
};

// Prepares an input over an open descriptor, read from its current offset. Standard input
// is never repositioned.
void openInput(Input& in, int fd, bool isStandardInput);
// The bytes read ahead from the input's position, read once when there are none yet: a look
// at what comes, without taking it.
std::span<const u1> peekInput(Input& in);
// An input over bytes in memory (tests and fuzzing).
void memoryInput(Input& in, const u1* bytes, std::size_t n);

// The numbers: inline while the window holds them, through the refill otherwise. They are
// the reader's every step, so they are inlined wherever they are called.
StatusCode get_unsigned_byte_refill(Input& in, u1* value);
StatusCode get_unsigned_word_refill(Input& in, u2* value);
StatusCode get_unsigned_dword_refill(Input& in, u4* value);

[[gnu::always_inline]] inline StatusCode get_unsigned_byte(Input& in, u1* value) {
    if (in.pos < in.len) {
        *value = in.window[in.pos++];
        return STATUS_OK;
    }
    return get_unsigned_byte_refill(in, value);
}

[[gnu::always_inline]] inline StatusCode get_unsigned_word(Input& in, u2* value) {
    if (in.len - in.pos >= 2) {
        *value = static_cast<u2>(in.window[in.pos] << 8 | in.window[in.pos + 1]);
        in.pos += 2;
        return STATUS_OK;
    }
    return get_unsigned_word_refill(in, value);
}

[[gnu::always_inline]] inline StatusCode get_unsigned_dword(Input& in, u4* value) {
    if (in.len - in.pos >= 4) {
        const u1* p = in.window + in.pos;
        *value = static_cast<u4>(p[0]) << 24 | static_cast<u4>(p[1]) << 16 | static_cast<u4>(p[2]) << 8 | p[3];
        in.pos += 4;
        return STATUS_OK;
    }
    return get_unsigned_dword_refill(in, value);
}
// Exactly count bytes into buffer, or code 7 after the "ftell(fp) = %ld" line; with
// in.later, code 4 at the end of input and code 7 (no line) on a read error. Inline while
// the window holds them (it never reaches past the limit), through the refill otherwise.
StatusCode get_bytes_refill(Input& in, u1* buffer, u4 count);
inline StatusCode get_bytes(Input& in, u1* buffer, u4 count) {
    if (count != 0 && in.len - in.pos >= count) {
        std::memcpy(buffer, in.window + in.pos, count);
        in.pos += count;
        return STATUS_OK;
    }
    return get_bytes_refill(in, buffer, count);
}
// Skips count bytes forward; reaching the end of input is not an error here.
void skip_bytes(Input& in, std::uint64_t count);
// Skips count bytes that must be there: code 4 when the input ends first (code 7 on a read
// error).
StatusCode skip_present_bytes(Input& in, std::uint64_t count);
// Every byte left in the input, appended to bytes: code 7 on a read error, otherwise 0.
StatusCode readRemaining(Input& in, std::vector<u1>& bytes);
// Bytes from the start of the stream, or -1 for a stream without a position.
long inputPosition(const Input& in);

// Bytes consumed since the input was opened (every stream has this offset).
inline std::uint64_t inputOffset(const Input& in) { return in.origin + in.pos; }
// Bytes left before the limit.
inline std::uint64_t bytesToLimit(const Input& in) { return in.limit - inputOffset(in); }
// Makes the input end at limit (an offset, at or after where it stands), or lifts the end
// with Input::NO_LIMIT; returns the limit it replaces.
std::uint64_t setInputLimit(Input& in, std::uint64_t limit);

} // namespace tessor
