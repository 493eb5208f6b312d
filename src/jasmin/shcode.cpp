// The assembler listing of one method's code: .limit lines, instructions with symbolic
// labels, and the .line, .var and .catch directives in front of the offsets they name.
#include <memory>
#include <new>

#include "base/out.h"
#include "isa/opcodes.h"
#include "jasmin/constants.h"
#include "jasmin/directives.h"
#include "jasmin/jasmin.h"
#include "jasmin/labels.h"
#include "jasmin/later_lines.h"
#include "jasmin/refs.h"
#include "jasmin/refusals.h"
#include "jasmin/shlater_jasmin.h"
#include "render/constant_text.h"
#include "view/context.h"
#include "view/instruction.h"

namespace tessor {

namespace {

// The number comes from the shared labels and num_labels, which hold a method's table only while
// showCode_jasmin runs, so nothing may call this outside that call. getLabel gives 0 for an offset
// without a label, the value showCode_jasmin tests before it defines one.
void showLabel(const PrinterContext& cx, u4 offset) {
    Writer& out = cx.out;
    text(out, "Label");
    decimal(out, static_cast<std::uint64_t>(getLabel(labels, num_labels, offset)));
}

// The assembler listing's operands: constants and references as the assembler reads them,
// locals by slot, and targets as labels.
struct JasminOperands {
    const PrinterContext& cx;

