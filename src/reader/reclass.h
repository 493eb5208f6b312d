// Reading one class file into the model (the structural parser, reader/parse.h, with the
// model builder as its visitor), and releasing the model.
#pragma once
#include "reader/classfile.h"
#include "reader/getbytes.h"

namespace tessor {

// 0 and the complete model in *place, read by rules, which the caller releases with
// freeClassFile; otherwise a status code, and *place is null (the partial model is already
// released).
StatusCode readClassFile(Input& in, const ReadRules& rules, ClassFile** place);

// Reads the constant pool of cf.constant_pool_count entries into cf.
StatusCode readConstantPool(Input& in, ClassFile& cf);

// The kind whose name the text at nameIndex is (by the later rules the later kinds too), or
// AttributeKind::Unknown.
AttributeKind attributeKindOf(const ClassFile& cf, u2 nameIndex);

void resetClassFile(ClassFile& cf);
void freeClassFile(ClassFile* cf);
void freeAttribute(const ClassFile& cf, AttributeSlot& attribute);

} // namespace tessor
