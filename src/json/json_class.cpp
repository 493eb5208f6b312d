// The JSON object of one class: its source, size and digest, the header, the pool, the
// members and the attributes, with every index raw and resolved. Keys come in one order for
// every class, so that two runs diff and a loader needs no guessing.
#include "json/json.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "json/json_visitor.h"
#include "json/sha256.h"
#include "reader/reclass.h"
#include "render/javafloat.h"
#include "view/constant.h"

namespace tessor {

namespace {

// The text of the Utf8 entry at index, or null where the index reached none.
void textValue(JsonWalk& k, std::string_view text, u2 index) {
    if (text.data() == nullptr)
        valueNull(k.j);
    else if (index < k.known.size() && k.known[index].plain)
        valueWord(k.j, text);
    else
        valueText(k.j, text);
}

void textField(JsonWalk& k, std::string_view name, std::string_view text, u2 index) {
    key(k.j, name);
    textValue(k, text, index);
}

// "value" (and "bits") of a numeric constant: int as a number; long, float and double as
// Java writes them, with their bits.
void numberFields(JsonWalk& k, PoolTag tag, std::uint64_t bits) {
    key(k.j, "value");
    switch (tag) {
    case CONSTANT_Integer: valueSigned(k.j, static_cast<std::int32_t>(bits)); return;
    case CONSTANT_Float: valueWordSlow(k.j, javaFloatText(std::bit_cast<float>(static_cast<u4>(bits))).view()); break;
    case CONSTANT_Double: valueWordSlow(k.j, javaDoubleText(std::bit_cast<double>(bits)).view()); break;
    default: {
        char digits[24];
        const auto v = static_cast<std::int64_t>(bits);
        std::uint64_t m = v < 0 ? 0 - bits : bits;
        char* p = digits + sizeof digits;
        do {
            *--p = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m != 0);
        if (v < 0)
            *--p = '-';
        valueWord(k.j, {p, static_cast<std::size_t>(digits + sizeof digits - p)});
        break;
    }
    }
    key(k.j, "bits");
    valueHex(k.j, bits, tag == CONSTANT_Float ? 8 : 16);
}

// The name of each pool tag, looked up once: empty for a byte that names no kind.
const std::array<std::string_view, 256> kindNames = [] {
    std::array<std::string_view, 256> t;
    for (unsigned b = 0; b < 256; ++b)
        t[b] = poolTagName(static_cast<PoolTag>(b));
    return t;
}();

inline std::string_view kindName(PoolTag tag) { return kindNames[tag]; }

void kindField(JsonWalk& k, PoolTag tag) {
    key(k.j, "kind");
    if (std::string_view name = kindName(tag); !name.empty())
        valueWord(k.j, name);
    else
        valueNull(k.j);
}

// The object of the constant c at index, after the comma before it.
void refObject(JsonWalk& k, u2 index, const ConstantView& c) {
    beginObject(k.j);
    field(k.j, "index", index);
    kindField(k, c.tag);
    switch (c.tag) {
    case CONSTANT_Empty: break;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode: textField(k, "utf8", c.text, c.textIndex); break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
    case CONSTANT_Long:
    case CONSTANT_Double: numberFields(k, c.tag, c.value); break;
    case CONSTANT_Class: textField(k, "class", c.text, c.textIndex); break;
    case CONSTANT_String: textField(k, "string", c.text, c.textIndex); break;
    case CONSTANT_MethodType: textField(k, "descriptor", c.text, c.textIndex); break;
    case CONSTANT_Module:
    case CONSTANT_Package: textField(k, "name", c.text, c.textIndex); break;
    case CONSTANT_MethodHandle:
        field(k.j, "reference_kind", c.reference_kind);
        [[fallthrough]];
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
        textField(k, "class", c.owner, c.ownerIndex);
        textField(k, "name", c.name, c.nameIndex);
        textField(k, "descriptor", c.descriptor, c.descriptorIndex);
        break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        field(k.j, "bootstrap_method_attr_index", c.bootstrap);
        [[fallthrough]];
    case CONSTANT_NameAndType:
        textField(k, "name", c.name, c.nameIndex);
        textField(k, "descriptor", c.descriptor, c.descriptorIndex);
        break;
    }
    endObject(k.j);
}

// At least the bytes refObject writes for c: its keys and numbers, and six for each byte of
// its texts (a byte of a text is at most a \u escape).
std::size_t refBound(const ConstantView& c) {
    return 256 + 6 * (c.text.size() + c.owner.size() + c.name.size() + c.descriptor.size());
}

// The kind's name as a JSON value, put after its key.
void putKind(Put& p, PoolTag tag) {
    if (std::string_view kind = kindName(tag); !kind.empty()) {
        p.byte('"');
        p.run(kind);
        p.byte('"');
    } else {
        p.run("null");
    }
}

// key and the text of the Utf8 entry at index (null where the index reached none), when it is
// written as it stands; false when it needs escapes.
bool putText(JsonWalk& k, Put& p, std::string_view key, std::string_view text, u2 index) {
    p.run(key);
    if (text.data() == nullptr) {
        p.run("null");
        return true;
    }
    if (index >= k.known.size() || !k.known[index].plain)
        return false;
    p.byte('"');
    p.run(text);
    p.byte('"');
    return true;
}

// The object refObject writes for c, put at start, which has room for refBound(c); its end, or
// null when it is left to refObject: a number, or a text that needs escapes.
char* refInPlace(JsonWalk& k, u2 index, const ConstantView& c, char* start) {
    Put p{start};
    p.run("{\"index\":");
    p.number(index);
    p.run(",\"kind\":");
    putKind(p, c.tag);
    bool plain = true;
    switch (c.tag) {
    case CONSTANT_Empty: break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
    case CONSTANT_Long:
    case CONSTANT_Double: return nullptr;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode: plain = putText(k, p, ",\"utf8\":", c.text, c.textIndex); break;
    case CONSTANT_Class: plain = putText(k, p, ",\"class\":", c.text, c.textIndex); break;
    case CONSTANT_String: plain = putText(k, p, ",\"string\":", c.text, c.textIndex); break;
    case CONSTANT_MethodType: plain = putText(k, p, ",\"descriptor\":", c.text, c.textIndex); break;
    case CONSTANT_Module:
    case CONSTANT_Package: plain = putText(k, p, ",\"name\":", c.text, c.textIndex); break;
    case CONSTANT_MethodHandle:
        p.run(",\"reference_kind\":");
        p.number(c.reference_kind);
        [[fallthrough]];
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
        plain = putText(k, p, ",\"class\":", c.owner, c.ownerIndex) && putText(k, p, ",\"name\":", c.name, c.nameIndex) &&
                putText(k, p, ",\"descriptor\":", c.descriptor, c.descriptorIndex);
        break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        p.run(",\"bootstrap_method_attr_index\":");
        p.number(c.bootstrap);
        [[fallthrough]];
    case CONSTANT_NameAndType:
        plain = putText(k, p, ",\"name\":", c.name, c.nameIndex) &&
                putText(k, p, ",\"descriptor\":", c.descriptor, c.descriptorIndex);
        break;
    }
    if (!plain)
        return nullptr;
    p.byte('}');
    return p.d;
}

// The largest object of a pool index that is kept to be copied.
constexpr std::size_t KEPT_REF_SIZE = 1024;

// The object kept for index copied whole; false where none is kept.
bool keptRef(JsonWalk& k, u2 index) {
    if (index >= k.known.size() || k.known[index].refAt == 0)
        return false;
    const JsonWalk::Known& kept = k.known[index];
    valueBytes(k.j, k.written.get() + (kept.refAt - 1), kept.refSize);
    return true;
}

// The object of the constant c at index written, and kept where it fits.
void freshRef(JsonWalk& k, u2 index, const ConstantView& c) {
    separate(k.j);
    Writer& w = k.j.w;
    // With room for all of it in the buffer, the object is written there whole (at once where
    // its texts need no escapes) and can be kept from there.
    char* start = room(w, refBound(c));
    char* end = start != nullptr ? refInPlace(k, index, c, start) : nullptr;
    if (end != nullptr) {
        done(w, end);
    } else {
        k.j.fresh = true;
        refObject(k, index, c);
        if (start == nullptr)
            return;
        end = w.buf + w.len;
    }
    const auto n = static_cast<std::size_t>(end - start);
    if (index < k.known.size() && n <= KEPT_REF_SIZE && k.writtenSize + n <= k.writtenBound) {
        k.known[index].refAt = static_cast<u4>(k.writtenSize + 1);
        k.known[index].refSize = static_cast<u2>(n);
        copyRun(k.written.get() + k.writtenSize, start, n);
        k.writtenSize += n;
    }
}

} // namespace

void ref(JsonWalk& k, u2 index) {
    if (!keptRef(k, index))
        freshRef(k, index, resolveConstant(k.cf, index));
}

void ref(JsonWalk& k, u2 index, const ConstantView& c) {
    if (!keptRef(k, index))
        freshRef(k, index, c);
}

void refList(JsonWalk& k, std::string_view name, std::span<const u2> indexes) {
    key(k.j, name);
    beginArray(k.j);
    for (u2 index : indexes)
        ref(k, index);
    endArray(k.j);
}

void refListObject(JsonWalk& k, std::string_view name, std::span<const u2> indexes) {
    beginObject(k.j);
    refList(k, name, indexes);
    endObject(k.j);
}

// ---------------------------------------------------------------- the class's structure

void JsonVisitor::classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces) {
    field(k.j, "access_flags", access);
    refField(k, "this_class", thisClass);
    refField(k, "super_class", superClass);
    refList(k, "interfaces", interfaces);
}

