// The class-file reader: strictly forward, one pass, every failure a status code. Arrays
// grow as their entries arrive, so a hostile count costs only what the file really holds.
#include "reader/reclass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/options.h"
#include "base/streams.h"
#include "reader/read_bodies.h"
#include "reader/read_support.h"

namespace tessor {

namespace {

constexpr std::size_t STORAGE_BLOCK = 16 * 1024;
constexpr std::size_t RUN_CHUNK = 64 * 1024;

} // namespace

// A block's start is aligned for any type. A piece larger than a quarter block gets a block
// of its own, and the run goes on where it was.
void* allocateInNewBlock(Storage& store, StorageRun& run, std::size_t n) {
    if (n > STORAGE_BLOCK / 4) {
        store.blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(n));
        return store.blocks.back().get();
    }
    store.blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(STORAGE_BLOCK));
    std::byte* p = store.blocks.back().get();
    run.free = p + n;
    run.room = STORAGE_BLOCK - n;
    return p;
}

// Reads count bytes as one run, in chunks that grow with what has arrived, so that a count
// far beyond the input costs no more than the input.
StatusCode readByteRun(Input& in, std::vector<u1>& bytes, u4 count) {
    std::size_t done = 0;
    while (done < count) {
        std::size_t chunk = std::min<std::size_t>(count - done, std::max(done, RUN_CHUNK));
        bytes.resize(done + chunk);
        StatusCode s = get_bytes(in, bytes.data() + done, static_cast<u4>(chunk));
        if (s != STATUS_OK)
            return s;
        done += chunk;
    }
    return STATUS_OK;
}

namespace {

// The kind of constant that a tag byte names: false for a byte that names none (0, 13, 14,
// past 20), and for the tags of later class files (15 to 20) without OPT_MODERN.
bool poolTagOf(u1 byte, PoolTag& tag) {
    if (byte == CONSTANT_Empty || byte == 13 || byte == 14 || byte > CONSTANT_Package)
        return false;
    if (byte > CONSTANT_NameAndType && !(options & OPT_MODERN))
        return false;
    tag = static_cast<PoolTag>(byte);
    return true;
}

} // namespace

StatusCode readAttributeList(Input& in, ClassFile& cf, std::vector<AttributeSlot>& slots, u2 count,
                             ListPlace place) {
    reserveFor(slots, count);
    for (u2 i = 0; i < count; ++i) {
        slots.emplace_back();
        TRY(readAttribute(in, cf, slots.back(), place));
        if (place.code == CodeFate::KeepFirst && slots.back() != nullptr && slots.back()->kind == AttributeKind::Code)
            place.code = CodeFate::Release; // the method's Code is kept; any after it is released
    }
    if (slots.capacity() != slots.size())
        slots.shrink_to_fit(); // the reservation grew by doubling
    return STATUS_OK;
}

