// Printing constants as both listings show them in the listing's notation. The printers take
// a constant resolved to its values (view/constant.h); the entry points by index resolve it
// once and hand it on. A reference outside the pool, or to an entry of the wrong kind, prints
// nothing.
#pragma once
#include "reader/classfile.h"
#include "render/names.h"
#include "view/constant.h"

namespace tessor {

// The constant as its kind shows it: a text, a number, a class name, "Class.name(params):type"
// of a member reference, "name:type", and of later class files "REF_kind member",
// "(params):type", "#bootstrap:name(params):type".
void showConstant(const ConstantView& v);
void showConstant(const ClassFile& cf, u2 index);
// The constant at index when it is of kind tag; nothing otherwise.
inline void showConstantOfKind(const ClassFile& cf, u2 index, PoolTag tag) {
    if (poolTag(cf, index) == tag)
        showConstant(cf, index);
}
void showConstantClass(const ClassFile& cf, u2 index);
void showConstantLong(const ClassFile& cf, u2 index);
void showConstantFloat(const ClassFile& cf, u2 index);
void showConstantDouble(const ClassFile& cf, u2 index);
void showConstantNameAndType(const ClassFile& cf, u2 index);

// The text of the Utf8 (or Unicode) entry at index.
void showConstantUtf8(const ClassFile& cf, u2 index, u2 abbreviate);

// The source-file name of a SourceFile attribute, as both listings print it.
void showAttributeSourceFile(const ClassFile& cf, const SourceFileAttribute& a);

} // namespace tessor
