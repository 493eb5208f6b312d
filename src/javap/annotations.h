// javap -v's annotation attributes: each annotation as its pool indices on one line and
// then as Java reads it, parameter annotations by parameter, type annotations with their
// targets and type paths, and the default value of an annotation's element.
#pragma once
#include <cstddef>

#include "javap/printer.h"

namespace tessor::javap {

// The attribute a (of an annotation kind) at indent; false when a is of no annotation kind.
bool printAnnotationAttribute(const Printer& p, const Attribute& a, std::size_t indent);

} // namespace tessor::javap