    // Each operand writes its own leading blank, because the mnemonic, or the "=" of a refused
    // instruction, is written without one after it.
    void immediate(std::int32_t value) {
        Writer& out = cx.out;
        character(out, ' ');
        signedNumber(out, value);
    }
    void constant(const PoolOperand& op) {
        character(cx.out, ' ');
        showConstant_jasmin(cx, op.constant);
    }
    // showMemberRef_jasmin begins with a blank itself, so these two add none.
    void field(const PoolOperand& op) { showMemberRef_jasmin(cx, op.constant, true); }
    void method(const PoolOperand& op) { showMemberRef_jasmin(cx, op.constant, false); }
    // The unnamed last byte is not written: refusedInstruction_jasmin has already refused an
    // instruction where it is not 0.
    void interfaceMethod(const PoolOperand& op, u1 count, u1) {
        Writer& out = cx.out;
        showMemberRef_jasmin(cx, op.constant, false);
        character(out, ' ');
        decimal(out, count);
    }
    void dynamic(const PoolOperand& op, u2) {
        character(cx.out, ' ');
        showConstant_jasmin(cx, op.constant);
    }
    void classRef(const PoolOperand& op) {
        character(cx.out, ' ');
        showClassName_jasmin(cx, op.constant);
    }
    void newArray(u1 code) { text(cx.out, arrayTypeWord(code)); }
    void multiArray(const PoolOperand& op, u1 dimensions) {
        Writer& out = cx.out;
        character(out, ' ');
        showClassName_jasmin(cx, op.constant);
        character(out, ' ');
        decimal(out, dimensions);
    }
    void local(u2 slot) {
        Writer& out = cx.out;
        character(out, ' ');
        decimal(out, slot);
    }
    void ret(u2 slot) { local(slot); }
    void increment(u2 slot, std::int32_t by) {
        Writer& out = cx.out;
        local(slot);
        character(out, ' ');
        signedNumber(out, by);
    }
    void branch(u4 target) {
        character(cx.out, ' ');
        showLabel(cx, target);
    }
    // Only low stands as an operand of a tableswitch; high follows ";" and so is a comment to the
    // assembler. With low 1 and high 3 the line ends in " 1  ;high = 3", and three lines with a
    // label each follow, then the default. A lookupswitch writes "key : label" lines instead, and
    // with no pairs only the default line is left.
    void switchTable(const SwitchOperands& s) {
        Writer& out = cx.out;
        if (s.sw.table) {
            character(out, ' ');
            signedNumber(out, s.sw.low);
            text(out, "  ;high = ");
            signedNumber(out, s.sw.high);
        }
        for (std::int64_t k = 0; k < s.sw.count; ++k) {
            if (s.sw.table) {
                text(out, "\n          ");
            } else {
                text(out, "\n        ");
                signedNumber(out, s.key(k), 5);
                text(out, " : ");
            }
            showLabel(cx, s.target(k));
        }
        text(out, "\n        default : ");
        showLabel(cx, s.defaultTarget());
    }
};

// Both refused and ordinary instructions get their operands here, so the two differ only in what
// stands before them.
void showOperands_jasmin(const PrinterContext& cx, const Instruction& insn) {
    JasminOperands operands{cx};
    visitOperands(cx.cf, insn, operands);
}

} // namespace

// The .limit lines are already written when showCode_jasmin fails for want of memory; its status
// is passed on as it is.
StatusCode showAttributeCode_jasmin(const PrinterContext& cx, const CodeAttribute& code,
                                    const AssembledClass* assembled) {
                                        Writer& out = cx.out;
    // A second attribute that the JVM refuses makes the first .limit line fail.
    const AttributeKind twice = secondRefused_jasmin(cx, code.attributes, ON_CODE);
    // The four blanks come first so that they indent whichever follows: the directive, or with -m
    // the "; lost:" comment, which then ends its line and writes the indent again for the
    // directive. With max_stack 2 and a refused second attribute the directive reads ".limit stack
    // = 2".
    text(out, "    ");
    showSecondRefused_jasmin(cx, twice, "    ");
    text(out, twice != AttributeKind::Unknown ? ".limit stack = " : ".limit stack ");
    decimal(out, code.max_stack);
    text(out, "\n    .limit locals ");
    decimal(out, code.max_locals);
    character(out, '\n');
    if (cx.mode.modern)
        showCodeAttributes_jasmin(cx, code);
    return showCode_jasmin(cx, code, assembled);
}

// Works in two stages: it first collects the labels and the directive index, then walks the code
// once and writes everything in offset order. The labels must be complete before the walk, since a
// forward branch names a label that is defined further down. The table is reached through shared
// variables, so a second call must not begin before this one ends.
StatusCode showCode_jasmin(const PrinterContext& cx, const CodeAttribute& code, const AssembledClass* assembled) {
    Writer& out = cx.out;
    // Holds the result when the caller passes none; assembled then points here, so it must live as
    // long as the walk. Without -m assembled may stay null, and it is dereferenced only under -m.
    AssembledClass found;
    if (cx.mode.modern && assembled == nullptr) {
        found = assembledClass_jasmin(cx);
        assembled = &found;
    }
    // The method's label table and directive index live for this one call.
    std::unique_ptr<u4[]> table;
    DirectiveIndex directives;
    try {
        // The scan's count sizes the table, and the count that insertLabels returns then replaces
        // it as the one getLabel searches. Without labels nothing is allocated and labels becomes
        // null.
        num_labels = scanForLabels(cx, code);
        if (num_labels != 0) {
            table.reset(new u4[static_cast<std::size_t>(num_labels)]);
            num_labels = insertLabels(cx, code, table.get());
        }
        labels = table.get();
        buildDirectiveIndex(code, cx.mode.modern, directives);
    } catch (const std::bad_alloc&) {
        // The table is freed on return, so the shared pointer must not keep its address.
        labels = nullptr;
        num_labels = 0;
        return STATUS_NO_MEMORY;
    }

    walkCode(cx.instructions, code.code.data(), code.code_length, [&](const Instruction& insn) {
        // The line end goes before every instruction but the first, so the last one leaves its
        // line open; what follows the walk begins with its own line end.
        if (insn.offset != 0)
            character(out, '\n');
        if (cx.mode.lineNumbers)
            printLineNumberTableEntry(cx, code, insn, directives);
        if (cx.mode.localVariables)
            printLocalVariableTableEntry(cx, code, insn.offset, directives);
        printExceptionTableEntry(cx, code, insn.offset, directives);
        // The label's definition comes after the directives of this offset and directly before the
        // instruction.
        if (getLabel(labels, num_labels, insn.offset) != 0) {
            showLabel(cx, insn.offset);
            text(out, ":\n");
        }
        text(out, "    ");
        // The mnemonic stands alone here, and the return keeps the checks and printers below from
        // using the operands.
        if (!insn.fits) {
            text(out, mnemonic(cx.instructions, insn.opcode));
            return;
        }
        // This applies with and without -m, and comes before showLaterInstruction_jasmin so that a
        // refused instruction cannot be written there in an accepted form.
        if (const InstructionRefusal why = refusedInstruction_jasmin(cx, insn); why != InstructionRefusal::None) {
            showInstructionRefusal_jasmin(cx, insn, why);
            showOperands_jasmin(cx, insn);
            return;
        }
        if (cx.mode.modern) {
            showInstructionLosses_jasmin(cx, insn);
            // True means that the instruction has been written already.
            if (showLaterInstruction_jasmin(cx, insn, *assembled))
                return;
        }
        text(out, mnemonic(cx.instructions, insn.op));
        showOperands_jasmin(cx, insn);
    });
    showDebugOutsideCode_jasmin(cx, code);
    // A range may end just behind the last instruction, where the walk never arrives. For code of
    // 10 bytes, a variable from pc 4 with length 6 ends at offset 10, and its label is defined
    // here.
    if (getLabel(labels, num_labels, code.code_length) != 0) {
        character(out, '\n');
        showLabel(cx, code.code_length);
        character(out, ':');
    }
    // table is freed when this call returns, so the shared pointer is cleared first.
    labels = nullptr;
    num_labels = 0;
    return STATUS_OK;
}

// Relies on being called once per instruction in ascending offset, because directives carries a
// line over from one call to the next.
void printLineNumberTableEntry(const PrinterContext& cx, const CodeAttribute&, const Instruction& insn,
                               DirectiveIndex& directives) {
                                   Writer& out = cx.out;
    const auto showLine = [&](u2 line) {
        text(out, ".line ");
        decimal(out, line);
        character(out, '\n');
    };
    const std::span<const LineNumberTableEntry> entries{directives.lines};
    bool onStart = false;
    directivesAt(directives.lineOrder, entries, insn.offset, [&](const LineNumberTableEntry& e) {
        showLine(e.line_number);
        onStart = true;
    });
    if (!cx.mode.modern)
        return;
    // The JVM takes the line of an instruction from the first entry at its start, else from
    // the last entry of the greatest pc before it, which may fall inside the instruction before.
    if (directives.carryLine && !onStart)
        showLine(directives.carriedLine);
    // Cleared even when it was not used, so a line carries no further than the next instruction.
    // If several entries fall inside this one, the last one visited is carried.
    directives.carryLine = false;
    directivesBefore(directives.lineOrder, entries, insn.offset + insn.length, [&](const LineNumberTableEntry& e) {
        text(out, "; lost: line ");
        decimal(out, e.line_number);
        text(out, " at pc ");
        decimal(out, e.start_pc);
        text(out, ", inside an instruction\n");
        directives.carryLine = true;
        directives.carriedLine = e.line_number;
    });
}

void printLocalVariableTableEntry(const PrinterContext& cx, const CodeAttribute&, u4 offset,
                                  DirectiveIndex& directives) {
                                      Writer& out = cx.out;
    directivesAt(directives.varOrder, std::span<const LocalVariableTableEntry>{directives.vars}, offset,
             [&](const LocalVariableTableEntry& e) {
                 // A name the assembler cannot read loses its entry rather than the class.
                 if (cx.mode.modern && unwritableName_jasmin(cx, e.name_index, NameUse::Free)) {
                     // Without -m the entry is written all the same, and the "=" that
                     // showName_jasmin puts before such a name makes assembling fail.
                     showNameLoss_jasmin(cx, e.name_index);
                     return;
                 }
                 text(out, ".var ");
                 decimal(out, e.index);
                 text(out, " is ");
                 showName_jasmin(cx, e.name_index, NameUse::Free);
                 character(out, ' ');
                 showName_jasmin(cx, e.descriptor_index, NameUse::Free);
                 text(out, " from ");
                 showLabel(cx, e.start_pc);
                 text(out, " to ");
                 // The end is exclusive. The sum is taken in 32 bits, since a start and a length
                 // of 16 bits each can add up to more than 65535.
                 showLabel(cx, static_cast<u4>(e.start_pc) + e.length);
                 character(out, '\n');
             });
}

// Unlike lines and variables, these are written in every mode, as the handlers are part of what
// the code does.
void printExceptionTableEntry(const PrinterContext& cx, const CodeAttribute& code, u4 offset,
                              DirectiveIndex& directives) {
                                  Writer& out = cx.out;
    directivesAt(directives.catchOrder, code.exception_table(), offset, [&](const ExceptionTableEntry& e) {
        // The assembler reads the word all as "any exception": a class of that name cannot be
        // written, and its line is made to fail.
        const bool namedAll = e.catch_type != 0 && classNameAt(cx.cf, e.catch_type) == "all";
        if (namedAll && cx.mode.modern)
            text(out, "; lost: .catch of a class named all, which the assembler reads as any exception\n");
        text(out, ".catch ");
        if (namedAll)
            character(out, '=');
        // A catch_type of 0 is no constant but the mark for any exception, so it must be told
        // apart before the index is resolved.
        if (e.catch_type != 0)
            showClassName_jasmin(cx, e.catch_type, NameUse::ClassDirective);
        else
            text(out, "all");
        text(out, " from ");
        showLabel(cx, e.start_pc);
        text(out, " to ");
        showLabel(cx, e.end_pc);
        text(out, " using ");
        showLabel(cx, e.handler_pc);
        character(out, '\n');
    });
}

} // namespace tessor
