// The assembler listing of one method's code: .limit lines, instructions with symbolic
// labels, and the .line, .var and .catch directives in front of the offsets they name.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "driver/options.h"
#include "isa/opcodes.h"
#include "jasmin/jasmin.h"
#include "jasmin/labels.h"
#include "jasmin/names.h"
#include "render/out.h"
#include "render/shconst.h"

namespace tessor {

namespace {

// Table entries of one method in order of start_pc (table order among equal ones), with a
// cursor that follows the ascending instruction offsets of the walk. This turns the
// directive lookups into one pass over each table instead of a scan per instruction.
struct DirectiveTable {
    std::vector<u2> order; // entry positions
    std::size_t next = 0;
};

struct Directives {
    const LineNumberTableAttribute* lines = nullptr;
    const LocalVariableTableAttribute* vars = nullptr;
    DirectiveTable lineOrder, varOrder, catchOrder;
};

Directives directives;

template <typename Entry>
void orderByStart(DirectiveTable& t, const std::vector<Entry>& entries) {
    t.order.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        t.order[i] = static_cast<u2>(i);
    std::stable_sort(t.order.begin(), t.order.end(),
                     [&](u2 a, u2 b) { return entries[a].start_pc < entries[b].start_pc; });
    t.next = 0;
}

// Calls print for each entry whose start_pc is offset, passing over earlier ones.
template <typename Entry, typename Print>
void atOffset(DirectiveTable& t, const std::vector<Entry>& entries, u4 offset, Print&& print) {
    while (t.next < t.order.size() && entries[t.order[t.next]].start_pc < offset)
        ++t.next;
    while (t.next < t.order.size() && entries[t.order[t.next]].start_pc == offset)
        print(entries[t.order[t.next++]]);
}

void indexDirectives(const ClassFile& cf, const CodeAttribute& code) {
    directives.lines = findAttributeBody<LineNumberTableAttribute>(cf, code.attributes, "LineNumberTable");
    directives.vars = findAttributeBody<LocalVariableTableAttribute>(cf, code.attributes, "LocalVariableTable");
    orderByStart(directives.lineOrder, directives.lines ? directives.lines->line_number_table
                                                        : std::vector<LineNumberTableEntry>{});
    orderByStart(directives.varOrder, directives.vars ? directives.vars->local_variable_table
                                                      : std::vector<LocalVariableTableEntry>{});
    orderByStart(directives.catchOrder, code.exception_table);
}

void showLabel(u4 offset) {
    outText("Label");
    outU(static_cast<std::uint64_t>(getLabel(labels, num_labels, offset)));
}

// " class/name descriptor" for fields, " class/namedescriptor" for methods; a part that
// cannot be resolved prints nothing, the separators stay.
void showMemberRef(const ClassFile& cf, u2 index, bool field) {
    const ConstantPoolEntry* ref = poolEntry(cf, index);
    const bool isRef = ref != nullptr && ref->tag >= 9 && ref->tag <= 11;
    const ConstantPoolEntry* nt = isRef ? poolEntry(cf, ref->index2) : nullptr;
    if (nt != nullptr && nt->tag != 12)
        nt = nullptr;
    outChar(' ');
    if (isRef)
        showClassName_jasmin(cf, ref->index1);
    outChar('/');
    if (nt != nullptr)
        showConstantUtf8(cf, nt->index1, 0);
    if (field)
        outChar(' ');
    if (nt != nullptr)
        showConstantUtf8(cf, nt->index2, 0);
}

void showSwitch_jasmin(const Instruction& insn) {
    const Switch sw = decodeSwitch(insn);
    const u4 s = insn.offset;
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
        showLabel(s + static_cast<u4>(switchJump(sw, k)));
    }
    outText("\n        default : ");
    showLabel(s + static_cast<u4>(sw.dflt));
}

void showOperands_jasmin(const ClassFile& cf, const Instruction& insn) {
    const u1* p = insn.operands;
    if (insn.widened) {
        if (widenable(insn.op)) {
            outChar(' ');
            outU(static_cast<unsigned>(u1tou2(p)));
            if (insn.op == OP_IINC) {
                outChar(' ');
                outD(u1tos2(p + 2));
            }
        }
        return;
    }
    switch (operandsOf(insn.op)) {
    case Operands::None: return;
    case Operands::SignedByte:
        outChar(' ');
        outD(static_cast<std::int8_t>(p[0]));
        return;
    case Operands::SignedShort:
        outChar(' ');
        outD(u1tos2(p));
        return;
    case Operands::PoolByte:
        outChar(' ');
        showConstant(cf, p[0]);
        return;
    case Operands::PoolShort:
        outChar(' ');
        showConstant(cf, static_cast<u2>(u1tou2(p)));
        return;
    case Operands::Local:
    case Operands::Ret:
        outChar(' ');
        outU(p[0]);
        return;
    case Operands::Increment:
        outChar(' ');
        outU(p[0]);
        outChar(' ');
        outD(static_cast<std::int8_t>(p[1]));
        return;
    case Operands::Branch:
    case Operands::BranchWide:
        outChar(' ');
        showLabel(branchTarget(insn));
        return;
    case Operands::TableSwitch:
    case Operands::LookupSwitch: showSwitch_jasmin(insn); return;
    case Operands::FieldRef: showMemberRef(cf, static_cast<u2>(u1tou2(p)), true); return;
    case Operands::MethodRef: showMemberRef(cf, static_cast<u2>(u1tou2(p)), false); return;
    case Operands::InterfaceRef:
        showMemberRef(cf, static_cast<u2>(u1tou2(p)), false);
        outChar(' ');
        outU(p[2]);
        return;
    case Operands::ClassRef:
        outChar(' ');
        showClassName_jasmin(cf, static_cast<u2>(u1tou2(p)));
        return;
    case Operands::ArrayType: outText(arrayTypeWord(p[0])); return;
    case Operands::MultiArray:
        outChar(' ');
        showClassName_jasmin(cf, static_cast<u2>(u1tou2(p)));
        outChar(' ');
        outU(p[2]);
        return;
    }
}

} // namespace

