// A constant of the pool resolved to values: its kind, and the texts and numbers it stands
// for through the entries it refers to (owner, name, descriptor), without any notation. Every
// output that names what an index refers to resolves it here.
#pragma once
#include <cstdint>
#include <string_view>

#include "reader/classfile.h"

namespace tessor {

struct ConstantView {
    PoolTag tag = CONSTANT_Empty; // CONSTANT_Empty also for an index outside the pool
    u1 reference_kind = 0;        // MethodHandle
    PoolTag member = CONSTANT_Empty; // MethodHandle: the kind of the member it refers to
    u2 bootstrap = 0;             // Dynamic, InvokeDynamic: bootstrap_method_attr_index
    // Utf8, Unicode: the stored bytes; Class, String, MethodType, Module, Package: the text
    // their index names (a class or package name, a string, a descriptor, a module name).
    std::string_view text;
    // Member references, MethodHandle: the class's name; NameAndType, Dynamic and
    // InvokeDynamic leave it empty.
    std::string_view owner;
    std::string_view name, descriptor; // member references, NameAndType, MethodHandle, Dynamic, InvokeDynamic
    std::uint64_t value = 0;           // Integer, Float, Long, Double: the stored bits
    // The pool indexes of the Utf8 entries the texts above come from (0 where there is none),
    // for an output that keeps what it learnt of each entry.
    u2 textIndex = 0, ownerIndex = 0, nameIndex = 0, descriptorIndex = 0;
};

// The stored bytes of a Utf8 or Unicode entry, all length of them; empty for any other index.
std::string_view poolBytes(const ClassFile& cf, u2 index);

// The constant at index, resolved; texts that cannot be reached (a bad index, a wrong kind)
// are empty with null data.
ConstantView resolveConstant(const ClassFile& cf, u2 index);

// The kind's name in the class-file format ("Utf8", "Methodref", ...); empty for no kind.
std::string_view poolTagName(PoolTag tag);

} // namespace tessor