void JsonVisitor::beginMembers(bool areMethods, u2) {
    methods = areMethods;
    key(k.j, areMethods ? "methods" : "fields");
    beginArray(k.j);
}

void JsonVisitor::member(const MemberHead& m) {
    if (methods)
        methodProgress(k.mode);
    beginObject(k.j);
    field(k.j, "access_flags", m.access_flags);
    refField(k, "name", m.name_index);
    refField(k, "descriptor", m.descriptor_index);
}

void JsonVisitor::beginAttributes(u2) {
    key(k.j, "attributes");
    beginArray(k.j);
}

void JsonVisitor::endClass(std::span<const u1> rest) {
    key(k.j, "trailing");
    valueBase64(k.j, rest);
}

// An attribute: name, length and kind; then the decoded body of a known kind (null for an
// unknown one), the bytes its length holds after its structure ("" for none; null for an
// unknown kind), and the bytes of an unknown kind (null for a known one).
void JsonVisitor::unknownBytes(const AttributeHead& h, std::span<const u1> bytes) {
    beginObject(k.j);
    refField(k, "name", h.name_index);
    field(k.j, "length", h.length);
    key(k.j, "kind");
    valueBytes(k.j, "null,\"decoded\":null,\"trailing\":null");
    key(k.j, "bytes");
    valueBase64(k.j, bytes);
    endObject(k.j);
}

