// Annotations in the assembler listing: .runtime_visible_annotation and
// .runtime_invisible_annotation blocks with their .elem values, parameter annotations and
// annotation defaults, or the loss of an attribute when one of its values cannot be written.
#pragma once
#include <string_view>
#include <vector>

#include "jasmin/later_lines.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

// One annotations attribute (nothing when a is null), or its loss when it cannot be written
// on its owner: obstacle, when not empty, says why not; an empty list cannot stand on a
// method; and a value may be one the assembler cannot write.
void showAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute* a, bool method,
                            std::string_view obstacle);

// One parameter annotations attribute (nothing when a is null) as a .param block, or its loss
// when it has no parameters or one of its values cannot be written.
void showParameterAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute* a);

// The AnnotationDefault attribute (nothing when a is null) as an .annotation_default block,
// or its loss when its value cannot be written.
void showAnnotationDefault_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute* a);

// Whether the listing writes any annotation attribute of one owner (parameter annotations
// only on a method), by the rules of the printers above.
bool writesAnnotations_jasmin(const PrinterContext& cx, std::span<const AttributeSlot> slots, bool method);

} // namespace tessor
