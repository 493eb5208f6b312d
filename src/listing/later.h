// The default listing's sections of later attributes (OPT_MODERN).
#pragma once
#include <vector>

#include "reader/classfile.h"

namespace tessor {

// Prints a section for every later attribute in slots, in slot order, each line indented
// by indent blanks. Lines are composed by prefixes: each line begins with "\n" when
// lineOpen says that the line before it still awaits its end, and the last line is left
// open. Returns whether a line is open afterwards (lineOpen when nothing was printed).
bool showLaterAttributes(const ClassFile& cf, const std::vector<AttributeSlot>& slots, int indent, bool lineOpen);
// The section of one annotation attribute (RuntimeVisible/Invisible(Parameter/Type)
// Annotations, AnnotationDefault), starting with "\n" and its indentation.
void showAnnotationAttribute(const ClassFile& cf, const Attribute& a, int indent);

} // namespace tessor