void JsonVisitor::beginAttribute(const AttributeHead& h) {
    beginObject(k.j);
    refField(k, "name", h.name_index);
    field(k.j, "length", h.length);
    key(k.j, "kind");
    valueWord(k.j, attribute_names[static_cast<std::size_t>(h.kind)]);
    key(k.j, "decoded");
}

void JsonVisitor::endAttribute(const AttributeHead&, std::span<const u1> left) {
    key(k.j, "trailing");
    valueBase64(k.j, left);
    valueBytes(k.j, "\"bytes\":null");
    endObject(k.j);
}

namespace {

enum class Placed { Nothing, Head, Whole };

// The opening of a pool entry's object and its index, tag and kind, in place at once where
// the buffer has room; a plain Utf8 entry (the most of every pool) whole.
Placed putEntryHead(JsonWalk& k, u2 index, const ConstantPoolEntry& e) {
    JsonOut& j = k.j;
    const bool plainUtf8 = e.tag == CONSTANT_Utf8 && k.known[index].plain;
    char* d = room(j.w, 96 + (plainUtf8 ? e.length : 0));
    if (d == nullptr)
        return Placed::Nothing;
    Put p{d};
    if (!j.fresh)
        p.byte(',');
    p.run("{\"index\":");
    p.number(index);
    p.run(",\"tag\":");
    p.number(e.tag);
    p.run(",\"kind\":");
    putKind(p, e.tag);
    j.fresh = false;
    if (plainUtf8) {
        p.run(",\"value\":\"");
        p.run(poolBytes(k.cf, index));
        p.run("\",\"raw\":null}");
        done(j.w, p.d);
        return Placed::Whole;
    }
    done(j.w, p.d);
    j.open.push_back('}');
    return Placed::Head;
}

// One pool entry: its index and tag, then its own numbers, each index raw and resolved.
void poolEntryObject(JsonWalk& k, u2 index, const ConstantPoolEntry& e) {
    const Placed placed = putEntryHead(k, index, e);
    if (placed == Placed::Whole)
        return;
    if (placed == Placed::Nothing) {
        beginObject(k.j);
        field(k.j, "index", index);
        field(k.j, "tag", e.tag);
        kindField(k, e.tag);
    }
    auto refKey = [&](std::string_view name, u2 i) {
        key(k.j, name);
        ref(k, i);
    };
    switch (e.tag) {
    case CONSTANT_Empty: break;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode: {
        const std::string_view stored = poolBytes(k.cf, index);
        key(k.j, "value");
        const bool exact = k.known[index].plain ? (valueWord(k.j, stored), true) : valueText(k.j, stored);
        key(k.j, "raw");
        if (exact)
            valueNull(k.j);
        else
            valueBase64(k.j, {e.bytes, e.length});
        break;
    }
    case CONSTANT_Integer:
    case CONSTANT_Float:
    case CONSTANT_Long:
    case CONSTANT_Double: numberFields(k, e.tag, e.value); break;
    case CONSTANT_Class:
    case CONSTANT_Module:
    case CONSTANT_Package: refKey("name", e.index1); break;
    case CONSTANT_String: refKey("string", e.index1); break;
    case CONSTANT_MethodType: refKey("descriptor", e.index1); break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
        refKey("class", e.index1);
        refKey("name_and_type", e.index2);
        break;
    case CONSTANT_NameAndType:
        refKey("name", e.index1);
        refKey("descriptor", e.index2);
        break;
    case CONSTANT_MethodHandle:
        field(k.j, "reference_kind", e.reference_kind);
        refKey("reference", e.index1);
        break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        field(k.j, "bootstrap_method_attr_index", e.index1);
        refKey("name_and_type", e.index2);
        break;
    }
    endObject(k.j);
}

void constantPool(JsonWalk& k) {
    key(k.j, "constant_pool");
    beginArray(k.j);
    const std::vector<ConstantPoolEntry>& pool = k.cf.constant_pool;
    for (std::size_t i = 1; i < pool.size(); ++i) {
        const ConstantPoolEntry& e = pool[i];
        if (e.tag != CONSTANT_Empty) // the slot after a Long or Double holds none
            poolEntryObject(k, static_cast<u2>(i), e);
    }
    endArray(k.j);
}

} // namespace

