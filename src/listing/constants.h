// The default listing's notation of constants: each constant as render/constant_text.h writes
// it, floating constants as "%g" in the early mode and exactly (as Java's Float.toString and
// Double.toString write them) with -m, and a Class constant by its name. The entry points by
// index resolve the constant once and hand it on.
#pragma once
#include "reader/classfile.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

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

} // namespace tessor
