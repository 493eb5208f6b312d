// What the JVM refuses and the assembler would write as something it accepts: an instruction,
// a field's constant, a second attribute of a kind the JVM allows once. The listing writes
// each so that assembling fails at its line ("=" where the assembler expects an operand, a
// value or a file name), with -m after a "; lost:" comment that says why, so that a class the
// JVM refuses never comes back as one it accepts. Names the assembler cannot take back are
// the other half of this rule (writableName_jasmin).
#pragma once
#include <span>
#include <string_view>

#include "isa/opcodes.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

enum class InstructionRefusal : u1 {
    None,
    OtherMethodKind, // a method of a class where the instruction's own form means an interface method, or the reverse
    ConstantKind,    // a constant of a kind the instruction does not take (ldc2_w of an Integer, ...)
    FourthByte,      // invokeinterface whose last byte is not zero
    Padding,         // tableswitch or lookupswitch whose alignment bytes are not zero
    Unwidenable,     // wide before an opcode that it cannot widen
    ArrayType,       // newarray of a type code that names no array type
    StringText,      // a String constant whose text is no modified UTF-8 (a raw zero byte, ...)
};

// Why the instruction cannot be written as the class holds it; None when it can.
InstructionRefusal refusedInstruction_jasmin(const PrinterContext& cx, const Instruction& insn);

// The start of a refused instruction, after the four blanks of its line: with -m "; lost: ..."
// and a line end and four blanks, then its mnemonic and " ="; its operands follow as the
// listing writes them.
void showInstructionRefusal_jasmin(const PrinterContext& cx, const Instruction& insn, InstructionRefusal why);

enum class ConstantRefusal : u1 {
    None,
    Kind,   // a ConstantValue whose constant is of another kind than the field's type
    Second, // more than one ConstantValue
};

// Why the field's ConstantValue cannot be written; None when it can (or there is none).
ConstantRefusal refusedFieldConstant_jasmin(const PrinterContext& cx, const MemberInfo& field);
// "; lost: ..." of such a constant, without a line end.
void showFieldConstantRefusal_jasmin(const PrinterContext& cx, const MemberInfo& field, ConstantRefusal why);

// True when slots hold a second attribute of kind (the JVM allows one SourceFile, one
// ConstantValue, one Exceptions).
bool secondAttribute_jasmin(std::span<const AttributeSlot> slots, AttributeKind kind);
// "; lost: a second NAME, which the JVM refuses", without a line end.
void showSecondAttribute_jasmin(const PrinterContext& cx, AttributeKind kind);

// The kind of the first attribute of slots that stands there a second time where the JVM
// allows it once on owner (ON_CLASS, ON_FIELD, ON_METHOD, ON_CODE) in a class of cx.cf's
// version, so that the owner's directive must fail; Unknown when there is none. A second
// SourceFile, ConstantValue or Exceptions is left to the line that writes the first one.
AttributeKind secondRefused_jasmin(const PrinterContext& cx, std::span<const AttributeSlot> slots, unsigned owner);
// With -m, "; lost: a second NAME, which the JVM refuses", a line end and indent, when
// kind is not Unknown.
void showSecondRefused_jasmin(const PrinterContext& cx, AttributeKind kind, std::string_view indent);

// After the last instruction of code: for the first entry of its line number tables, then of
// its local variable tables, that reaches outside the code (which the JVM refuses and the
// listing could only drop), with -m "; lost: ..." and a line end, then ".line = N" or
// ".var = N", after a line end. Nothing where no written table has one.
void showDebugOutsideCode_jasmin(const PrinterContext& cx, const CodeAttribute& code);

} // namespace tessor
