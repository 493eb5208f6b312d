// The default, source-like listing of a class and of its methods' code.
#pragma once
#include "reader/classfile.h"
#include "view/constant.h"

namespace tessor {

void showClassFile_default(const ClassFile& cf);
void showInterfaces(const ClassFile& cf);
void showFields(const ClassFile& cf);
void showMethods(const ClassFile& cf);
void showCode(const ClassFile& cf, const CodeAttribute& code);
// A constant operand, "<Kind value>": by its values, or resolved from its index.
void showOpConstant(const ConstantView& v);
void showOpConstant(const ClassFile& cf, u2 index);

void showAttributeExceptions(const ClassFile& cf, const ExceptionsAttribute& a);
void showAttributeCode(const ClassFile& cf, const CodeAttribute& a);
void showAttributeLineNumberTable(const ClassFile& cf, const LineNumberTableAttribute& a);
void showAttributeLocalVariableTable(const ClassFile& cf, const LocalVariableTableAttribute& a);
// The columns of one local variable row, " %5u  %5u  %5u  name:", shared by the local
// variable table and its typed twin.
void showLocalVariableColumns(const ClassFile& cf, u2 start_pc, u2 length, u2 index, u2 name_index);

} // namespace tessor
