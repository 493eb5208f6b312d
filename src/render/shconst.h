// Printing constants as both listings show them in the listing's notation. The printers take
// a constant resolved to its values (view/constant.h); the entry points by index resolve it
// once and hand it on. A reference outside the pool, or to an entry of the wrong kind, prints
// nothing.
#pragma once
#include "view/context.h"
#include "reader/classfile.h"
#include "render/names.h"
#include "view/constant.h"

namespace tessor {

// The constant as its kind shows it: a text, a number, a class name, "Class.name(params):type"
// of a member reference, "name:type", and of later class files "REF_kind member",
// "(params):type", "#bootstrap:name(params):type".
void showConstant(const PrinterContext& cx, const ConstantView& v);
void showConstant(const PrinterContext& cx, u2 index);
// The constant at index when it is of kind tag; nothing otherwise.
inline void showConstantOfKind(const PrinterContext& cx, u2 index, PoolTag tag) {
    if (poolTag(cx.cf, index) == tag)
        showConstant(cx, index);
}
void showConstantClass(const PrinterContext& cx, u2 index);
void showConstantLong(const PrinterContext& cx, u2 index);
void showConstantFloat(const PrinterContext& cx, u2 index);
void showConstantDouble(const PrinterContext& cx, u2 index);
void showConstantNameAndType(const PrinterContext& cx, u2 index);

// The text of the Utf8 (or Unicode) entry at index.
void showConstantUtf8(const PrinterContext& cx, u2 index, u2 abbreviate);

// The source-file name of a SourceFile attribute, as both listings print it.
void showAttributeSourceFile(const PrinterContext& cx, const SourceFileAttribute& a);

} // namespace tessor
