// The class-file reader: strictly forward, one pass, every failure a status code. The header
// and the pool are read here; the rest by the structural parser, whose visitor, the model
// builder, makes the model. Arrays grow as their entries arrive, so a hostile count costs
// only what the file really holds.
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

#include "base/out.h"
#include "reader/model_builder.h"
#include "reader/parse.h"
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
// past 20), and for the tags of later class files (15 to 20) but by the later rules.
bool poolTagOf(u1 byte, PoolTag& tag, bool later) {
    if (byte == CONSTANT_Empty || byte == 13 || byte == 14 || byte > CONSTANT_Package)
        return false;
    if (byte > CONSTANT_NameAndType && !later)
        return false;
    tag = static_cast<PoolTag>(byte);
    return true;
}

} // namespace

namespace {

// The parser's visitor that keeps the class's head alone, and says what the model builder
// says of what is passed over.
struct HeadOnly {
    static constexpr bool keepsBytes = false;
    static constexpr bool readsRows = false;
    static constexpr bool capturesStored = false;
    struct IgnoreFrames : IgnoreFrameParts {
        void endFrame() {}
    };
    ClassFile& cf;
    IgnoreFrames frames;
    IgnoreElementValues values;
    IgnoreTypeAnnotations typeAnnotations;
    ModelBuilder::IgnoreModuleParts module;

    void classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces) {
        cf.access_flags = access;
        cf.this_class = thisClass;
        cf.super_class = superClass;
        cf.interfaces_count = static_cast<u2>(interfaces.size());
    }
    void unknownAttribute(const AttributeHead& h) { noteUnknownAttribute(cf, h); }
    void leftOver(const AttributeHead& h, std::uint64_t n) { noteLeftOver(cf, h, n); }
    IgnoreFrames& frameParts() { return frames; }
    IgnoreElementValues& elementParts() { return values; }
    IgnoreTypeAnnotations& typeAnnotationParts() { return typeAnnotations; }
    ModelBuilder::IgnoreModuleParts& moduleParts() { return module; }
    // Every other part is looked at by no one.
#define IGNORE(name)                                                                               \
    template <typename... Parts>                                                                   \
    void name(const Parts&...) {}
    IGNORE(beginMembers) IGNORE(member) IGNORE(endMember) IGNORE(endMembers) IGNORE(classAttributes)
    IGNORE(endClass) IGNORE(beginAttributes) IGNORE(endAttributes) IGNORE(unknownBytes) IGNORE(beginAttribute)
    IGNORE(endAttribute) IGNORE(body) IGNORE(table) IGNORE(beginCode) IGNORE(exceptionTable) IGNORE(endCode)
    IGNORE(beginBootstrapMethods) IGNORE(bootstrapMethod) IGNORE(endBootstrapMethods) IGNORE(beginRecord)
    IGNORE(component) IGNORE(endComponent) IGNORE(endRecord) IGNORE(debugExtension) IGNORE(beginFrames)
    IGNORE(endFrames) IGNORE(beginAnnotations) IGNORE(endAnnotations) IGNORE(beginParameterAnnotations)
    IGNORE(beginParameter) IGNORE(endParameter) IGNORE(endParameterAnnotations) IGNORE(beginTypeAnnotations)
    IGNORE(endTypeAnnotation) IGNORE(endTypeAnnotations) IGNORE(beginAnnotationDefault)
    IGNORE(endAnnotationDefault) IGNORE(beginModule) IGNORE(endModule)
#undef IGNORE
};

StatusCode readWholeClass(Input& in, ClassFile& cf) {
    TRY(get_unsigned_dword(in, &cf.magic));
    if (cf.magic != 0xCAFEBABE)
        return STATUS_NOT_CLASS;
    TRY(get_unsigned_word(in, &cf.minor_version));
    TRY(get_unsigned_word(in, &cf.major_version));
    TRY(get_unsigned_word(in, &cf.constant_pool_count));
    const std::uint64_t start = inputOffset(in) - 10; // the magic, versions and count were read
    TRY(readConstantPool(in, cf));
    cf.pool_end = inputOffset(in) - start;
    if (cf.rules.headOnly) {
        HeadOnly check{cf, {}, {}, {}, {}};
        return parseAfterPool(in, cf, check);
    }
    ModelBuilder builder{cf};
    return parseAfterPool(in, cf, builder);
}

} // namespace

AttributeKind attributeKindOf(const ClassFile& cf, u2 nameIndex) {
    const std::size_t known = cf.rules.later ? std::size(attribute_names) : EARLY_ATTRIBUTE_KINDS;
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
        if (!poolTagOf(tagByte, e.tag, cf.rules.later))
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

void noteUnknownAttribute(const ClassFile& cf, const AttributeHead& h) {
    if (cf.rules.verbose && cf.rules.diagnostics != nullptr) {
        Writer& w = *cf.rules.diagnostics;
        text(w, "Ignoring attribute \"");
        writeName(w, poolString(cf, h.name_index), cf.rules.later);
        text(w, "\"\n");
    }
}

void noteLeftOver(const ClassFile& cf, const AttributeHead& h, std::uint64_t n) {
    if (cf.rules.verbose && cf.rules.diagnostics != nullptr) {
        Writer& w = *cf.rules.diagnostics;
        text(w, "Ignoring ");
        unsignedNumber(w, n);
        text(w, " bytes at the end of attribute \"");
        writeName(w, poolString(cf, h.name_index), cf.rules.later);
        text(w, "\"\n");
    }
}

StatusCode readClassFile(Input& in, const ReadRules& rules, ClassFile** place) {
    *place = nullptr;
    ClassFile* cf = new (std::nothrow) ClassFile;
    if (cf == nullptr)
        return STATUS_NO_MEMORY;
    resetClassFile(*cf);
    cf->rules = rules;
    in.later = rules.later;
    in.diagnostics = rules.diagnostics;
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
