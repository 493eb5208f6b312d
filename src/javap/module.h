// The body of a module's declaration as javap writes it for a module-info class: its requires,
// exports, opens, uses and provides, in the order of its Module attribute.
#pragma once
#include "javap/printer.h"

namespace tessor::javap {

// The lines between "module NAME@VERSION {" and "}"; nothing when the class has no Module
// attribute.
void printModuleBody(const Printer& p);

} // namespace tessor::javap
