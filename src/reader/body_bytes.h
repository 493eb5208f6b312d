// Bodies kept as the bytes of the file. The reader checks such a body as it copies it into
// the model's storage; whoever reads it later walks the same structure again, through the
// same decoders, with StoredBytes in place of the reader's input.
#pragma once
#include "base/status.h"
#include "base/types.h"

namespace tessor {

// Big-endian numbers, one after another, from bytes that the reader has checked: every read
// succeeds, so a decoder that serves the reader and the printers alike has one error path.
struct StoredBytes {
    const u1* at = nullptr;
};

inline StatusCode get_unsigned_byte(StoredBytes& in, u1* value) {
    *value = *in.at++;
    return STATUS_OK;
}

inline StatusCode get_unsigned_word(StoredBytes& in, u2* value) {
    *value = static_cast<u2>(in.at[0] << 8 | in.at[1]);
    in.at += 2;
    return STATUS_OK;
}

// The word at bytes, as get_unsigned_word reads it.
inline u2 storedWord(const u1* bytes) { return static_cast<u2>(bytes[0] << 8 | bytes[1]); }

} // namespace tessor
