// The class attributes the reader passes over, found again in the class file's bytes for -v.
#pragma once
#include <span>
#include <vector>

#include "javap/printer.h"

namespace tessor::javap {

struct RawAttribute {
    u2 name_index = 0;
    std::span<const u1> bytes; // its body
};

// The class's attributes in file order, walked by their lengths from the end of the pool;
// empty when the walk does not come out at as many attributes as the model holds.
std::vector<RawAttribute> classAttributeBytes(std::span<const u1> bytes, const ClassFile& cf);

// One of them as javap -v shows it.
void printRawAttribute(const Printer& p, const RawAttribute& a);

} // namespace tessor::javap
