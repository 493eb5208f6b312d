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

namespace tessor {

namespace {

void showLabel(u4 offset) {
    outText("Label");
    outU(static_cast<std::uint64_t>(getLabel(labels, num_labels, offset)));
}

void showSwitch_jasmin(const Instruction& insn) {
    const Switch& sw = insn.sw;
    if (sw.table) {
        outChar(' ');
        outD(sw.low);
        outText("  ;high = ");
        outD(sw.high);
    }
    for (std::int64_t k = 0; k < sw.count; ++k) {
        if (sw.table) {
            outText("\n          ");
        } else {
            outText("\n        ");
            outD(switchKey(sw, k), 5);
            outText(" : ");
        }
        showLabel(switchTarget(insn, k));
    }
    outText("\n        default : ");
    showLabel(defaultTarget(insn));
}

void showOperands_jasmin(const ClassFile& cf, const Instruction& insn) {
    switch (insn.operands) {
    case Operands::None:
    case Operands::Wide: return;
    case Operands::SignedByte:
    case Operands::SignedShort:
        outChar(' ');
        outD(insn.value);
        return;
    case Operands::PoolByte:
    case Operands::PoolShort:
        outChar(' ');
        showConstant_jasmin(cf, insn.index);
        return;
    case Operands::InvokeDynamic:
        outChar(' ');
        showConstant(cf, insn.index);
        return;
    case Operands::Local:
    case Operands::Ret:
        outChar(' ');
        outU(insn.local);
        return;
    case Operands::Increment:
        outChar(' ');
        outU(insn.local);
        outChar(' ');
        outD(insn.value);
        return;
    case Operands::Branch:
    case Operands::BranchWide:
        outChar(' ');
        showLabel(insn.target);
        return;
    case Operands::TableSwitch:
    case Operands::LookupSwitch: showSwitch_jasmin(insn); return;
    case Operands::FieldRef: showMemberRef_jasmin(cf, insn.index, true); return;
    case Operands::MethodRef: showMemberRef_jasmin(cf, insn.index, false); return;
    case Operands::InterfaceRef:
        showMemberRef_jasmin(cf, insn.index, false);
        outChar(' ');
        outU(insn.count);
        return;
    case Operands::ClassRef:
        outChar(' ');
        showClassName_jasmin(cf, insn.index);
        return;
    case Operands::ArrayType: outText(arrayTypeWord(insn.count)); return;
    case Operands::MultiArray:
        outChar(' ');
        showClassName_jasmin(cf, insn.index);
        outChar(' ');
        outU(insn.count);
        return;
    }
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
