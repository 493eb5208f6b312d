// Names as the assembler listing writes them: stored internal form, nothing abbreviated.
#pragma once
#include "reader/classfile.h"

namespace tessor {

// The name of the Class constant at index; nothing when it is not one.
void showClassName_jasmin(const ClassFile& cf, u2 index);

} // namespace tessor
