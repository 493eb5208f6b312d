// The loss comments of the assembler listing: "; lost: NAME facts" for an attribute that
// it cannot write, with what the attribute held (a count of its entries or the class or
// text it names), and the losses of the attributes that an owner's part does not write.
#pragma once
#include <vector>

#include "jasmin/later_lines.h"
#include "reader/classfile.h"

namespace tessor {

// "; lost: NAME" and the facts that say what the attribute held.
void showAttributeLoss_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a);

// The later attributes of an owner that its part of the listing does not write: every one
// of another kind than written (writes(kind)), and every one after the first of a kind.
template <typename Writes>
void showOtherLosses_jasmin(const ClassFile& cf, JasminLines& lines, const std::vector<AttributeSlot>& slots, Writes&& writes) {
    for (const AttributeSlot& a : slots) {
        if (a == nullptr || !isLaterAttribute(a->kind))
            continue;
        if (writes(a->kind) && findAttributeOfKind(slots, a->kind) == a)
            continue;
        showAttributeLoss_jasmin(cf, lines, *a);
        if (writes(a->kind))
            outText(" (a second one)");
    }
}

} // namespace tessor