namespace {

// The body of a, by the reader that its kind's row names.
StatusCode readBody(Input& in, ClassFile& cf, Attribute& a, ListPlace inner) {
    switch (a.kind) {
#define KIND(name, record, place, owners, read, ...)                                            \
    case AttributeKind::name: return read(in, cf, a, inner);
        TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: break; // passed over before it gets here
    }
    skip_bytes(in, a.attribute_length);
    return STATUS_OK;
}

// Reads a Code attribute that is not kept exactly as a kept one, then releases it with all it
// holds. The outermost such read carves from storage of its own, given back with it, so that
// what it held leaves nothing behind in the model.
StatusCode readReleasedCode(Input& in, ClassFile& cf, const Attribute& header, ListPlace place) {
    struct Release {
        ClassFile& cf;
        const bool ownStorage;
        Attribute a;
        Storage kept{};
        ~Release() {
            AttributeSlot held = &a;
            freeAttribute(cf, held);
            if (ownStorage)
                cf.storage = std::move(kept); // and the blocks of the read go
        }
    } release{cf, place.code == CodeFate::Release, header};
    if (release.ownStorage)
        release.kept = std::exchange(cf.storage, Storage{});
    return readCode(in, cf, release.a, {place.nesting + 1, CodeFate::InRelease});
}

StatusCode readMembers(Input& in, ClassFile& cf, std::vector<MemberInfo>& members, u2 count, CodeFate code) {
    reserveFor(members, count);
    for (u2 i = 0; i < count; ++i) {
        MemberInfo& m = members.emplace_back();
        TRY(get_unsigned_word(in, &m.access_flags));
        TRY(get_unsigned_word(in, &m.name_index));
        TRY(get_unsigned_word(in, &m.descriptor_index));
        TRY(get_unsigned_word(in, &m.attributes_count));
        TRY(readAttributeList(in, cf, m.attributes, m.attributes_count, {0, code}));
    }
    return STATUS_OK;
}

StatusCode readWholeClass(Input& in, ClassFile& cf) {
    TRY(get_unsigned_dword(in, &cf.magic));
    if (cf.magic != 0xCAFEBABE)
        return STATUS_NOT_CLASS;
    TRY(get_unsigned_word(in, &cf.minor_version));
    TRY(get_unsigned_word(in, &cf.major_version));
    TRY(get_unsigned_word(in, &cf.constant_pool_count));
    TRY(readConstantPool(in, cf));
    TRY(get_unsigned_word(in, &cf.access_flags));
    TRY(get_unsigned_word(in, &cf.this_class));
    TRY(get_unsigned_word(in, &cf.super_class));
    TRY(get_unsigned_word(in, &cf.interfaces_count));
    if (cf.interfaces_count != 0)
        TRY(readInterfaces(in, cf));
    TRY(get_unsigned_word(in, &cf.fields_count));
    if (cf.fields_count != 0)
        TRY(readFields(in, cf));
    TRY(get_unsigned_word(in, &cf.methods_count));
    if (cf.methods_count != 0)
        TRY(readMethods(in, cf));
    TRY(get_unsigned_word(in, &cf.attributes_count));
    if (cf.attributes_count != 0)
        TRY(readAttributes(in, cf));
    return STATUS_OK;
}

} // namespace

AttributeKind attributeKindOf(const ClassFile& cf, u2 nameIndex) {
    const std::size_t known = options & OPT_MODERN ? std::size(attribute_names) : EARLY_ATTRIBUTE_KINDS;
    const std::string_view text = poolString(cf, nameIndex); // looked up once, not once a name
    if (text.data() == nullptr)
        return AttributeKind::Unknown;
    // A class names its few attributes from the same pool entries again and again: the kind
    // last found for an index is tried first, and taken only where the text is its name (the
    // names differ from each other, so this is what the search would find).
    struct Found {
        u2 index;
        u1 kind;
    };
    static_assert(std::size(attribute_names) <= 256, "a kind fits in a byte");
    thread_local std::array<Found, 64> found{};
    Found& last = found[nameIndex % found.size()];
    if (last.index == nameIndex && last.kind < known && text == attribute_names[last.kind])
        return static_cast<AttributeKind>(last.kind);
    for (std::size_t k = 0; k < known; ++k)
        if (text == attribute_names[k]) {
            last = {nameIndex, static_cast<u1>(k)};
            return static_cast<AttributeKind>(k);
        }
    return AttributeKind::Unknown;
}

bool poolTextIs(const ClassFile& cf, u2 index, std::string_view name) {
    std::string_view text = poolString(cf, index);
    return text.data() != nullptr && text == name;
}

