// Printing constant-pool entries by index, references resolved through the pool. A
// reference outside the pool, or to an entry of the wrong kind, prints nothing.
#pragma once
#include "reader/classfile.h"

namespace tessor {

void showConstant(const ClassFile& cf, u2 index);
void showConstantUtf8(const ClassFile& cf, u2 index, u2 abbreviate);
void showConstantClass(const ClassFile& cf, u2 index);
void showConstantUnicode(const ClassFile& cf, u2 index);
void showConstantInteger(const ClassFile& cf, u2 index);
void showConstantFloat(const ClassFile& cf, u2 index);
void showConstantLong(const ClassFile& cf, u2 index);
void showConstantDouble(const ClassFile& cf, u2 index);
void showConstantString(const ClassFile& cf, u2 index);
void showConstantFieldref(const ClassFile& cf, u2 index);
void showConstantMethodref(const ClassFile& cf, u2 index);
void showConstantInterfaceMethodref(const ClassFile& cf, u2 index);
void showConstantNameAndType(const ClassFile& cf, u2 index);
// Later class files: "REF_kind member", "(params):type", "#bootstrap:name(params):type".
void showConstantMethodHandle(const ClassFile& cf, u2 index);
void showConstantMethodType(const ClassFile& cf, u2 index);
void showConstantDynamic(const ClassFile& cf, u2 index);


// The source-file name of a SourceFile attribute, as both listings print it.
void showAttributeSourceFile(const ClassFile& cf, const SourceFileAttribute& a);

} // namespace tessor
