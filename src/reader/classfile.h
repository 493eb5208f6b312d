// The in-memory model of one class file, field for field in file order, and the one
// bounds-checked way to look into its constant pool.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "reader/getbytes.h"

namespace tessor {

struct Attribute;
// An attribute slot: owns one attribute, or is null where the reader skipped one. The
// record itself lives in the class file's storage; freeAttribute ends its life.
using AttributeSlot = Attribute*;

struct ConstantPoolEntry {
    u1 tag = 0;          // 1 to 12; 0 in a slot that holds no constant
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

struct CodeAttribute {
    u2 max_stack = 0;
    u2 max_locals = 0;
    u4 code_length = 0;
    std::vector<u1> code;
    u2 exception_table_length = 0;
    std::vector<ExceptionTableEntry> exception_table;
    u2 attributes_count = 0;
    std::vector<AttributeSlot> attributes;
};

struct ExceptionsAttribute {
    u2 number_of_exceptions = 0;
    std::vector<u2> exception_index_table;
};

struct LineNumberTableEntry {
    u2 start_pc = 0, line_number = 0;
};

struct LineNumberTableAttribute {
    u2 line_number_table_length = 0;
    std::vector<LineNumberTableEntry> line_number_table;
};

struct LocalVariableTableEntry {
    u2 start_pc = 0, length = 0, name_index = 0, descriptor_index = 0, index = 0;
};

struct LocalVariableTableAttribute {
    u2 local_variable_table_length = 0;
    std::vector<LocalVariableTableEntry> local_variable_table;
};

// The body of a Code attribute is a record of its own, so that the many small attributes
// stay small: a class may hold millions of them.
struct Attribute {
    u2 attribute_name_index = 0;
    u4 attribute_length = 0;
    std::variant<SourceFileAttribute, ConstantValueAttribute, CodeAttribute*, ExceptionsAttribute,
                 LineNumberTableAttribute, LocalVariableTableAttribute>
        body;
};

// The body of kind T of an attribute, or null when it has another kind.
template <typename T>
const T* attributeBody(const Attribute& a) {
    if constexpr (std::is_same_v<T, CodeAttribute>) {
        CodeAttribute* const* code = std::get_if<CodeAttribute*>(&a.body);
        return code != nullptr ? *code : nullptr;
    } else {
        return std::get_if<T>(&a.body);
    }
}

struct MemberInfo {
    u2 access_flags = 0;
    u2 name_index = 0;
    u2 descriptor_index = 0;
    u2 attributes_count = 0;
    std::vector<AttributeSlot> attributes;
};

// Storage for the pool's texts and the attribute records: blocks that never move, so the
// model can point into them, released with the model. Carving records from large blocks
// keeps memory close to the size of the input, however many records a file claims.
struct Storage {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* free = nullptr;
    std::size_t room = 0;
};

struct ClassFile {
    u4 magic = 0;
    u2 minor_version = 0;
    u2 major_version = 0;
    u2 constant_pool_count = 0;
    std::vector<ConstantPoolEntry> constant_pool;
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

// The text of entry index up to its first zero byte (tags 1 and 2 only); null data if none.
inline std::string_view poolString(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr || (e->tag != 1 && e->tag != 2))
        return {};
    return {reinterpret_cast<const char*>(e->bytes), e->text_length};
}

// True when the text of pool entry index, up to its first zero byte, is exactly name.
bool poolTextIs(const ClassFile& cf, u2 index, std::string_view name);

// The first attribute in slots whose name is name, or null; empty slots are passed over.
const Attribute* findAttribute(const ClassFile& cf, const std::vector<AttributeSlot>& slots,
                               std::string_view name);

// The body of kind T of the first attribute named name, or null.
template <typename T>
const T* findAttributeBody(const ClassFile& cf, const std::vector<AttributeSlot>& slots,
                           std::string_view name) {
    const Attribute* a = findAttribute(cf, slots, name);
    return a != nullptr ? attributeBody<T>(*a) : nullptr;
}

} // namespace tessor
