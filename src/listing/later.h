// The default listing's sections of later attributes (-m).
#pragma once
#include <vector>

#include "base/lines.h"
#include "listing/notation.h"
#include "reader/classfile.h"

namespace tessor {

// The lines of the sections: every line begins with newLine(indent), the depth of its own.
using SectionLines = Lines;

// The flags each section gives by their words (render/flag_words.h): of member_flag_words on
// an inner class, the access words, synthetic, annotation and enum; of module_flag_words on
// an exports or opens entry, synthetic and mandated.
constexpr u2 INNER_CLASS_WORD_BITS = 0x75FF;
constexpr u2 EXPORTS_WORD_BITS = 0x9000;

// Prints a section for every later attribute in slots, in slot order, each line indented
// by indent blanks. Each line begins with "\n" when lineOpen says that the line before it
// still awaits its end, and the last line is left open. Returns whether a line is open
// afterwards (lineOpen when nothing was printed).
bool showLaterAttributes(const ListingContext& cx, std::span<const AttributeSlot> slots, int indent, bool lineOpen);
// True when slots hold an attribute of a later kind, which has a section of its own.
inline bool hasLaterAttributes(std::span<const AttributeSlot> slots) {
    for (const AttributeSlot& slot : slots)
        if (slot != nullptr && isLaterAttribute(slot->kind))
            return true;
    return false;
}
// The section of one annotation attribute (RuntimeVisible/Invisible(Parameter/Type)
// Annotations, AnnotationDefault), its header at indent.
void showAnnotationAttribute(const ListingContext& cx, const Attribute& a, SectionLines& lines, int indent);

} // namespace tessor