StatusCode readConstantPool(Input& in, ClassFile& cf) {
    const u2 count = cf.constant_pool_count;
    std::vector<ConstantPoolEntry>& pool = cf.constant_pool;
    reserveFor(pool, count);
    if (count > 0)
        pool.emplace_back(); // slot 0 is never read
    for (u4 i = 1; i < count; ++i) {
        ConstantPoolEntry& e = pool.emplace_back();
        u1 tagByte;
        TRY(get_unsigned_byte(in, &tagByte));
        if (!poolTagOf(tagByte, e.tag))
            return STATUS_BAD_CONSTANT;
        switch (e.tag) {
        case CONSTANT_Empty: return STATUS_BAD_CONSTANT; // no tag byte names it
        case CONSTANT_Utf8:
        case CONSTANT_Unicode: {
            TRY(get_unsigned_word(in, &e.length));
            u1* bytes = static_cast<u1*>(allocate(cf.storage, e.length + 1u, 1));
            bytes[e.length] = 0;
            e.bytes = bytes;
            TRY(get_bytes(in, bytes, e.length));
            const void* zero = std::memchr(bytes, 0, e.length + 1u);
            e.text_length = static_cast<u2>(static_cast<const u1*>(zero) - bytes);
            break;
        }
        case CONSTANT_Integer:
        case CONSTANT_Float: {
            u4 v;
            TRY(get_unsigned_dword(in, &v));
            e.value = v;
            break;
        }
        case CONSTANT_Long:
        case CONSTANT_Double: {
            u4 hi, lo;
            TRY(get_unsigned_dword(in, &hi));
            TRY(get_unsigned_dword(in, &lo));
            e.value = static_cast<std::uint64_t>(hi) << 32 | lo;
            if (i + 1 < count) {
                pool.emplace_back(); // the second slot of a Long or Double holds no constant
                ++i;
            }
            break;
        }
        case CONSTANT_Class:
        case CONSTANT_String:
            TRY(get_unsigned_word(in, &e.index1));
            break;
        case CONSTANT_Fieldref:
        case CONSTANT_Methodref:
        case CONSTANT_InterfaceMethodref:
        case CONSTANT_NameAndType:
            TRY(get_unsigned_word(in, &e.index1));
            TRY(get_unsigned_word(in, &e.index2));
            break;
        case CONSTANT_MethodHandle:
            TRY(get_unsigned_byte(in, &e.reference_kind));
            TRY(get_unsigned_word(in, &e.index1));
            break;
        case CONSTANT_MethodType:
        case CONSTANT_Module:
        case CONSTANT_Package:
            TRY(get_unsigned_word(in, &e.index1));
            break;
        case CONSTANT_Dynamic:
        case CONSTANT_InvokeDynamic:
            TRY(get_unsigned_word(in, &e.index1));
            TRY(get_unsigned_word(in, &e.index2));
            break;
        }
    }
    return STATUS_OK;
}

StatusCode readInterfaces(Input& in, ClassFile& cf) {
    reserveFor(cf.interfaces, cf.interfaces_count);
    for (u2 i = 0; i < cf.interfaces_count; ++i)
        TRY(get_unsigned_word(in, &cf.interfaces.emplace_back()));
    return STATUS_OK;
}

StatusCode readFields(Input& in, ClassFile& cf) { return readMembers(in, cf, cf.fields, cf.fields_count, CodeFate::Release); }

StatusCode readMethods(Input& in, ClassFile& cf) { return readMembers(in, cf, cf.methods, cf.methods_count, CodeFate::KeepFirst);
}

StatusCode readAttributes(Input& in, ClassFile& cf) {
    return readAttributeList(in, cf, cf.attributes, cf.attributes_count, {});
}

namespace {

// A later attribute is read from exactly its attribute_length bytes, as the JVM takes it: a
// structure that needs more ends the read (code 4), bytes after the structure are passed
// over, and the next attribute begins where the length says.
StatusCode readWithinLength(Input& in, ClassFile& cf, Attribute& a, ListPlace inner) {
    if (a.attribute_length > bytesToLimit(in))
        return STATUS_EOF;
    const std::uint64_t end = inputOffset(in) + a.attribute_length;
    const std::uint64_t outer = setInputLimit(in, end);
    StatusCode s = readBody(in, cf, a, inner);
    if (s == STATUS_OK && inputOffset(in) < end) {
        const std::uint64_t left = end - inputOffset(in);
        if (options & OPT_VERBOSE) {
            text(err, "Ignoring ");
            unsignedNumber(err, left);
            text(err, " bytes at the end of attribute \"");
            errName(poolString(cf, a.attribute_name_index), options & OPT_MODERN);
            text(err, "\"\n");
        }
        s = skip_present_bytes(in, left);
    }
    setInputLimit(in, outer);
    return s;
}

// The records that attributes without a body share, one per kind (every Synthetic, every
// Deprecated, every empty SourceDebugExtension): many small attributes then cost their slots
// alone. Nothing writes to them, and their release frees nothing.
Attribute sharedRecords[] = {
#define KIND(name, ...) {0, AttributeKind::name, 0, {}},
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
};
constexpr bool bodyless[] = {
#define KIND(name, record, ...) bodyPlace<record>() == BodyPlace::None,
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
};

Attribute* sharedRecord(const Attribute& a) {
    const auto k = static_cast<std::size_t>(a.kind);
    const bool empty = a.kind == AttributeKind::SourceDebugExtension && a.attribute_length == 0;
    return k < std::size(bodyless) && (bodyless[k] || empty) ? &sharedRecords[k] : nullptr;
}

} // namespace

