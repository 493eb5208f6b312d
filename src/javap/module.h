// The body of a module's declaration as javap writes it for a module-info class: its requires,
// exports, opens, uses and provides, in the order of its Module attribute.
#pragma once
#include "javap/printer.h"
#include "reader/later_records.h"

namespace tessor::javap {

// The lines between "module NAME@VERSION {" and "}"; nothing when the class has no Module
// attribute.
void printModuleBody(const Printer& p);

// -v: the Module attribute's tables, entry by entry with their constant numbers.
void printModuleVerbose(const Printer& p, const ModuleAttribute& m);
// -v: the ModulePackages attribute, a package a line.
void printModulePackages(const Printer& p, const ModulePackagesAttribute& m);
// -v: the ModuleMainClass attribute.
void printModuleMainClass(const Printer& p, const ModuleMainClassAttribute& m);

} // namespace tessor::javap