void showClassName_jasmin(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e != nullptr && e->tag == 7)
        showConstantUtf8(cf, e->index1, 0);
}

StatusCode showAttributeCode_jasmin(const ClassFile& cf, const CodeAttribute& code) {
    outText("    .limit stack ");
    outU(code.max_stack);
    outText("\n    .limit locals ");
    outU(code.max_locals);
    outChar('\n');
    return showCode_jasmin(cf, code);
}

StatusCode showCode_jasmin(const ClassFile& cf, const CodeAttribute& code) {
    std::unique_ptr<u4[]> table;
    try {
        num_labels = scanForLabels(cf, code);
        if (num_labels != 0) {
            table.reset(new u4[static_cast<std::size_t>(num_labels)]);
            num_labels = insertLabels(cf, code, table.get());
        }
        labels = table.get();
        indexDirectives(cf, code);
    } catch (const std::bad_alloc&) {
        labels = nullptr;
        num_labels = 0;
        return STATUS_NO_MEMORY;
    }

    walkCode(code.code.data(), code.code_length, [&](const Instruction& insn) {
        if (insn.offset != 0)
            outChar('\n');
        if (options & OPT_LNT)
            printLineNumberTableEntry(cf, code, insn.offset);
        if (options & OPT_LVT)
            printLocalVariableTableEntry(cf, code, insn.offset);
        printExceptionTableEntry(cf, code, insn.offset);
        if (getLabel(labels, num_labels, insn.offset) != 0) {
            showLabel(insn.offset);
            outText(":\n");
        }
        outText("    ");
        if (!insn.fits) {
            outText(mnemonic(insn.opcode));
            return;
        }
        outText(mnemonic(insn.op));
        showOperands_jasmin(cf, insn);
    });
    if (getLabel(labels, num_labels, code.code_length) != 0) {
        outChar('\n');
        showLabel(code.code_length);
        outChar(':');
    }
    labels = nullptr;
    num_labels = 0;
    return STATUS_OK;
}

void printLineNumberTableEntry(const ClassFile&, const CodeAttribute&, u4 offset) {
    if (directives.lines == nullptr)
        return;
    atOffset(directives.lineOrder, directives.lines->line_number_table, offset, [](const LineNumberTableEntry& e) {
        outText(".line ");
        outU(e.line_number);
        outChar('\n');
    });
}

void printLocalVariableTableEntry(const ClassFile& cf, const CodeAttribute&, u4 offset) {
    if (directives.vars == nullptr)
        return;
    atOffset(directives.varOrder, directives.vars->local_variable_table, offset,
             [&](const LocalVariableTableEntry& e) {
                 outText(".var ");
                 outU(e.index);
                 outText(" is ");
                 showConstantUtf8(cf, e.name_index, 0);
                 outChar(' ');
                 showConstantUtf8(cf, e.descriptor_index, 0);
                 outText(" from ");
                 showLabel(e.start_pc);
                 outText(" to ");
                 showLabel(static_cast<u4>(e.start_pc) + e.length);
                 outChar('\n');
             });
}

void printExceptionTableEntry(const ClassFile& cf, const CodeAttribute& code, u4 offset) {
    atOffset(directives.catchOrder, code.exception_table, offset, [&](const ExceptionTableEntry& e) {
        outText(".catch ");
        if (e.catch_type != 0)
            showClassName_jasmin(cf, e.catch_type);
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
