// The in-memory model of one class file, field for field in file order, and the one
// bounds-checked way to look into its constant pool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/types.h"

namespace tessor {
struct Writer;
}
#include "reader/attribute_table.h"

namespace tessor {

struct Attribute;
// An attribute slot: owns one attribute, or is null where the reader skipped one. The
// record itself lives in the class file's storage; freeAttribute ends its life.
using AttributeSlot = Attribute*;

// The kinds of constant, by tag. 15 to 20 are read only by the later rules (ReadRules::later).
enum PoolTag : u1 {
    CONSTANT_Empty = 0, // slot 0, and the slot after a Long or Double
    CONSTANT_Utf8 = 1,
    CONSTANT_Unicode = 2,
    CONSTANT_Integer = 3,
    CONSTANT_Float = 4,
    CONSTANT_Long = 5,
    CONSTANT_Double = 6,
    CONSTANT_Class = 7,
    CONSTANT_String = 8,
    CONSTANT_Fieldref = 9,
    CONSTANT_Methodref = 10,
    CONSTANT_InterfaceMethodref = 11,
    CONSTANT_NameAndType = 12,
    CONSTANT_MethodHandle = 15,
    CONSTANT_MethodType = 16,
    CONSTANT_Dynamic = 17,
    CONSTANT_InvokeDynamic = 18,
    CONSTANT_Module = 19,
    CONSTANT_Package = 20,
};

struct ConstantPoolEntry {
    PoolTag tag = CONSTANT_Empty;
    u1 reference_kind = 0; // MethodHandle
    // Class, String, MethodType, Module, Package: the name or descriptor; member references
    // and NameAndType: the class or name, then the name-and-type or descriptor;
    // MethodHandle: the member; Dynamic and InvokeDynamic: the bootstrap method, then the
    // name-and-type.
    u2 index1 = 0;
    u2 index2 = 0;
    u2 length = 0;       // tags 1 and 2: bytes of text
    const u1* bytes = nullptr; // tags 1 and 2: the text and one zero byte, owned by the pool
    u2 text_length = 0;  // tags 1 and 2: bytes before the first zero byte, where every use ends
    std::uint64_t value = 0;   // tags 3 to 6
};

struct SourceFileAttribute {
    u2 sourcefile_index = 0;
};

struct ConstantValueAttribute {
    u2 constantvalue_index = 0;
};

struct ExceptionTableEntry {
    u2 start_pc = 0, end_pc = 0, handler_pc = 0, catch_type = 0;
};

// The count entries of type T that follow the record r in its storage: records with one list
// of fixed-size entries keep it so, without an address of its own.
template <typename T, typename R>
std::span<const T> listAfter(const R* r, std::size_t count) {
    static_assert(sizeof(R) % alignof(T) == 0 && alignof(R) >= alignof(T), "the list follows the record aligned");
    if (count == 0)
        return {};
    const std::byte* first = reinterpret_cast<const std::byte*>(r) + sizeof(R);
    return {std::launder(reinterpret_cast<const T*>(first)), count};
}

// Only a method's first Code attribute is kept: any other (a second one on a method, one on
// a field, the class, a record component, or in a Code's own list) is read and released at
// once, and leaves its slot empty. Like every body, it lies in the model's storage with all it
// holds: the code bytes, the exception table's entries and the slots of its own attributes
// (whose records its release frees).
struct CodeAttribute {
    u2 max_stack = 0;
    u2 max_locals = 0;
    u4 code_length = 0;
    std::span<const u1> code;
    u2 exception_table_length = 0;
    const ExceptionTableEntry* exception_entries = nullptr;
    u2 attributes_count = 0;
    std::span<AttributeSlot> attributes;
    std::span<const ExceptionTableEntry> exception_table() const {
        return {exception_entries, exception_entries != nullptr ? exception_table_length : std::size_t{0}};
    }
};

// The three tables below are records of one list: the count, then its entries at their exact
// size (listAfter). Every empty table of a kind shares one record.
struct ExceptionsAttribute {
    u2 number_of_exceptions = 0;
    std::span<const u2> exception_index_table() const { return listAfter<u2>(this, number_of_exceptions); }
};

struct LineNumberTableEntry {
    u2 start_pc = 0, line_number = 0;
};

struct LineNumberTableAttribute {
    u2 line_number_table_length = 0;
    std::span<const LineNumberTableEntry> line_number_table() const {
        return listAfter<LineNumberTableEntry>(this, line_number_table_length);
    }
};

struct LocalVariableTableEntry {
    u2 start_pc = 0, length = 0, name_index = 0, descriptor_index = 0, index = 0;
};

struct LocalVariableTableAttribute {
    u2 local_variable_table_length = 0;
    std::span<const LocalVariableTableEntry> local_variable_table() const {
        return listAfter<LocalVariableTableEntry>(this, local_variable_table_length);
    }
};

// An attribute kind's body when it has none (Synthetic, Deprecated).
struct NoBody {};

// Where an attribute kind may stand, and where a listing writes it: one bit per owner.
enum AttributeOwners : unsigned {
    ON_CLASS = 1,
    ON_FIELD = 2,
    ON_METHOD = 4,
    ON_CODE = 8,
    ON_COMPONENT = 16, // a record component
};

enum class AttributeKind : u1 {
#define KIND(name, ...) name,
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    Unknown
};

// The attribute names, indexed by kind.
constexpr std::string_view attribute_names[] = {
#define KIND(name, ...) #name,
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
};
constexpr std::size_t EARLY_ATTRIBUTE_KINDS = 6;

// Where attributes of kind may stand (ON_CLASS, ...).
constexpr unsigned attributeOwners(AttributeKind kind) {
    switch (kind) {
#define KIND(name, record, place, owners, ...)                                                  \
    case AttributeKind::name: return static_cast<unsigned>(owners);
        TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: break;
    }
    return 0;
}

inline bool isLaterAttribute(AttributeKind kind) {
    return static_cast<std::size_t>(kind) >= EARLY_ATTRIBUTE_KINDS && kind != AttributeKind::Unknown;
}

// The records of the later attributes, each declared, read and printed by the files of its
// group (reader/later_records.h, reader/annotation_records.h).
#define KIND(name, type, ...) struct type;
TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND

// An attribute the reader recognised. A class may hold millions of them, each of a few bytes
// in the file, so the record is 16 bytes: the body of a small kind stands in it, that of a
// larger one is a record of its own in the model's storage, and the kind says which. All
// Synthetic and Deprecated attributes share one record per kind (reclass.cpp), as does every
// empty SourceDebugExtension: their name index and length served the read alone.
struct Attribute {
    u2 attribute_name_index = 0;
    AttributeKind kind = AttributeKind::Unknown;
    u4 attribute_length = 0;
    union Body {
        void* record = nullptr;                              // a Record body
        alignas(void*) std::byte inline_body[sizeof(void*)]; // an Inline body
    } body;
};
static_assert(sizeof(Attribute) <= 16, "an attribute stays within a few times its bytes in the file");

enum class BodyPlace : u1 { None, Inline, Record };

// The type of the body of kind K.
template <AttributeKind K>
struct KindRecord;
#define KIND(name, record, ...)                                                                 \
    template <>                                                                                 \
    struct KindRecord<AttributeKind::name> {                                                    \
        using type = record;                                                                    \
    };
TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND

// Where attributes hold a body of type T.
template <typename T>
constexpr BodyPlace bodyPlace() {
#define KIND(name, type, place, ...)                                                            \
    if constexpr (std::is_same_v<T, type>)                                                      \
        return BodyPlace::place;                                                                \
    else
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    return BodyPlace::None;
}

// Whether an attribute of kind has a body of type T.
template <typename T>
constexpr bool hasBodyOf(AttributeKind kind) {
    switch (kind) {
#define KIND(name, type, ...)                                                                   \
    case AttributeKind::name: return std::is_same_v<T, type>;
        TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: return false;
    }
    return false;
}

// The body of kind T of an attribute, or null when it has another kind.
template <typename T>
const T* attributeBody(const Attribute& a) {
    static_assert(bodyPlace<T>() != BodyPlace::None, "a type of body");
    if (!hasBodyOf<T>(a.kind))
        return nullptr;
    if constexpr (bodyPlace<T>() == BodyPlace::Inline)
        return std::launder(reinterpret_cast<const T*>(a.body.inline_body));
    else
        return static_cast<const T*>(a.body.record);
}

// A field's or method's numbers as the file gives them before its attributes.
struct MemberHead {
    u2 access_flags = 0;
    u2 name_index = 0;
    u2 descriptor_index = 0;
    u2 attributes_count = 0;
};

struct MemberInfo {
    u2 access_flags = 0;
    u2 name_index = 0;
    u2 descriptor_index = 0;
    u2 attributes_count = 0;
    std::vector<AttributeSlot> attributes;
};

// The free part of the block that storage carves pieces from.
struct StorageRun {
    std::byte* free = nullptr;
    std::size_t room = 0;
};

// Storage for the pool's texts and the attribute records: blocks that never move, so the
// model can point into them, released with the model. Carving records from large blocks
// keeps memory close to the size of the input, however many records a file claims. Pieces
// aligned for an address and those aligned for less (texts, records of small numbers) come
// from separate runs, so that neither pads the other.
struct Storage {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    StorageRun wide, narrow;
};

// An attribute's head as the parser reads it: its name, the kind that names, its length.
struct AttributeHead {
    u2 name_index = 0;
    AttributeKind kind = AttributeKind::Unknown;
    u4 length = 0;
};

// What the reader's caller tells it: the rules of the format it reads by, and whether it
// notes what it passes over.
struct ReadRules {
    bool later = false;   // today's mode: later class files, every attribute within its length
    bool verbose = false; // "Ignoring ..." on standard error for what is passed over
    // The model holds the class's head and pool alone; the rest is read and checked as for
    // the whole model, and kept by no one: for a printer that walks the bytes again through
    // the reader's parser (reader/parse.h), which then cannot fail where this read did not.
    bool headOnly = false;
    // Where the reader's own lines go (the early format's offset of a failed read, the
    // "Ignoring ..." lines): standard error, handed over by the driver; null for nowhere.
    Writer* diagnostics = nullptr;
};

struct ClassFile {
    ReadRules rules;      // the rules it was read by
    u4 magic = 0;
    u2 minor_version = 0;
    u2 major_version = 0;
    u2 constant_pool_count = 0;
    std::vector<ConstantPoolEntry> constant_pool;
    std::uint64_t pool_end = 0; // where the pool ends: the bytes from the class's start
    Storage storage;
    u2 access_flags = 0;
    u2 this_class = 0;
    u2 super_class = 0;
    u2 interfaces_count = 0;
    std::vector<u2> interfaces;
    u2 fields_count = 0;
    std::vector<MemberInfo> fields;
    u2 methods_count = 0;
    std::vector<MemberInfo> methods;
    u2 attributes_count = 0;
    std::vector<AttributeSlot> attributes;
};

enum : u2 {
    ACC_INTERFACE = 0x0200,
    ACC_ABSTRACT = 0x0400,
};

// The pool entry at index, or null outside the pool.
inline const ConstantPoolEntry* poolEntry(const ClassFile& cf, u2 index) {
    return index < cf.constant_pool.size() ? &cf.constant_pool[index] : nullptr;
}

// The tag at index; an index outside the pool counts as an empty slot.
inline PoolTag poolTag(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    return e != nullptr ? e->tag : CONSTANT_Empty;
}

// The pool entry at index when it is of kind tag, otherwise null: every printer looks up
// the entries it follows through this, so a bad index or a wrong kind prints nothing.
inline const ConstantPoolEntry* poolEntryOfKind(const ClassFile& cf, u2 index, u1 tag) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    return e != nullptr && e->tag == tag ? e : nullptr;
}

