// What the parts of the JSON output share: the walk over one class's bytes, which follows the
// structure the reader checked (the model has the pool; the walk has every byte, so nothing
// the reader passed over is lost), and the forms every part writes.
#pragma once
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "reader/classfile.h"
#include "reader/getbytes.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

struct JsonWalk {
    JsonOut j;
    const ClassFile& cf;
    std::span<const u1> bytes; // the whole class file
    Input in;                  // over bytes
    StatusCode status = STATUS_OK; // the first read that failed; the rest of the walk is passed over
    // What the walk learnt of each pool index.
    struct Known {
        // The object of the index as ref() wrote it the first time, to copy it whole each
        // time the index comes back (attribute names, classes, members and names are referred
        // to many times over): where in written it begins, plus one (0: not kept), and its size.
        u4 refAt = 0;
        u2 refSize = 0;
        // Its text is plain, written as it stands between quotes. The same names come back in
        // many references; each is looked at once.
        bool plain = false;
    };
    std::vector<Known> known; // one per pool index
    // The kept objects, one after the other: writtenBound bytes (a bound linear in the class's
    // size), of which writtenSize are taken; only the taken ones are ever touched.
    std::unique_ptr<char[]> written;
    std::size_t writtenSize = 0;
    std::size_t writtenBound = 0;
    Mode mode = {};            // of the context the walk was given: its -v progress and instruction set
};

// The status of a decoder run on k.in, kept when it is the first failure.
inline bool check(JsonWalk& k, StatusCode s) {
    if (k.status == STATUS_OK)
        k.status = s;
    return k.status == STATUS_OK;
}

// The numbers at the walk's place; false once any read has failed. Inline: the walk reads a
// few numbers for every row of every table.
inline bool byte(JsonWalk& k, u1& v) { return k.status == STATUS_OK && check(k, get_unsigned_byte(k.in, &v)); }
inline bool word(JsonWalk& k, u2& v) { return k.status == STATUS_OK && check(k, get_unsigned_word(k.in, &v)); }
inline bool dword(JsonWalk& k, u4& v) { return k.status == STATUS_OK && check(k, get_unsigned_dword(k.in, &v)); }

// The next n bytes, passed over; empty when they are not all there.
std::span<const u1> takeBytes(JsonWalk& k, std::uint64_t n);

// A pool index, raw and resolved: {"index": 7, "kind": "Class", "class": "java/lang/Object"}.
void ref(JsonWalk& k, u2 index);
// The same for a constant already resolved.
void ref(JsonWalk& k, u2 index, const ConstantView& c);
// key and a pool index read from the walk.
bool refField(JsonWalk& k, std::string_view name);
// key and a number read from the walk.
inline bool wordField(JsonWalk& k, std::string_view name) {
    u2 v = 0;
    if (!word(k, v))
        return false;
    field(k.j, name, v);
    return true;
}
// key and an array of count pool indexes read from the walk.
bool refList(JsonWalk& k, std::string_view name, std::size_t count);

// An object of one key, name: a table read from the walk, its count of rows (a word) and the
// rows, each an object of the words of columns in order; a column whose name ends in "!" is a
// pool index, given raw and resolved under the name without it.
bool rowTable(JsonWalk& k, std::string_view name, std::initializer_list<std::string_view> columns);
// An object of one key, name: a list of pool indexes read from the walk after its count.
bool countedRefList(JsonWalk& k, std::string_view name);

// An object of one key, name: an array of the items of a list read from the walk, its count
// first (a word, or a byte when narrow). Each item is read and written by item(), which returns
// false when the walk failed; with rows, each item is an object of what item() writes.
template <typename Item>
bool listObject(JsonWalk& k, std::string_view name, Item item, bool rows = true, bool narrow = false) {
    u2 count = 0;
    u1 small = 0;
    if (narrow ? !byte(k, small) : !word(k, count))
        return false;
    if (narrow)
        count = small;
    beginObject(k.j);
    key(k.j, name);
    beginArray(k.j);
    for (u2 i = 0; i < count; ++i) {
        if (rows)
            beginObject(k.j);
        if (!item())
            return false;
        if (rows)
            endObject(k.j);
    }
    endArray(k.j);
    endObject(k.j);
    return true;
}

// An attribute list of count attributes read from the walk, as the array of key "attributes".
bool attributeList(JsonWalk& k, u2 count);

} // namespace tessor
