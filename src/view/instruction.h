// The operands of one decoded instruction as values: the one place that knows which operand
// form carries what. Every code printer (default listing, assembler listing, JSON lines) is a
// visitor of these, and none of them switches over the operand form.
#pragma once
#include <cstdint>

#include "isa/opcodes.h"
#include "view/constant.h"

namespace tessor {

// An operand that names a constant: the index as the code holds it (ldc's byte widened), and
// the constant it stands for.
struct PoolOperand {
    u2 index = 0;
    ConstantView constant;
};

// The operand of index, resolved.
inline PoolOperand poolOperand(const ClassFile& cf, u2 index) { return {index, resolveConstant(cf, index)}; }

// tableswitch and lookupswitch: the header as read, with rows and targets reached by number,
// since a switch may claim far more rows than are worth copying.
struct SwitchOperands {
    const Instruction& insn; // the switch, whose offset the displacements count from
    const Switch& sw;        // its header: table or lookup, low and high or npairs, count
    u4 paddingLength = 0;    // the alignment bytes between the opcode and the default
    // Alignment byte i, in file order.
    u1 paddingByte(u4 i) const { return static_cast<u1>(sw.padding >> 8 * (paddingLength - 1 - i)); }
    std::int32_t key(std::int64_t k) const { return switchKey(sw, k); }
    u4 target(std::int64_t k) const { return switchTarget(insn, k); }
    u4 defaultTarget() const { return tessor::defaultTarget(insn); }
};

// Hands the operands of insn to visit, by what they are:
//   visit.immediate(value)                     bipush, sipush: the signed number
//   visit.constant(op)                         ldc, ldc_w, ldc2_w
//   visit.field(op)                            getstatic ... putfield
//   visit.method(op)                           invokevirtual, invokespecial, invokestatic
//   visit.interfaceMethod(op, count, reserved) invokeinterface: the argument count, and the
//                                              fourth byte, which should be zero
//   visit.dynamic(op, reserved)                invokedynamic: the two bytes after the index,
//                                              which should be zero
//   visit.classRef(op)                         new, anewarray, checkcast, instanceof
//   visit.newArray(code)                       newarray: the element type's code
//   visit.multiArray(op, dimensions)           multianewarray
//   visit.local(slot)                          the loads and stores with a slot operand
//   visit.increment(slot, by)                  iinc
//   visit.ret(slot)                            ret
//   visit.branch(target)                       the branches, goto_w, jsr, jsr_w: the absolute target
//   visit.switchTable(s)                       tableswitch, lookupswitch
// Slots and increments are already widened after wide. An instruction without operands (or
// one that does not fit, or wide before an opcode it cannot modify) calls nothing. The
// constant of an instruction is resolved once, into one PoolOperand: the switch stays small
// enough for the compiler to inline it into each printer's loop over the code.
template <typename Visit>
void visitOperands(const ClassFile& cf, const Instruction& insn, Visit& visit) {
    switch (insn.operands) {
    case Operands::None:
    case Operands::Wide: return;
    case Operands::SignedByte:
    case Operands::SignedShort: visit.immediate(insn.value); return;
    case Operands::ArrayType: visit.newArray(insn.count); return;
    case Operands::Local: visit.local(insn.local); return;
    case Operands::Increment: visit.increment(insn.local, insn.value); return;
    case Operands::Ret: visit.ret(insn.local); return;
    case Operands::Branch:
    case Operands::BranchWide: visit.branch(insn.target); return;
    case Operands::TableSwitch:
    case Operands::LookupSwitch:
        visit.switchTable(SwitchOperands{insn, insn.sw, static_cast<u4>(getPadding(insn.offset))});
        return;
    case Operands::PoolByte:
    case Operands::PoolShort:
    case Operands::FieldRef:
    case Operands::MethodRef:
    case Operands::InterfaceRef:
    case Operands::InvokeDynamic:
    case Operands::ClassRef:
    case Operands::MultiArray: break;
    }
    const PoolOperand op = poolOperand(cf, insn.index);
    switch (insn.operands) {
    case Operands::PoolByte:
    case Operands::PoolShort: visit.constant(op); return;
    case Operands::FieldRef: visit.field(op); return;
    case Operands::MethodRef: visit.method(op); return;
    case Operands::InterfaceRef: visit.interfaceMethod(op, insn.count, static_cast<u1>(insn.reserved)); return;
    case Operands::InvokeDynamic: visit.dynamic(op, insn.reserved); return;
    case Operands::ClassRef: visit.classRef(op); return;
    case Operands::MultiArray: visit.multiArray(op, insn.count); return;
    default: return; // the forms above
    }
}

} // namespace tessor