StatusCode readAttribute(Input& in, ClassFile& cf, AttributeSlot& slot, ListPlace place) {
    u2 nameIndex;
    TRY(get_unsigned_word(in, &nameIndex));
    const AttributeKind kind = attributeKindOf(cf, nameIndex);
    if (kind == AttributeKind::Unknown) {
        u4 length;
        TRY(get_unsigned_dword(in, &length));
        // Inside a later attribute, an attribute longer than what is left of it overruns it.
        if (length > bytesToLimit(in))
            return STATUS_EOF;
        if (options & OPT_VERBOSE) {
            text(err, "Ignoring attribute \"");
            errName(poolString(cf, nameIndex), options & OPT_MODERN);
            text(err, "\"\n");
        }
        skip_bytes(in, length);
        return STATUS_OK;
    }
    // Code and Record attributes hold attribute lists of their own, nested to any depth.
    const bool nests = kind == AttributeKind::Code || kind == AttributeKind::Record;
    if (nests && place.nesting >= MAX_CODE_NESTING)
        return STATUS_NO_MEMORY;
    Attribute header;
    header.kind = kind;
    header.attribute_name_index = nameIndex;
    TRY(get_unsigned_dword(in, &header.attribute_length));
    // The place of the lists inside it: a Code kept or a Record holds lists whose Code
    // attributes are released; inside a Code being released, all goes with it.
    const ListPlace inner{nests ? place.nesting + 1 : place.nesting,
                          place.code == CodeFate::InRelease ? CodeFate::InRelease : CodeFate::Release};
    if (Attribute* shared = sharedRecord(header)) {
        slot = shared;
        return readWithinLength(in, cf, header, inner); // reads no body, passes over the rest
    }
    if (kind == AttributeKind::Code && place.code != CodeFate::KeepFirst)
        return readReleasedCode(in, cf, header, place); // the slot stays empty
    slot = newRecord<Attribute>(cf.storage);
    *slot = header;
    if (isLaterAttribute(kind))
        return readWithinLength(in, cf, *slot, inner);
    return readBody(in, cf, *slot, inner);
}

StatusCode readClassFile(Input& in, ClassFile** place) {
    *place = nullptr;
    ClassFile* cf = new (std::nothrow) ClassFile;
    if (cf == nullptr)
        return STATUS_NO_MEMORY;
    resetClassFile(*cf);
    StatusCode s;
    try {
        s = readWholeClass(in, *cf);
    } catch (const std::bad_alloc&) {
        s = STATUS_NO_MEMORY;
    }
    if (s != STATUS_OK) {
        freeClassFile(cf);
        return s;
    }
    *place = cf;
    return STATUS_OK;
}

void resetClassFile(ClassFile& cf) {
    cf.constant_pool_count = cf.interfaces_count = cf.fields_count = cf.methods_count = cf.attributes_count = 0;
    cf.constant_pool.clear();
    cf.interfaces.clear();
    cf.fields.clear();
    cf.methods.clear();
    cf.attributes.clear();
}

namespace {
void freeSlots(const ClassFile& cf, std::vector<AttributeSlot>& slots) {
    for (AttributeSlot& slot : slots)
        if (slot)
            freeAttribute(cf, slot);
    std::vector<AttributeSlot>().swap(slots);
}

void freeMembers(const ClassFile& cf, std::vector<MemberInfo>& members) {
    for (MemberInfo& m : members)
        freeSlots(cf, m.attributes);
    std::vector<MemberInfo>().swap(members);
}
} // namespace

void freeAttribute(const ClassFile& cf, AttributeSlot& attribute) {
    if (!attribute)
        return;
    // What a record owns (a Code's vectors and list, a Record's components' lists) is released
    // by its kind's row; the records themselves go with the model's storage.
    switch (attribute->kind) {
#define KIND(name, record, place, owners, read, release, ...)                                   \
    case AttributeKind::name: release(cf, *attribute); break;
        TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: break;
    }
    attribute = nullptr; // its storage goes with the model's
}

void freeClassFile(ClassFile* cf) {
    if (cf == nullptr)
        return;
    freeSlots(*cf, cf->attributes);
    freeMembers(*cf, cf->methods);
    freeMembers(*cf, cf->fields);
    std::vector<u2>().swap(cf->interfaces);
    std::vector<ConstantPoolEntry>().swap(cf->constant_pool);
    cf->storage = Storage{}; // the pool's texts and the attribute records
    delete cf;
}

} // namespace tessor
