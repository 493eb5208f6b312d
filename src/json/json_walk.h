// What the parts of the JSON output share: the writer, the model (whose pool every reference
// resolves in), what was learnt of each pool index, and the forms every part writes.
#pragma once
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "reader/classfile.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

struct JsonWalk {
    JsonOut j;
    const ClassFile& cf;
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
    Mode mode = {}; // of the context the walk was given: its -v progress and instruction set
};

// A pool index, raw and resolved: {"index": 7, "kind": "Class", "class": "java/lang/Object"}.
void ref(JsonWalk& k, u2 index);
// The same for a constant already resolved.
void ref(JsonWalk& k, u2 index, const ConstantView& c);
// key and a pool index.
inline void refField(JsonWalk& k, std::string_view name, u2 index) {
    key(k.j, name);
    ref(k, index);
}
// key and an array of pool indexes.
void refList(JsonWalk& k, std::string_view name, std::span<const u2> indexes);
// An object of one key, name: an array of pool indexes.
void refListObject(JsonWalk& k, std::string_view name, std::span<const u2> indexes);

// An object of one key, name, whose value is an array of rows, each written by row(k, r) as an
// object of its own: the form of every table of the class file.
template <typename Row, typename WriteRow>
void rowsObject(JsonWalk& k, std::string_view name, std::span<const Row> rows, WriteRow row) {
    beginObject(k.j);
    key(k.j, name);
    beginArray(k.j);
    for (const Row& r : rows)
        row(k, r);
    endArray(k.j);
    endObject(k.j);
}

// A row of a local variable table or of its type table: the local's type under typeKey
// ("descriptor" or "signature").
inline void localVariableRow(JsonWalk& k, u2 start, u2 length, u2 name, std::string_view typeKey, u2 type, u2 index) {
    beginObject(k.j);
    field(k.j, "start_pc", start);
    field(k.j, "length", length);
    refField(k, "name", name);
    refField(k, typeKey, type);
    field(k.j, "index", index);
    endObject(k.j);
}

// A row of numbers alone, {"name": value, ...}: put in place at once where the buffer has room.
template <std::size_t N>
void numberRow(JsonOut& j, const std::string_view (&names)[N], const u2 (&values)[N]) {
    std::size_t size = 3; // a comma and the braces
    for (std::string_view n : names)
        size += n.size() + 9; // a comma, the quotes, a colon and five digits
    if (char* d = room(j.w, size)) {
        Put p{d};
        if (!j.fresh)
            p.byte(',');
        for (std::size_t i = 0; i < N; ++i) {
            p.run(i == 0 ? "{\"" : ",\"");
            p.run(names[i]);
            p.run("\":");
            p.number(values[i]);
        }
        p.byte('}');
        done(j.w, p.d);
        j.fresh = false;
        return;
    }
    beginObject(j);
    for (std::size_t i = 0; i < N; ++i)
        field(j, names[i], values[i]);
    endObject(j);
}

} // namespace tessor