// A field, method or interface method reference at index, otherwise null.
inline const ConstantPoolEntry* poolMemberRef(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    return e != nullptr && e->tag >= CONSTANT_Fieldref && e->tag <= CONSTANT_InterfaceMethodref ? e : nullptr;
}

// The text of entry index up to its first zero byte (Utf8 and Unicode entries only); null
// data if none.
inline std::string_view poolString(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr || (e->tag != CONSTANT_Utf8 && e->tag != CONSTANT_Unicode))
        return {};
    return {reinterpret_cast<const char*>(e->bytes), e->text_length};
}

// True when the text of pool entry index, up to its first zero byte, is exactly name.
bool poolTextIs(const ClassFile& cf, u2 index, std::string_view name);

// The first attribute of kind in slots, or null; empty slots are passed over. The reader
// gives each attribute it keeps the kind its name stands for, so this is the lookup by name.
inline const Attribute* findAttributeOfKind(std::span<const AttributeSlot> slots, AttributeKind kind) {
    for (const AttributeSlot& slot : slots)
        if (slot != nullptr && slot->kind == kind)
            return slot;
    return nullptr;
}

// The body of type T of the first attribute of kind in slots, or null.
template <typename T>
const T* findAttributeBody(std::span<const AttributeSlot> slots, AttributeKind kind) {
    const Attribute* a = findAttributeOfKind(slots, kind);
    return a != nullptr ? attributeBody<T>(*a) : nullptr;
}

} // namespace tessor
