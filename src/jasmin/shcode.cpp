// The assembler listing of one method's code: .limit lines, instructions with symbolic
// labels, and the .line, .var and .catch directives in front of the offsets they name.
#include <memory>
#include <new>

#include "base/options.h"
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
#include "render/shconst.h"
#include "view/instruction.h"

namespace tessor {

namespace {

void showLabel(u4 offset) {
    outText("Label");
    outU(static_cast<std::uint64_t>(getLabel(labels, num_labels, offset)));
}

// The assembler listing's operands: constants and references as the assembler reads them,
// locals by slot, and targets as labels.
struct JasminOperands {
    void immediate(std::int32_t value) {
        outChar(' ');
        outD(value);
    }
    void constant(const PoolOperand& op) {
        outChar(' ');
        showConstant_jasmin(op.constant);
    }
    void field(const PoolOperand& op) { showMemberRef_jasmin(op.constant, true); }
    void method(const PoolOperand& op) { showMemberRef_jasmin(op.constant, false); }
    void interfaceMethod(const PoolOperand& op, u1 count, u1) {
        showMemberRef_jasmin(op.constant, false);
        outChar(' ');
        outU(count);
    }
    void dynamic(const PoolOperand& op, u2) {
        outChar(' ');
        showConstant(op.constant);
    }
    void classRef(const PoolOperand& op) {
        outChar(' ');
        showClassName_jasmin(op.constant);
    }
    void newArray(u1 code) { outText(arrayTypeWord(code)); }
    void multiArray(const PoolOperand& op, u1 dimensions) {
        outChar(' ');
        showClassName_jasmin(op.constant);
        outChar(' ');
        outU(dimensions);
    }
    void local(u2 slot) {
        outChar(' ');
        outU(slot);
    }
    void ret(u2 slot) { local(slot); }
    void increment(u2 slot, std::int32_t by) {
        local(slot);
        outChar(' ');
        outD(by);
    }
    void branch(u4 target) {
        outChar(' ');
        showLabel(target);
    }
    void switchTable(const SwitchOperands& s) {
        if (s.sw.table) {
            outChar(' ');
            outD(s.sw.low);
            outText("  ;high = ");
            outD(s.sw.high);
        }
        for (std::int64_t k = 0; k < s.sw.count; ++k) {
            if (s.sw.table) {
                outText("\n          ");
            } else {
                outText("\n        ");
                outD(s.key(k), 5);
                outText(" : ");
            }
            showLabel(s.target(k));
        }
        outText("\n        default : ");
        showLabel(s.defaultTarget());
    }
};

void showOperands_jasmin(const ClassFile& cf, const Instruction& insn) {
    JasminOperands operands;
    visitOperands(cf, insn, operands);
}

} // namespace

StatusCode showAttributeCode_jasmin(const ClassFile& cf, const CodeAttribute& code, const AssembledClass* assembled) {
    // A second attribute that the JVM refuses makes the first .limit line fail.
    const AttributeKind twice = secondRefused_jasmin(cf, code.attributes, ON_CODE);
    outText("    ");
    showSecondRefused_jasmin(twice, "    ");
    outText(twice != AttributeKind::Unknown ? ".limit stack = " : ".limit stack ");
    outU(code.max_stack);
    outText("\n    .limit locals ");
    outU(code.max_locals);
    outChar('\n');
    if (options & OPT_MODERN)
        showCodeAttributes_jasmin(cf, code);
    return showCode_jasmin(cf, code, assembled);
}

StatusCode showCode_jasmin(const ClassFile& cf, const CodeAttribute& code, const AssembledClass* assembled) {
    AssembledClass found;
    if ((options & OPT_MODERN) && assembled == nullptr) {
        found = assembledClass_jasmin(cf);
        assembled = &found;
    }
    // The method's label table and directive index live for this one call.
    std::unique_ptr<u4[]> table;
    DirectiveIndex directives;
    try {
        num_labels = scanForLabels(cf, code);
        if (num_labels != 0) {
            table.reset(new u4[static_cast<std::size_t>(num_labels)]);
            num_labels = insertLabels(cf, code, table.get());
        }
        labels = table.get();
        buildDirectiveIndex(code, directives);
    } catch (const std::bad_alloc&) {
        labels = nullptr;
        num_labels = 0;
        return STATUS_NO_MEMORY;
    }

    walkCode(code.code.data(), code.code_length, [&](const Instruction& insn) {
        if (insn.offset != 0)
            outChar('\n');
        if (options & OPT_LNT)
            printLineNumberTableEntry(cf, code, insn, directives);
        if (options & OPT_LVT)
            printLocalVariableTableEntry(cf, code, insn.offset, directives);
        printExceptionTableEntry(cf, code, insn.offset, directives);
        if (getLabel(labels, num_labels, insn.offset) != 0) {
            showLabel(insn.offset);
            outText(":\n");
        }
        outText("    ");
        if (!insn.fits) {
            outText(mnemonic(insn.opcode));
            return;
        }
        if (const InstructionRefusal why = refusedInstruction_jasmin(cf, insn); why != InstructionRefusal::None) {
            showInstructionRefusal_jasmin(cf, insn, why);
            showOperands_jasmin(cf, insn);
            return;
        }
        if (options & OPT_MODERN) {
            showInstructionLosses_jasmin(cf, insn);
            if (showLaterInstruction_jasmin(cf, insn, *assembled))
                return;
        }
        outText(mnemonic(insn.op));
        showOperands_jasmin(cf, insn);
    });
    showDebugOutsideCode_jasmin(code);
    if (getLabel(labels, num_labels, code.code_length) != 0) {
        outChar('\n');
        showLabel(code.code_length);
        outChar(':');
    }
    labels = nullptr;
    num_labels = 0;
    return STATUS_OK;
}

void printLineNumberTableEntry(const ClassFile&, const CodeAttribute&, const Instruction& insn,
                               DirectiveIndex& directives) {
    const auto showLine = [](u2 line) {
        outText(".line ");
        outU(line);
        outChar('\n');
    };
    const std::span<const LineNumberTableEntry> entries{directives.lines};
    bool onStart = false;
    directivesAt(directives.lineOrder, entries, insn.offset, [&](const LineNumberTableEntry& e) {
        showLine(e.line_number);
        onStart = true;
    });
    if (!(options & OPT_MODERN))
        return;
    // The JVM takes the line of an instruction from the first entry at its start, else from
    // the last entry of the greatest pc before it, which may fall inside the instruction before.
    if (directives.carryLine && !onStart)
        showLine(directives.carriedLine);
    directives.carryLine = false;
    directivesBefore(directives.lineOrder, entries, insn.offset + insn.length, [&](const LineNumberTableEntry& e) {
        outText("; lost: line ");
        outU(e.line_number);
        outText(" at pc ");
        outU(e.start_pc);
        outText(", inside an instruction\n");
        directives.carryLine = true;
        directives.carriedLine = e.line_number;
    });
}

void printLocalVariableTableEntry(const ClassFile& cf, const CodeAttribute&, u4 offset,
                                  DirectiveIndex& directives) {
    directivesAt(directives.varOrder, std::span<const LocalVariableTableEntry>{directives.vars}, offset,
             [&](const LocalVariableTableEntry& e) {
                 // A name the assembler cannot read loses its entry rather than the class.
                 if ((options & OPT_MODERN) && unwritableName_jasmin(cf, e.name_index, NameUse::Free)) {
                     showNameLoss_jasmin(cf, e.name_index);
                     return;
                 }
                 outText(".var ");
                 outU(e.index);
                 outText(" is ");
                 showName_jasmin(cf, e.name_index, NameUse::Free);
                 outChar(' ');
                 showName_jasmin(cf, e.descriptor_index, NameUse::Free);
                 outText(" from ");
                 showLabel(e.start_pc);
                 outText(" to ");
                 showLabel(static_cast<u4>(e.start_pc) + e.length);
                 outChar('\n');
             });
}

void printExceptionTableEntry(const ClassFile& cf, const CodeAttribute& code, u4 offset,
                              DirectiveIndex& directives) {
    directivesAt(directives.catchOrder, code.exception_table(), offset, [&](const ExceptionTableEntry& e) {
        // The assembler reads the word all as "any exception": a class of that name cannot be
        // written, and its line is made to fail.
        const bool namedAll = e.catch_type != 0 && classNameAt(cf, e.catch_type) == "all";
        if (namedAll && (options & OPT_MODERN))
            outText("; lost: .catch of a class named all, which the assembler reads as any exception\n");
        outText(".catch ");
        if (namedAll)
            outChar('=');
        if (e.catch_type != 0)
            showClassName_jasmin(cf, e.catch_type, NameUse::ClassDirective);
        else
            outText("all");
        outText(" from ");
        showLabel(e.start_pc);
        outText(" to ");
        showLabel(e.end_pc);
        outText(" using ");
        showLabel(e.handler_pc);
        outChar('\n');
    });
}

} // namespace tessor
