// Reading one class file into the model, and releasing the model.
#pragma once
#include "reader/classfile.h"
#include "reader/getbytes.h"

namespace tessor {

// Code attributes nested deeper than this inside one another fail the read with code 8.
constexpr int MAX_CODE_NESTING = 1024;

// What becomes of a Code attribute read in an attribute list. Only a method's first Code is
// ever listed, so it alone is kept; every other is read all the same (the same checks, the
// same failures) and then released at once, leaving its slot empty.
enum class CodeFate : u1 {
    KeepFirst, // a method's own list, until its first Code
    Release,   // any other list: a Code in it is released once read
    InRelease, // inside a Code being released: all that is read goes with it
};

// Where an attribute list is read: the Code and Record attributes around it, and the fate of
// a Code attribute in it.
struct ListPlace {
    int nesting = 0;
    CodeFate code = CodeFate::Release;
};

// 0 and the complete model in *place, read by rules, which the caller releases with
// freeClassFile; otherwise a status code, and *place is null (the partial model is already
// released).
StatusCode readClassFile(Input& in, const ReadRules& rules, ClassFile** place);

StatusCode readConstantPool(Input& in, ClassFile& cf);
StatusCode readInterfaces(Input& in, ClassFile& cf);
StatusCode readFields(Input& in, ClassFile& cf);
StatusCode readMethods(Input& in, ClassFile& cf);
StatusCode readAttributes(Input& in, ClassFile& cf);
// Reads one attribute into slot, in a list at place; slot stays null for an attribute that is
// skipped or released.
StatusCode readAttribute(Input& in, ClassFile& cf, AttributeSlot& slot, ListPlace place = {});

// The kind whose name the text at nameIndex is (by the later rules the later kinds too), or
// AttributeKind::Unknown.
AttributeKind attributeKindOf(const ClassFile& cf, u2 nameIndex);

void resetClassFile(ClassFile& cf);
void freeClassFile(ClassFile* cf);
void freeAttribute(const ClassFile& cf, AttributeSlot& attribute);

} // namespace tessor
