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
    // The one byte of padding, named and left without an initializer: a view whose every byte
    // is set to zero is cleared with a string instruction (rep stos), which costs more than
    // the rest of the resolution; with it the members are cleared one by one. Never read.
    u1 unused;
    u2 bootstrap = 0;             // Dynamic, InvokeDynamic: bootstrap_method_attr_index
    // The NameAndType entry that name and descriptor come from (the constant itself for a
    // NameAndType); 0 where there is none, so that a name and type that cannot be reached is
    // told from one whose texts cannot.
    u2 nameAndType = 0;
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
    // How many bytes of each text above come before its first zero byte: the listings end a
    // text there, where the assembler listing and JSON lines take all of it.
    u2 textShown = 0, ownerShown = 0, nameShown = 0, descriptorShown = 0;
};

// A field, method or interface method reference.
inline bool isMemberRef(PoolTag tag) { return tag >= CONSTANT_Fieldref && tag <= CONSTANT_InterfaceMethodref; }

// The part of a text of a ConstantView that the listings show, up to its first zero byte
// (shown is the text's count of such bytes, 0 where there is no text); null data where the
// text has none.
inline std::string_view shownText(std::string_view text, u2 shown) { return {text.data(), shown}; }

// The stored bytes of a Utf8 or Unicode entry, all length of them; empty for any other index.
inline std::string_view poolBytes(const ClassFile& cf, u2 index);

// The constant at index, resolved; texts that cannot be reached (a bad index, a wrong kind)
// are empty with null data.
inline ConstantView resolveConstant(const ClassFile& cf, u2 index);

// The name the Class constant at index stands for, up to its first zero byte; empty with null
// data where index is no Class constant or its name no text.
inline std::string_view classNameAt(const ClassFile& cf, u2 index);

// The kind's name in the class-file format ("Utf8", "Methodref", ...); empty for no kind.
std::string_view poolTagName(PoolTag tag);

// Both are inline: a printer that resolves a constant by its index and takes a few of its
// values then costs no more than reading those from the pool itself.
namespace constant_detail {

// The Utf8 or Unicode entry at index, otherwise null.
inline const ConstantPoolEntry* textEntry(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    return e != nullptr && (e->tag == CONSTANT_Utf8 || e->tag == CONSTANT_Unicode) ? e : nullptr;
}

// The text of the Utf8 or Unicode entry at index, all its bytes and the count of those before
// its first zero byte; index is kept even where it names no text.
inline void textAt(const ClassFile& cf, u2 index, std::string_view& text, u2& shown, u2& at) {
    at = index;
    if (const ConstantPoolEntry* e = textEntry(cf, index)) {
        text = {reinterpret_cast<const char*>(e->bytes), e->length};
        shown = e->text_length;
    }
}

inline void className(const ClassFile& cf, u2 index, ConstantView& v) {
    if (const ConstantPoolEntry* c = poolEntryOfKind(cf, index, CONSTANT_Class))
        textAt(cf, c->index1, v.owner, v.ownerShown, v.ownerIndex);
}

inline void nameAndType(const ClassFile& cf, u2 index, u2 nameIndex, u2 descriptorIndex, ConstantView& v) {
    v.nameAndType = index;
    textAt(cf, nameIndex, v.name, v.nameShown, v.nameIndex);
    textAt(cf, descriptorIndex, v.descriptor, v.descriptorShown, v.descriptorIndex);
}

inline void nameAndTypeAt(const ClassFile& cf, u2 index, ConstantView& v) {
    if (const ConstantPoolEntry* nt = poolEntryOfKind(cf, index, CONSTANT_NameAndType))
        nameAndType(cf, index, nt->index1, nt->index2, v);
}

} // namespace constant_detail

inline std::string_view poolBytes(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = constant_detail::textEntry(cf, index);
    return e != nullptr ? std::string_view{reinterpret_cast<const char*>(e->bytes), e->length} : std::string_view{};
}

inline std::string_view classNameAt(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* c = poolEntryOfKind(cf, index, CONSTANT_Class);
    return c != nullptr ? poolString(cf, c->index1) : std::string_view{};
}

inline ConstantView resolveConstant(const ClassFile& cf, u2 index) {
    using namespace constant_detail;
    ConstantView v;
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr)
        return v;
    v.tag = e->tag;
    switch (e->tag) {
    case CONSTANT_Empty: break;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode: textAt(cf, index, v.text, v.textShown, v.textIndex); break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
    case CONSTANT_Long:
    case CONSTANT_Double: v.value = e->value; break;
    case CONSTANT_Class:
    case CONSTANT_String:
    case CONSTANT_MethodType:
    case CONSTANT_Module:
    case CONSTANT_Package: textAt(cf, e->index1, v.text, v.textShown, v.textIndex); break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
        className(cf, e->index1, v);
        nameAndTypeAt(cf, e->index2, v);
        break;
    case CONSTANT_NameAndType: nameAndType(cf, index, e->index1, e->index2, v); break;
    case CONSTANT_MethodHandle:
        v.reference_kind = e->reference_kind;
        if (const ConstantPoolEntry* m = poolMemberRef(cf, e->index1)) {
            v.member = m->tag;
            className(cf, m->index1, v);
            nameAndTypeAt(cf, m->index2, v);
        }
        break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        v.bootstrap = e->index1;
        nameAndTypeAt(cf, e->index2, v);
        break;
    }
    return v;
}

} // namespace tessor
