// The loss comments of the assembler listing: "; lost: NAME facts" for an attribute that
// it cannot write, with what the attribute held (a count of its entries or the class or
// text it names), and the losses of the attributes that an owner's part does not write.
#pragma once
#include <cstdint>
#include <vector>

#include "jasmin/kinds_jasmin.h"
#include "jasmin/later_lines.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

// "; lost: NAME" and the facts that say what the attribute held.
void showAttributeLoss_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a);

// The later attributes in the slots of an owner (ON_CLASS, ON_FIELD, ...) that its part of
// the listing does not write: every one of a kind not in the owner's directive list, and
// every one after the first of a kind. The early kinds are left to the lines that write them,
// which also say what becomes of a second one (refusals.h).
inline void showOtherLosses_jasmin(const PrinterContext& cx, JasminLines& lines, std::span<const AttributeSlot> slots,
                                   unsigned owner) {
    static_assert(static_cast<std::size_t>(AttributeKind::Unknown) <= 64, "one bit per kind");
    std::uint64_t seen = 0; // the kinds met so far, so that an owner with many attributes costs one pass
    for (const AttributeSlot& a : slots) {
        if (a == nullptr || !isLaterAttribute(a->kind))
            continue;
        const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(a->kind);
        const bool first = (seen & bit) == 0;
        seen |= bit;
        const bool writes = (writtenOn_jasmin(a->kind) & owner) != 0;
        if (writes && first)
            continue;
        showAttributeLoss_jasmin(cx, lines, *a);
        if (writes)
            text(cx.out, " (a second one)");
    }
}

} // namespace tessor
