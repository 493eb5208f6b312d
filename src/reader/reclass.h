// Reading one class file into the model, and releasing the model.
#pragma once
#include "reader/classfile.h"
#include "reader/getbytes.h"

namespace tessor {

// Code attributes nested deeper than this inside one another fail the read with code 8.
constexpr int MAX_CODE_NESTING = 1024;

// 0 and the complete model in *place, which the caller releases with freeClassFile;
// otherwise a status code, and *place is null (the partial model is already released).
StatusCode readClassFile(Input& in, ClassFile** place);

StatusCode readConstantPool(Input& in, ClassFile& cf);
StatusCode readInterfaces(Input& in, ClassFile& cf);
StatusCode readFields(Input& in, ClassFile& cf);
StatusCode readMethods(Input& in, ClassFile& cf);
StatusCode readAttributes(Input& in, ClassFile& cf);
// Reads one attribute into slot; nesting is the number of Code attributes around it.
StatusCode readAttribute(Input& in, ClassFile& cf, AttributeSlot& slot, int nesting = 0);

void resetClassFile(ClassFile& cf);
void freeClassFile(ClassFile* cf);
void freeAttribute(const ClassFile& cf, AttributeSlot& attribute);

} // namespace tessor
