// The assembler listing, in the source syntax of the Jasmin assembler.
#pragma once
#include "base/status.h"
#include "isa/opcodes.h"
#include "jasmin/directives.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

StatusCode showClassFile_jasmin(const PrinterContext& cx);
void showInterfaces_jasmin(const PrinterContext& cx);
void showFields_jasmin(const PrinterContext& cx);
struct AssembledClass;
// With -m, assembled is what the listing makes the assembler write for the class
// (assembledClass_jasmin); where it is not given, the code listing finds it itself.
StatusCode showMethods_jasmin(const PrinterContext& cx, const AssembledClass* assembled = nullptr);
StatusCode showAttributeCode_jasmin(const PrinterContext& cx, const CodeAttribute& code,
                                    const AssembledClass* assembled = nullptr);
StatusCode showCode_jasmin(const PrinterContext& cx, const CodeAttribute& code,
                           const AssembledClass* assembled = nullptr);

// The .line, .var and .catch directives of one instruction offset, looked up in the
// method's directive index; they are called for ascending offsets. With -m the line numbers
// of pcs inside the instruction follow its .line lines, as "; lost:" lines, and the next
// instruction without a .line of its own gets the last of them, the line the JVM gives it.
void printLineNumberTableEntry(const PrinterContext& cx, const CodeAttribute& code, const Instruction& insn,
                               DirectiveIndex& directives);
void printLocalVariableTableEntry(const PrinterContext& cx, const CodeAttribute& code, u4 offset,
                                  DirectiveIndex& directives);
void printExceptionTableEntry(const PrinterContext& cx, const CodeAttribute& code, u4 offset,
                              DirectiveIndex& directives);

} // namespace tessor