namespace {

// The object of the class, written to w: its header and pool from the model, the rest as the
// reader's parser hands it over; complete, or cut short where the parse could not follow the
// class (see showClassFile_json).
StatusCode writeObject(const PrinterContext& cx, std::span<const u1> bytes) {
    const ClassFile& cf = cx.cf;
    JsonWalk k{{cx.out, {}, true}, cf, {}, {}, 0, 0, cx.mode};
    k.known.resize(cf.constant_pool.size());
    for (std::size_t i = 0; i < cf.constant_pool.size(); ++i)
        k.known[i].plain = plainText(poolBytes(cf, static_cast<u2>(i)));
    k.writtenBound = 2 * bytes.size() + 65536;
    k.written.reset(new char[k.writtenBound]);
    beginObject(k.j);
    field(k.j, "schema_version", JSON_SCHEMA_VERSION);
    key(k.j, "source");
    valueName(k.j, cx.source);
    field(k.j, "size", bytes.size());
    key(k.j, "sha256");
    const std::array<u1, 32> digest = sha256(bytes);
    {
        static constexpr char hexDigits[] = "0123456789abcdef";
        char hex[64];
        for (std::size_t i = 0; i < digest.size(); ++i) {
            hex[2 * i] = hexDigits[digest[i] >> 4];
            hex[2 * i + 1] = hexDigits[digest[i] & 15];
        }
        valueWord(k.j, {hex, sizeof hex});
    }
    field(k.j, "magic", cf.magic);
    field(k.j, "minor_version", cf.minor_version);
    field(k.j, "major_version", cf.major_version);
    field(k.j, "constant_pool_count", cf.constant_pool_count);
    constantPool(k);
    JsonVisitor visitor{k};
    const StatusCode s = visitClass(bytes, cf, visitor);
    closeAll(k.j);
    return s;
}

} // namespace

StatusCode showClassFile_json(const PrinterContext& cx, std::span<const u1> bytes) {
    // The driver hands over only a class that the reader has read whole, by the same rules as
    // this walk's (every attribute within its length): the walk cannot fail where the read did
    // not, so the object streams straight to w and memory stays that of the writer's buffer.
    return writeObject(cx, bytes);
}

} // namespace tessor
