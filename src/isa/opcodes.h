// The instruction set: one row per opcode (mnemonic, length, operand form), and the
// decoder that turns the bytes at one code offset into an Instruction record. Listings and
// the label table only format what the decoder filled in; none of them reads code bytes.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/types.h"

namespace tessor {

// What follows an opcode.
enum class Operands : u1 {
    None,
    SignedByte,     // bipush
    SignedShort,    // sipush
    PoolByte,       // ldc
    PoolShort,      // ldc_w, ldc2_w
    Local,          // iload ... aload, istore ... astore: one unsigned byte
    Increment,      // iinc: local byte, signed byte
    Branch,         // ifeq ... jsr, ifnull, ifnonnull: signed 16-bit displacement
    BranchWide,     // goto_w, jsr_w: signed 32-bit displacement
    Ret,            // ret: local byte
    TableSwitch,
    LookupSwitch,
    FieldRef,       // getstatic ... putfield
    MethodRef,      // invokevirtual, invokenonvirtual, invokestatic
    InterfaceRef,   // invokeinterface: index, argument count, reserved byte
    InvokeDynamic,  // invokedynamic (later class files): index, two reserved bytes
    ClassRef,       // new, anewarray, checkcast, instanceof
    ArrayType,      // newarray
    MultiArray,     // multianewarray: index, dimensions
    Wide,           // the wide prefix: the next opcode's operands are widened
};

struct OpcodeRow {
    std::string_view name;
    std::int16_t length;  // with the opcode; 99 for the two switches, -1 where undefined
    Operands operands;
    // The JVM's standard mnemonic, as javap writes it (invokespecial, i2b, i2c, i2s, impdep1),
    // which the assembler reads as well; the early name where the two agree.
    std::string_view standardName;
};

// The early instruction set's names and lengths, in the form the rest of the world knows
// them; the rows take theirs from these.
extern const char* const opcode_name[256];
extern const std::int16_t opcode_length[256];

// An instruction set: a row for each opcode.
struct InstructionSet {
    const OpcodeRow* rows;
    const OpcodeRow& operator[](u1 op) const { return rows[op]; }
};
// The early instruction set, or, for modern, the same with the later meanings of opcodes
// (186 is invokedynamic) that later class files use, and the standard mnemonics as the rows'
// names.
InstructionSet instructionSet(bool modern);

inline std::string_view mnemonic(InstructionSet set, u1 op) { return set[op].name; }
// The name the JVM's instruction set gives op today (i2b, invokespecial, invokedynamic,
// impdep1, ...), whatever the listings call it; empty for an opcode it leaves undefined.
std::string_view standardMnemonic(u1 op);
inline Operands operandsOf(InstructionSet set, u1 op) { return set[op].operands; }
// The operands of the instruction that wide modifies: a 16-bit local (and a 16-bit signed
// increment for iinc), or nothing.
inline bool widenable(InstructionSet set, u1 op) {
    const Operands kind = operandsOf(set, op);
    return kind == Operands::Local || kind == Operands::Ret || kind == Operands::Increment;
}

enum Opcode : u1 {
    OP_IINC = 132,
    OP_TABLESWITCH = 170,
    OP_LOOKUPSWITCH = 171,
    OP_INVOKEDYNAMIC = 186,
    OP_WIDE = 196,
};

// The type word of newarray, with its leading blank: " int", or " *unknown type*".
std::string_view arrayTypeWord(u1 code);

// Alignment bytes after a switch opcode at offset: 3 - (offset mod 4).
std::int16_t getPadding(u4 offset);

// Length of the whole instruction at code (offset only aligns switches). available is the
// number of code bytes from code on; the result exceeds it when the instruction does not
// fit, and nothing beyond those bytes is read. Switch row counts below zero count as zero.
std::int64_t nextOpcode(InstructionSet set, const u1* code, u4 offset, u4 available);

inline int u1tou2(const u1* p) { return p[0] << 8 | p[1]; }
inline int u1tos2(const u1* p) { return static_cast<std::int16_t>(p[0] << 8 | p[1]); }
inline std::int32_t u1tos4(const u1* p) {
    return static_cast<std::int32_t>(static_cast<u4>(p[0]) << 24 | static_cast<u4>(p[1]) << 16 |
                                     static_cast<u4>(p[2]) << 8 | p[3]);
}

// The rows of a tableswitch (high - low + 1) and the pairs of a lookupswitch, never below 0.
inline std::int64_t tableswitchRows(std::int32_t low, std::int32_t high) {
    std::int64_t n = static_cast<std::int64_t>(high) - low + 1;
    return n < 0 ? 0 : n;
}
inline std::int64_t lookupswitchPairs(std::int32_t npairs) { return npairs < 0 ? 0 : npairs; }

// The header of a tableswitch or lookupswitch; its rows are read through switchKey and
// switchJump, since a switch may claim far more rows than are worth copying.
struct Switch {
    bool table = false;      // tableswitch; otherwise lookupswitch
    u4 padding = 0;          // the alignment bytes as one big-endian number: 0 when all are zero
    std::int32_t dflt = 0;   // default displacement
    std::int32_t low = 0, high = 0; // tableswitch bounds, as read
    std::int32_t npairs = 0; // lookupswitch pair count, as read
    std::int64_t count = 0;  // rows or pairs, never below 0
    const u1* entries = nullptr; // jump offsets, or match and offset pairs, inside the code
};
// The key of row or pair k, and its displacement.
inline std::int32_t switchKey(const Switch& s, std::int64_t k) {
    return s.table ? static_cast<std::int32_t>(s.low + k) : u1tos4(s.entries + 8 * k);
}
inline std::int32_t switchJump(const Switch& s, std::int64_t k) {
    return s.table ? u1tos4(s.entries + 4 * k) : u1tos4(s.entries + 8 * k + 4);
}

// One decoded instruction. Only the fields of its operand form are filled in.
struct Instruction {
    u4 offset = 0;          // of the opcode (of the wide prefix for a widened instruction)
    u1 opcode = 0;          // the byte at offset
    u1 op = 0;              // the opcode that determines the operands: the modified one after wide
    bool widened = false;
    bool fits = false;      // false: the instruction runs past code_length, and the walk ends with it
    u4 length = 0;          // whole length when it fits
    Operands operands = Operands::None; // the form decoded below; None for what does not fit
    u2 index = 0;           // pool index (ldc's byte index widened)
    u2 local = 0;           // local variable slot, 16 bits after wide
    std::int32_t value = 0; // bipush and sipush immediate, iinc increment
    u1 count = 0;           // invokeinterface argument count, multianewarray dimensions, newarray type
    u2 reserved = 0;        // invokeinterface's last byte, invokedynamic's last two bytes
    u4 target = 0;          // branch target, in 32-bit arithmetic
    Switch sw;              // tableswitch and lookupswitch
};

// The target of row k of a switch instruction, and of its default.
inline u4 switchTarget(const Instruction& insn, std::int64_t k) {
    return insn.offset + static_cast<u4>(switchJump(insn.sw, k));
}
inline u4 defaultTarget(const Instruction& insn) { return insn.offset + static_cast<u4>(insn.sw.dflt); }

// Decodes the instruction of the set at offset, which must be below codeLength.
Instruction decodeInstruction(InstructionSet set, const u1* code, u4 codeLength, u4 offset);

// Calls visit(instruction) for every instruction from offset 0; the walk ends after the
// first instruction that does not fit.
template <typename Visit>
void walkCode(InstructionSet set, const u1* code, u4 codeLength, Visit&& visit) {
    u4 offset = 0;
    while (offset < codeLength) {
        const Instruction insn = decodeInstruction(set, code, codeLength, offset);
        visit(insn);
        if (!insn.fits)
            return;
        offset += insn.length;
    }
}

} // namespace tessor
