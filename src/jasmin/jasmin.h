// The assembler listing, in the source syntax of the Jasmin assembler.
#pragma once
#include "reader/classfile.h"

namespace tessor {

StatusCode showClassFile_jasmin(const ClassFile& cf);
void showInterfaces_jasmin(const ClassFile& cf);
void showFields_jasmin(const ClassFile& cf);
StatusCode showMethods_jasmin(const ClassFile& cf);
StatusCode showAttributeCode_jasmin(const ClassFile& cf, const CodeAttribute& code);
StatusCode showCode_jasmin(const ClassFile& cf, const CodeAttribute& code);

// The .line, .var and .catch directives of one instruction offset. They are called for
// ascending offsets within one showCode_jasmin, which indexes the tables once per method.
void printLineNumberTableEntry(const ClassFile& cf, const CodeAttribute& code, u4 offset);
void printLocalVariableTableEntry(const ClassFile& cf, const CodeAttribute& code, u4 offset);
void printExceptionTableEntry(const ClassFile& cf, const CodeAttribute& code, u4 offset);

} // namespace tessor
