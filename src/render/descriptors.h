// Type descriptors in source-like form (int, String[], ...).
// The printers take the descriptor's text as the listings show it (up to its first zero byte),
// or the index of its Utf8 entry.
#pragma once
#include <string_view>

#include "base/out.h"
#include "reader/classfile.h"

namespace tessor {

// Prints the type whose letter is at p; end is the end of the descriptor text. Returns
// the position after the type (after the ";" of a class type).
const u1* showFieldType(Writer& out, bool modern, const u1* p, const u1* end);
// The type of a field descriptor, or the result type of a method descriptor; a text that is
// neither as it is. Nothing for null data.
void showDescriptorNoArgs(Writer& out, bool modern, std::string_view descriptor);
void showDescriptorNoArgs(Writer& out, bool modern, const ClassFile& cf, u2 index);
// The parameter types of a method descriptor, separated by ",", without parentheses.
void showDescriptorArgs(Writer& out, bool modern, std::string_view descriptor);
void showDescriptorArgs(Writer& out, bool modern, const ClassFile& cf, u2 index);

} // namespace tessor
