// The opcode table and the code walk's decoding of one instruction.
#include "isa/opcodes.h"

namespace tessor {

const char* const opcode_name[256] = {
    "nop", "aconst_null", "iconst_m1", "iconst_0", "iconst_1", "iconst_2", "iconst_3", "iconst_4",  // 0
    "iconst_5", "lconst_0", "lconst_1", "fconst_0", "fconst_1", "fconst_2", "dconst_0", "dconst_1",  // 8
    "bipush", "sipush", "ldc", "ldc_w", "ldc2_w", "iload", "lload", "fload",  // 16
    "dload", "aload", "iload_0", "iload_1", "iload_2", "iload_3", "lload_0", "lload_1",  // 24
    "lload_2", "lload_3", "fload_0", "fload_1", "fload_2", "fload_3", "dload_0", "dload_1",  // 32
    "dload_2", "dload_3", "aload_0", "aload_1", "aload_2", "aload_3", "iaload", "laload",  // 40
    "faload", "daload", "aaload", "baload", "caload", "saload", "istore", "lstore",  // 48
    "fstore", "dstore", "astore", "istore_0", "istore_1", "istore_2", "istore_3", "lstore_0",  // 56
    "lstore_1", "lstore_2", "lstore_3", "fstore_0", "fstore_1", "fstore_2", "fstore_3", "dstore_0",  // 64
    "dstore_1", "dstore_2", "dstore_3", "astore_0", "astore_1", "astore_2", "astore_3", "iastore",  // 72
    "lastore", "fastore", "dastore", "aastore", "bastore", "castore", "sastore", "pop",  // 80
    "pop2", "dup", "dup_x1", "dup_x2", "dup2", "dup2_x1", "dup2_x2", "swap",  // 88
    "iadd", "ladd", "fadd", "dadd", "isub", "lsub", "fsub", "dsub",  // 96
    "imul", "lmul", "fmul", "dmul", "idiv", "ldiv", "fdiv", "ddiv",  // 104
    "irem", "lrem", "frem", "drem", "ineg", "lneg", "fneg", "dneg",  // 112
    "ishl", "lshl", "ishr", "lshr", "iushr", "lushr", "iand", "land",  // 120
    "ior", "lor", "ixor", "lxor", "iinc", "i2l", "i2f", "i2d",  // 128
    "l2i", "l2f", "l2d", "f2i", "f2l", "f2d", "d2i", "d2l",  // 136
    "d2f", "int2byte", "int2char", "int2short", "lcmp", "fcmpl", "fcmpg", "dcmpl",  // 144
    "dcmpg", "ifeq", "ifne", "iflt", "ifge", "ifgt", "ifle", "if_icmpeq",  // 152
    "if_icmpne", "if_icmplt", "if_icmpge", "if_icmpgt", "if_icmple", "if_acmpeq", "if_acmpne", "goto",  // 160
    "jsr", "ret", "tableswitch", "lookupswitch", "ireturn", "lreturn", "freturn", "dreturn",  // 168
    "areturn", "return", "getstatic", "putstatic", "getfield", "putfield", "invokevirtual", "invokenonvirtual",  // 176
    "invokestatic", "invokeinterface", "xxxunusedxxx", "new", "newarray", "anewarray", "arraylength", "athrow",  // 184
    "checkcast", "instanceof", "monitorenter", "monitorexit", "wide", "multianewarray", "ifnull", "ifnonnull",  // 192
    "goto_w", "jsr_w", "breakpoint", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 200
    "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 208
    "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 216
    "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 224
    "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 232
    "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 240
    "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE", "NO_OPCODE",  // 248
};

const std::int16_t opcode_length[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0
    2, 3, 2, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1,  // 16
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 32
    1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,  // 48
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 64
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 96
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 112
    1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 128
    1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3,  // 144
    3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 99, 99, 1, 1, 1, 1,  // 160
    1, 1, 3, 3, 3, 3, 3, 3, 3, 5, 1, 3, 2, 3, 1, 1,  // 176
    3, 3, 1, 1, 1, 4, 3, 3, 5, 5, 1, -1, -1, -1, -1, -1,  // 192
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 208
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 224
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 240
};

namespace {
struct MnemonicTable {
    std::string_view names[256];
    MnemonicTable() {
        for (int op = 0; op < 256; ++op)
            names[op] = opcode_name[op];
    }
};
const MnemonicTable mnemonics;
} // namespace

std::string_view mnemonic(u1 op) { return mnemonics.names[op]; }

Operands operandsOf(u1 op) {
    if ((op >= OP_ILOAD && op <= OP_ALOAD) || (op >= OP_ISTORE && op <= OP_ASTORE))
        return Operands::Local;
    if ((op >= OP_IFEQ && op <= OP_JSR) || op == OP_IFNULL || op == OP_IFNONNULL)
        return Operands::Branch;
    if (op >= OP_GETSTATIC && op <= OP_PUTFIELD)
        return Operands::FieldRef;
    if (op >= OP_INVOKEVIRTUAL && op <= OP_INVOKESTATIC)
        return Operands::MethodRef;
    switch (op) {
    case OP_BIPUSH: return Operands::SignedByte;
    case OP_SIPUSH: return Operands::SignedShort;
    case OP_LDC: return Operands::PoolByte;
    case OP_LDC_W:
    case OP_LDC2_W: return Operands::PoolShort;
    case OP_IINC: return Operands::Increment;
    case OP_RET: return Operands::Ret;
    case OP_TABLESWITCH: return Operands::TableSwitch;
    case OP_LOOKUPSWITCH: return Operands::LookupSwitch;
    case OP_INVOKEINTERFACE: return Operands::InterfaceRef;
    case OP_NEW:
    case OP_ANEWARRAY:
    case OP_CHECKCAST:
    case OP_INSTANCEOF: return Operands::ClassRef;
    case OP_NEWARRAY: return Operands::ArrayType;
    case OP_MULTIANEWARRAY: return Operands::MultiArray;
    case OP_GOTO_W:
    case OP_JSR_W: return Operands::BranchWide;
    default: return Operands::None;
    }
}

bool widenable(u1 op) {
    Operands kind = operandsOf(op);
    return kind == Operands::Local || kind == Operands::Ret || kind == Operands::Increment;
}

std::string_view arrayTypeWord(u1 code) {
    static constexpr std::string_view words[] = {" boolean", " char", " float", " double",
                                                 " byte",    " short", " int",  " long"};
    return code >= 4 && code <= 11 ? words[code - 4] : " *unknown type*";
}

std::int16_t getPadding(u4 offset) { return static_cast<std::int16_t>(3 - offset % 4); }

std::int64_t nextOpcode(const u1* code, u4 offset, u4 available) {
    const std::int64_t tooLong = static_cast<std::int64_t>(available) + 1;
    const u1 op = code[0];
    if (opcode_length[op] < 1)
        return 1;
    if (op == OP_WIDE) {
        if (available < 2)
            return tooLong;
        const u1 m = code[1];
        if (m == OP_IINC)
            return 6;
        return widenable(m) ? 4 : 2;
    }
    if (op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH) {
        const std::int64_t fields = 1 + getPadding(offset);
        const std::int64_t head = op == OP_TABLESWITCH ? 12 : 8;
        if (fields + head > available)
            return tooLong;
        const u1* f = code + fields;
        if (op == OP_TABLESWITCH)
            return fields + head + 4 * tableswitchRows(u1tos4(f + 4), u1tos4(f + 8));
        return fields + head + 8 * lookupswitchPairs(u1tos4(f + 4));
    }
    return opcode_length[op];
}

Switch decodeSwitch(const Instruction& insn) {
    const u1* f = insn.switchFields;
    Switch s{};
    s.table = insn.op == OP_TABLESWITCH;
    s.dflt = u1tos4(f);
    if (s.table) {
        s.low = u1tos4(f + 4);
        s.high = u1tos4(f + 8);
        s.count = tableswitchRows(s.low, s.high);
        s.entries = f + 12;
    } else {
        s.npairs = u1tos4(f + 4);
        s.count = lookupswitchPairs(s.npairs);
        s.entries = f + 8;
    }
    return s;
}

Instruction decodeInstruction(const u1* code, u4 codeLength, u4 offset) {
    const u1* at = code + offset;
    const u4 available = codeLength - offset;
    Instruction insn{};
    insn.offset = offset;
    insn.opcode = insn.op = at[0];
    const std::int64_t length = nextOpcode(at, offset, available);
    insn.fits = length <= available;
    insn.length = insn.fits ? static_cast<u4>(length) : 0;
    insn.operands = at + 1;
    if (insn.fits && insn.opcode == OP_WIDE) {
        insn.widened = true;
        insn.op = at[1];
        insn.operands = at + 2;
    }
    if (insn.fits && (insn.opcode == OP_TABLESWITCH || insn.opcode == OP_LOOKUPSWITCH))
        insn.switchFields = at + 1 + getPadding(offset);
    return insn;
}

} // namespace tessor
