// Names and member references as the assembler listing writes them: the stored internal
// form, nothing abbreviated.
#pragma once
#include "reader/classfile.h"

namespace tessor {

// The name of the Class constant at index; nothing when it is not one.
void showClassName_jasmin(const ClassFile& cf, u2 index);
// " class/name descriptor" (field) or " class/namedescriptor" (method) of the member
// reference at index; a part that cannot be resolved prints nothing, the separators stay.
void showMemberRef_jasmin(const ClassFile& cf, u2 index, bool field);

} // namespace tessor
