// Type descriptors in source-like form (int, String[], ...).
#pragma once
#include "reader/classfile.h"

namespace tessor {

// Prints the type whose letter is at p; end is the end of the descriptor text. Returns
// the position after the type (after the ";" of a class type).
const u1* showFieldType(const ClassFile& cf, const u1* p, const u1* end);
// The type of a field descriptor, or the result type of a method descriptor.
void showDescriptorNoArgs(const ClassFile& cf, u2 index);
// The parameter types of a method descriptor, separated by ",", without parentheses.
void showDescriptorArgs(const ClassFile& cf, u2 index);

} // namespace tessor
