// What every part of the reader shares: the status check that ends a read at the first
// failure, storage carved from the model's blocks, bodies kept in the attribute or stored
// with their lists, tables read as their rows arrive, and reservations that grow only with
// what has arrived.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "reader/classfile.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"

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

// n bytes from a new block of the storage, where run has no room left for them.
void* allocateInNewBlock(Storage& store, StorageRun& run, std::size_t n);

// n bytes from the model's storage at a multiple of align (a power of two): records are
// aligned for any type of the model, texts need no alignment. Pieces aligned for less than an
// address come from the narrow run, the others from the wide one. Inline while the run has
// room, since every text of the pool takes this.
inline void* allocate(Storage& store, std::size_t n, std::size_t align = alignof(std::max_align_t)) {
    StorageRun& run = align < alignof(void*) ? store.narrow : store.wide;
    const std::size_t skip = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(run.free) & (align - 1));
    if (run.room >= skip + n) {
        std::byte* p = run.free + skip;
        run.free = p + n;
        run.room -= skip + n;
        return p;
    }
    return allocateInNewBlock(store, run, n);
}

// A new record of type T in the model's storage; it ends with the storage, or earlier by
// std::destroy_at where it owns memory of its own.
template <typename T>
T* newRecord(Storage& store) {
    return new (allocate(store, sizeof(T), alignof(T))) T;
}

// Makes t the body of a, held in the attribute itself.
template <typename T>
void setInlineBody(Attribute& a, const T& t) {
    static_assert(bodyPlace<T>() == BodyPlace::Inline && sizeof(T) <= sizeof(a.body) &&
                      alignof(T) <= alignof(Attribute::Body) && std::is_trivially_copyable_v<T>,
                  "a body that fits in the attribute");
    new (a.body.inline_body) T(t);
}

// The one record of type R that stands for every record with an empty list (whose count is
// all it holds): such an attribute then costs no more than its slot and itself.
template <typename R>
R* emptyRecord() {
    static R empty{};
    return &empty;
}

// Stores head with list after it, in one piece of storage (see listAfter), and makes it the
// body of a. The list was gathered as it arrived; stored only when complete, at its exact size.
template <typename R, typename T>
void storeWithList(Storage& store, Attribute& a, const R& head, std::span<const T> list) {
    static_assert(bodyPlace<R>() == BodyPlace::Record && std::is_trivially_destructible_v<R> &&
                      std::is_trivially_copyable_v<T> && sizeof(R) % alignof(T) == 0 && alignof(R) >= alignof(T),
                  "a record of numbers followed by its list");
    if (list.empty()) {
        a.body.record = emptyRecord<R>();
        return;
    }
    std::byte* p = static_cast<std::byte*>(allocate(store, sizeof(R) + sizeof(T) * list.size(), alignof(R)));
    a.body.record = new (p) R(head);
    std::memcpy(p + sizeof(R), list.data(), sizeof(T) * list.size());
}

// Reads a count (a byte or a word), then that many entries, each by readEntry.
template <typename Source, typename Count, typename T, typename ReadEntry>
StatusCode readTable(Source& in, Count& count, std::vector<T>& table, ReadEntry readEntry) {
    if constexpr (sizeof(Count) == 1)
        TRY(get_unsigned_byte(in, &count));
    else
        TRY(get_unsigned_word(in, &count));
    reserveFor(table, count);
    for (std::size_t i = 0; i < count; ++i)
        TRY(readEntry(table.emplace_back()));
    return STATUS_OK;
}

// Words read one after another into the given places.
template <typename... Words>
[[gnu::always_inline]] inline StatusCode readWords(Input& in, Words&... words) {
    StatusCode s = STATUS_OK;
    ((s = s == STATUS_OK ? get_unsigned_word(in, &words) : s), ...);
    return s;
}

// A copy of list in the model's storage, at its exact size; null for an empty list.
template <typename T>
T* storeEntries(Storage& store, std::span<const T> list) {
    static_assert(std::is_trivially_copyable_v<T>, "entries of numbers");
    if (list.empty())
        return nullptr;
    void* p = allocate(store, sizeof(T) * list.size(), alignof(T));
    std::memcpy(p, list.data(), sizeof(T) * list.size());
    return std::launder(static_cast<T*>(p));
}

// The reader's input for a body kept as its bytes: every number read is appended to bytes as
// the file holds it, so that what is stored is exactly what the structure took.
struct CapturingInput {
    Input& in;
    std::vector<u1>& bytes;
};

inline StatusCode get_unsigned_byte(CapturingInput& c, u1* value) {
    TRY(get_unsigned_byte(c.in, value));
    c.bytes.push_back(*value);
    return STATUS_OK;
}

inline StatusCode get_unsigned_word(CapturingInput& c, u2* value) {
    TRY(get_unsigned_word(c.in, value));
    c.bytes.push_back(static_cast<u1>(*value >> 8));
    c.bytes.push_back(static_cast<u1>(*value));
    return STATUS_OK;
}

// A copy of bytes in the model's storage, at their exact size. The body of an empty list, a
// count of zero in one or two bytes, shares one copy.
inline const u1* storeBytes(Storage& store, std::span<const u1> bytes) {
    static constexpr u1 zeros[2] = {0, 0};
    if (bytes.size() <= sizeof zeros && std::all_of(bytes.begin(), bytes.end(), [](u1 b) { return b == 0; }))
        return zeros;
    u1* p = static_cast<u1*>(allocate(store, bytes.size(), 1));
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// Reads count bytes into bytes as one run (code 7 when the input cannot deliver them all), in
// chunks that grow with what has arrived: a count of 4 GiB in a short file costs no more than
// the file.
StatusCode readByteRun(Input& in, std::vector<u1>& bytes, u4 count);

} // namespace tessor
