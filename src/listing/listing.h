// The default, source-like listing of a class and of its methods' code.
#pragma once
#include "listing/notation.h"
#include "reader/classfile.h"
#include "view/constant.h"

namespace tessor {

// The entry point: the listing of the context's class.
void showClassFile_default(const PrinterContext& printer);
void showInterfaces(const ListingContext& cx);
void showFields(const ListingContext& cx);
void showMethods(const ListingContext& cx);
void showCode(const ListingContext& cx, const CodeAttribute& code);
// A constant operand, "<Kind value>": by its values, or resolved from its index.
void showOpConstant(const ListingContext& cx, const ConstantView& v);
void showOpConstant(const ListingContext& cx, u2 index);

void showAttributeExceptions(const ListingContext& cx, const ExceptionsAttribute& a);
void showAttributeCode(const ListingContext& cx, const CodeAttribute& a);
void showAttributeLineNumberTable(const ListingContext& cx, const LineNumberTableAttribute& a);
void showAttributeLocalVariableTable(const ListingContext& cx, const LocalVariableTableAttribute& a);
// The columns of one local variable row, " %5u  %5u  %5u  name:", shared by the local
// variable table and its typed twin.
void showLocalVariableColumns(const ListingContext& cx, u2 start_pc, u2 length, u2 index, u2 name_index);

} // namespace tessor
