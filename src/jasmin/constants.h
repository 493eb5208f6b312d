// Constant operands as the assembler listing writes them (ldc, ldc_w, ldc2_w and the value
// of .field): in forms the assembler reads back as the same constant.
#pragma once
#include "reader/classfile.h"

namespace tessor {

// Float and Double constants as Java writes them (1.0, 3.1415927, 1.0E10), infinities and
// NaN as the assembler's words; a Class constant as its stored internal name
// (java/lang/String, [Ljava/lang/String;); every other kind as showConstant prints it.
void showConstant_jasmin(const ClassFile& cf, u2 index);

} // namespace tessor
