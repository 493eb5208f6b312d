// What every part of the reader shares: the status check that ends a read at the first
// failure, storage carved from the model's blocks, and reservations that grow only with
// what has arrived.
#pragma once
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "reader/classfile.h"
#include "reader/getbytes.h"

namespace tessor {

#define TRY(expr)                        \
    do {                                 \
        StatusCode s_ = (expr);          \
        if (s_ != STATUS_OK)             \
            return s_;                   \
    } while (0)

// Entries reserved ahead of what has arrived; larger tables grow by doubling.
constexpr std::size_t RESERVE_AHEAD = 256;

template <typename T>
void reserveFor(std::vector<T>& v, std::size_t count) {
    v.reserve(std::min(count, RESERVE_AHEAD));
}

// n bytes from the model's storage at a multiple of align (a power of two): records are
// aligned for any type of the model, texts need no alignment.
void* allocate(Storage& store, std::size_t n, std::size_t align = alignof(std::max_align_t));

// A new record of type T in the model's storage; it ends with the storage, or earlier by
// std::destroy_at where it owns memory of its own.
template <typename T>
T* newRecord(Storage& store) {
    return new (allocate(store, sizeof(T), alignof(T))) T;
}

// A new record of type T made the body of a before anything is read into it, so that a
// failed read leaves it where the release finds it.
template <typename T>
T& newBody(Storage& store, Attribute& a) {
    return *a.body.emplace<T*>(newRecord<T>(store));
}

// Reads count bytes into bytes as one run (code 7 when the input cannot deliver them all), in
// chunks that grow with what has arrived: a count of 4 GiB in a short file costs no more than
// the file.
StatusCode readByteRun(Input& in, std::vector<u1>& bytes, u4 count);

// Reads a list of count attributes into slots, which hold no more room than they need when it
// is complete; nesting counts the Code and Record attributes around them.
StatusCode readAttributeList(Input& in, ClassFile& cf, std::vector<AttributeSlot>& slots, u2 count, int nesting);

} // namespace tessor
