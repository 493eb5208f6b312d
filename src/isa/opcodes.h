// The instruction set: one table of 256 opcodes with mnemonics and lengths, the operand
// readers, and the one code walk that every listing and the label table step with.
#pragma once
#include <cstdint>
#include <string_view>

#include "reader/getbytes.h"

namespace tessor {

extern const char* const opcode_name[256];
// The mnemonic of op with its length, for writing without measuring it each time.
std::string_view mnemonic(u1 op);
// Length in bytes with the opcode; 99 for the two switches, -1 for undefined opcodes.
extern const std::int16_t opcode_length[256];

enum Opcode : u1 {
    OP_BIPUSH = 16, OP_SIPUSH = 17, OP_LDC = 18, OP_LDC_W = 19, OP_LDC2_W = 20,
    OP_ILOAD = 21, OP_ALOAD = 25, OP_ISTORE = 54, OP_ASTORE = 58,
    OP_IINC = 132, OP_IFEQ = 153, OP_JSR = 168, OP_RET = 169,
    OP_TABLESWITCH = 170, OP_LOOKUPSWITCH = 171,
    OP_GETSTATIC = 178, OP_PUTFIELD = 181, OP_INVOKEVIRTUAL = 182, OP_INVOKESTATIC = 184,
    OP_INVOKEINTERFACE = 185, OP_NEW = 187, OP_NEWARRAY = 188, OP_ANEWARRAY = 189,
    OP_CHECKCAST = 192, OP_INSTANCEOF = 193, OP_WIDE = 196, OP_MULTIANEWARRAY = 197,
    OP_IFNULL = 198, OP_IFNONNULL = 199, OP_GOTO_W = 200, OP_JSR_W = 201,
};

// What follows an opcode, as both listings and the label table decode it.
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
    ClassRef,       // new, anewarray, checkcast, instanceof
    ArrayType,      // newarray
    MultiArray,     // multianewarray: index, dimensions
};
Operands operandsOf(u1 op);
// The operands of the instruction that wide modifies: a 16-bit local (and a 16-bit signed
// increment for iinc), or nothing.
bool widenable(u1 op);

// The type word of newarray, with its leading blank: " int", or " *unknown type*".
std::string_view arrayTypeWord(u1 code);

// Alignment bytes after a switch opcode at offset: 3 - (offset mod 4).
std::int16_t getPadding(u4 offset);

// Length of the whole instruction at code (offset only aligns switches). available is the
// number of code bytes from code on; the result exceeds it when the instruction does not
// fit, and nothing beyond those bytes is read. Switch row counts below zero count as zero.
std::int64_t nextOpcode(const u1* code, u4 offset, u4 available);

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

// One decoded instruction of a walk.
struct Instruction {
    u4 offset;        // of the opcode (of the wide prefix for a widened instruction)
    u1 opcode;        // the byte at offset
    u1 op;            // the opcode that determines the operands: the modified one after wide
    bool widened;
    bool fits;        // false: the instruction runs past code_length, and the walk ends with it
    u4 length;        // whole length when it fits
    const u1* operands; // first byte after the opcode (after the modified opcode when widened)
    const u1* switchFields; // first byte after a switch's alignment
};

// The target of a branch (16- or 32-bit displacement), in 32-bit arithmetic.
inline u4 branchTarget(const Instruction& insn) {
    const std::int32_t displacement = operandsOf(insn.op) == Operands::BranchWide ? u1tos4(insn.operands)
                                                                                   : u1tos2(insn.operands);
    return insn.offset + static_cast<u4>(displacement);
}

// The fields of a tableswitch or lookupswitch that fits in the code.
struct Switch {
    bool table;           // tableswitch; otherwise lookupswitch
    std::int32_t dflt;    // default displacement
    std::int32_t low, high; // tableswitch bounds, as read
    std::int32_t npairs;  // lookupswitch pair count, as read
    std::int64_t count;   // rows or pairs, never below 0
    const u1* entries;    // jump offsets, or match and offset pairs
};
Switch decodeSwitch(const Instruction& insn);
// The key of row or pair k, and its displacement.
inline std::int32_t switchKey(const Switch& s, std::int64_t k) {
    return s.table ? static_cast<std::int32_t>(s.low + k) : u1tos4(s.entries + 8 * k);
}
inline std::int32_t switchJump(const Switch& s, std::int64_t k) {
    return s.table ? u1tos4(s.entries + 4 * k) : u1tos4(s.entries + 8 * k + 4);
}

// Decodes the instruction at offset, which must be below codeLength.
Instruction decodeInstruction(const u1* code, u4 codeLength, u4 offset);

// Calls visit(instruction) for every instruction from offset 0; the walk ends after the
// first instruction that does not fit.
template <typename Visit>
void walkCode(const u1* code, u4 codeLength, Visit&& visit) {
    u4 offset = 0;
    while (offset < codeLength) {
        Instruction insn = decodeInstruction(code, codeLength, offset);
        visit(insn);
        if (!insn.fits)
            return;
        offset += insn.length;
    }
}

} // namespace tessor
