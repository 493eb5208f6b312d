// The assembler listing's share of later class files (-m): what the Jasmin assembler
// can write is written in its syntax, and everything it cannot write is named by one
// "; lost: NAME facts" comment in the part of the listing that belongs to its owner. An
// instruction it cannot write is written so that assembling stops at that very line.
#pragma once
#include <vector>

#include "isa/opcodes.h"
#include "jasmin/refs.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

// The flags the assembler listing gives by their words (render/flag_words.h): every word the
// Jasmin assembler reads, and of those the later ones, which follow the access words:
// strictfp, annotation, enum.
constexpr u2 ASSEMBLER_WORD_BITS = 0x6FFF;
constexpr u2 LATER_WORD_BITS = 0x6800;

// What the listing makes the assembler write for a class, found once per class by a walk of
// its code: the version follows from invokedynamic, annotations and class literals; the
// bootstrap methods that its invokedynamic lines use; and the call sites that the assembler
// would merge with others (mergedCallSites_jasmin).
struct AssembledClass {
    bool invokedynamic = false;
    bool annotations = false;
    bool classLiteral = false;
    std::vector<bool> bootstrapUsed;
    std::vector<bool> mergedSites;
};
AssembledClass assembledClass_jasmin(const PrinterContext& cx);

// What the class's version comment says beyond Major and Minor: a line that begins with
// "\n" when the assembler will write another version (46.0, 49.0 or 51.0, chosen by what the
// listing holds), saying so, and what the JVM ignores below 49.0.
void showVersionLoss_jasmin(const PrinterContext& cx, const AssembledClass& assembled);

// The flag words of a .class, .field or .method line, each with its blank: the access words,
// and with -m those the assembler reads that they lack ("strictfp ", "annotation ", "enum ").
void showFlags_jasmin(const PrinterContext& cx, u2 flags);

// The class's directives after .super and .implements, in the order of its directive list
// (kinds_jasmin.h), and its loss comments: lines that each begin with "\n" when a line is
// open before them (lineOpen), otherwise with nothing. The last line is left open.
void showClassAttributes_jasmin(const PrinterContext& cx, const AssembledClass& assembled, bool lineOpen);

// A field's attributes, written after its ".field ..." text (and its "= value"), by its
// directive list: " .synthetic" on that line, then the loss comments of its name and flags,
// then ".deprecated", ".signature_attr" and annotations on lines that begin with "\n", and
// the other losses. The last line is left open.
void showFieldAttributes_jasmin(const PrinterContext& cx, const MemberInfo& field);

// A method's attributes, by its directive list, and loss comments, after its .method and
// .throws lines: whole lines, indented by four blanks.
void showMethodAttributes_jasmin(const PrinterContext& cx, const MemberInfo& method);

// The loss comments of a Code attribute's own attributes (StackMapTable, LocalVariableTypeTable,
// type annotations): whole lines after the .limit lines.
void showCodeAttributes_jasmin(const PrinterContext& cx, const CodeAttribute& code);

// The loss comments in front of an instruction that the listing writes, after the four blanks
// of its line, each followed by a line end and four blanks: a name among its operands that the
// assembler cannot read back (the instruction then fails at its line), a NaN payload.
void showInstructionLosses_jasmin(const PrinterContext& cx, const Instruction& insn);

// The later instructions, after the four blanks of the instruction line: invokedynamic in the
// assembler's syntax, and the instructions it cannot write (invokedynamic of another form, ldc
// of MethodHandle, MethodType and Dynamic constants) as a loss comment, then a line that
// fails to assemble. Returns false, having written nothing, for every other instruction.
bool showLaterInstruction_jasmin(const PrinterContext& cx, const Instruction& insn, const AssembledClass& assembled);

// A name that the assembler cannot read back in use (writableName_jasmin), or, for a field
// or local variable, a keyword (a mnemonic, "from", "public", ...) or nothing.
bool unwritableName_jasmin(const PrinterContext& cx, u2 nameIndex, NameUse use);
// The loss comment of such a name as a whole line: "; lost: name NAME, ...\n".
void showNameLoss_jasmin(const PrinterContext& cx, u2 nameIndex);

} // namespace tessor
