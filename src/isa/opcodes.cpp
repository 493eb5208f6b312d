// The opcode rows and the decoder of one instruction.
#include "isa/opcodes.h"

#include <array>


namespace tessor {

// One row per opcode, in opcode order: number, mnemonic, length, operand form.
#define TESSOR_OPCODE_ROWS(ROW) \
    ROW(  0, "nop",                 1, None) \
    ROW(  1, "aconst_null",         1, None) \
    ROW(  2, "iconst_m1",           1, None) \
    ROW(  3, "iconst_0",            1, None) \
    ROW(  4, "iconst_1",            1, None) \
    ROW(  5, "iconst_2",            1, None) \
    ROW(  6, "iconst_3",            1, None) \
    ROW(  7, "iconst_4",            1, None) \
    ROW(  8, "iconst_5",            1, None) \
    ROW(  9, "lconst_0",            1, None) \
    ROW( 10, "lconst_1",            1, None) \
    ROW( 11, "fconst_0",            1, None) \
    ROW( 12, "fconst_1",            1, None) \
    ROW( 13, "fconst_2",            1, None) \
    ROW( 14, "dconst_0",            1, None) \
    ROW( 15, "dconst_1",            1, None) \
    ROW( 16, "bipush",              2, SignedByte) \
    ROW( 17, "sipush",              3, SignedShort) \
    ROW( 18, "ldc",                 2, PoolByte) \
    ROW( 19, "ldc_w",               3, PoolShort) \
    ROW( 20, "ldc2_w",              3, PoolShort) \
    ROW( 21, "iload",               2, Local) \
    ROW( 22, "lload",               2, Local) \
    ROW( 23, "fload",               2, Local) \
    ROW( 24, "dload",               2, Local) \
    ROW( 25, "aload",               2, Local) \
    ROW( 26, "iload_0",             1, None) \
    ROW( 27, "iload_1",             1, None) \
    ROW( 28, "iload_2",             1, None) \
    ROW( 29, "iload_3",             1, None) \
    ROW( 30, "lload_0",             1, None) \
    ROW( 31, "lload_1",             1, None) \
    ROW( 32, "lload_2",             1, None) \
    ROW( 33, "lload_3",             1, None) \
    ROW( 34, "fload_0",             1, None) \
    ROW( 35, "fload_1",             1, None) \
    ROW( 36, "fload_2",             1, None) \
    ROW( 37, "fload_3",             1, None) \
    ROW( 38, "dload_0",             1, None) \
    ROW( 39, "dload_1",             1, None) \
    ROW( 40, "dload_2",             1, None) \
    ROW( 41, "dload_3",             1, None) \
    ROW( 42, "aload_0",             1, None) \
    ROW( 43, "aload_1",             1, None) \
    ROW( 44, "aload_2",             1, None) \
    ROW( 45, "aload_3",             1, None) \
    ROW( 46, "iaload",              1, None) \
    ROW( 47, "laload",              1, None) \
    ROW( 48, "faload",              1, None) \
    ROW( 49, "daload",              1, None) \
    ROW( 50, "aaload",              1, None) \
    ROW( 51, "baload",              1, None) \
    ROW( 52, "caload",              1, None) \
    ROW( 53, "saload",              1, None) \
    ROW( 54, "istore",              2, Local) \
    ROW( 55, "lstore",              2, Local) \
    ROW( 56, "fstore",              2, Local) \
    ROW( 57, "dstore",              2, Local) \
    ROW( 58, "astore",              2, Local) \
    ROW( 59, "istore_0",            1, None) \
    ROW( 60, "istore_1",            1, None) \
    ROW( 61, "istore_2",            1, None) \
    ROW( 62, "istore_3",            1, None) \
    ROW( 63, "lstore_0",            1, None) \
    ROW( 64, "lstore_1",            1, None) \
    ROW( 65, "lstore_2",            1, None) \
    ROW( 66, "lstore_3",            1, None) \
    ROW( 67, "fstore_0",            1, None) \
    ROW( 68, "fstore_1",            1, None) \
    ROW( 69, "fstore_2",            1, None) \
    ROW( 70, "fstore_3",            1, None) \
    ROW( 71, "dstore_0",            1, None) \
    ROW( 72, "dstore_1",            1, None) \
    ROW( 73, "dstore_2",            1, None) \
    ROW( 74, "dstore_3",            1, None) \
    ROW( 75, "astore_0",            1, None) \
    ROW( 76, "astore_1",            1, None) \
    ROW( 77, "astore_2",            1, None) \
    ROW( 78, "astore_3",            1, None) \
    ROW( 79, "iastore",             1, None) \
    ROW( 80, "lastore",             1, None) \
    ROW( 81, "fastore",             1, None) \
    ROW( 82, "dastore",             1, None) \
    ROW( 83, "aastore",             1, None) \
    ROW( 84, "bastore",             1, None) \
    ROW( 85, "castore",             1, None) \
    ROW( 86, "sastore",             1, None) \
    ROW( 87, "pop",                 1, None) \
    ROW( 88, "pop2",                1, None) \
    ROW( 89, "dup",                 1, None) \
    ROW( 90, "dup_x1",              1, None) \
    ROW( 91, "dup_x2",              1, None) \
    ROW( 92, "dup2",                1, None) \
    ROW( 93, "dup2_x1",             1, None) \
    ROW( 94, "dup2_x2",             1, None) \
    ROW( 95, "swap",                1, None) \
    ROW( 96, "iadd",                1, None) \
    ROW( 97, "ladd",                1, None) \
    ROW( 98, "fadd",                1, None) \
    ROW( 99, "dadd",                1, None) \
    ROW(100, "isub",                1, None) \
    ROW(101, "lsub",                1, None) \
    ROW(102, "fsub",                1, None) \
    ROW(103, "dsub",                1, None) \
    ROW(104, "imul",                1, None) \
    ROW(105, "lmul",                1, None) \
    ROW(106, "fmul",                1, None) \
    ROW(107, "dmul",                1, None) \
    ROW(108, "idiv",                1, None) \
    ROW(109, "ldiv",                1, None) \
    ROW(110, "fdiv",                1, None) \
    ROW(111, "ddiv",                1, None) \
    ROW(112, "irem",                1, None) \
    ROW(113, "lrem",                1, None) \
    ROW(114, "frem",                1, None) \
    ROW(115, "drem",                1, None) \
    ROW(116, "ineg",                1, None) \
    ROW(117, "lneg",                1, None) \
    ROW(118, "fneg",                1, None) \
    ROW(119, "dneg",                1, None) \
    ROW(120, "ishl",                1, None) \
    ROW(121, "lshl",                1, None) \
    ROW(122, "ishr",                1, None) \
    ROW(123, "lshr",                1, None) \
    ROW(124, "iushr",               1, None) \
    ROW(125, "lushr",               1, None) \
    ROW(126, "iand",                1, None) \
    ROW(127, "land",                1, None) \
    ROW(128, "ior",                 1, None) \
    ROW(129, "lor",                 1, None) \
    ROW(130, "ixor",                1, None) \
    ROW(131, "lxor",                1, None) \
    ROW(132, "iinc",                3, Increment) \
    ROW(133, "i2l",                 1, None) \
    ROW(134, "i2f",                 1, None) \
    ROW(135, "i2d",                 1, None) \
    ROW(136, "l2i",                 1, None) \
    ROW(137, "l2f",                 1, None) \
    ROW(138, "l2d",                 1, None) \
    ROW(139, "f2i",                 1, None) \
    ROW(140, "f2l",                 1, None) \
    ROW(141, "f2d",                 1, None) \
    ROW(142, "d2i",                 1, None) \
    ROW(143, "d2l",                 1, None) \
    ROW(144, "d2f",                 1, None) \
    ROW(145, "int2byte",            1, None) \
    ROW(146, "int2char",            1, None) \
    ROW(147, "int2short",           1, None) \
    ROW(148, "lcmp",                1, None) \
    ROW(149, "fcmpl",               1, None) \
    ROW(150, "fcmpg",               1, None) \
    ROW(151, "dcmpl",               1, None) \
    ROW(152, "dcmpg",               1, None) \
    ROW(153, "ifeq",                3, Branch) \
    ROW(154, "ifne",                3, Branch) \
    ROW(155, "iflt",                3, Branch) \
    ROW(156, "ifge",                3, Branch) \
    ROW(157, "ifgt",                3, Branch) \
    ROW(158, "ifle",                3, Branch) \
    ROW(159, "if_icmpeq",           3, Branch) \
    ROW(160, "if_icmpne",           3, Branch) \
    ROW(161, "if_icmplt",           3, Branch) \
    ROW(162, "if_icmpge",           3, Branch) \
    ROW(163, "if_icmpgt",           3, Branch) \
    ROW(164, "if_icmple",           3, Branch) \
    ROW(165, "if_acmpeq",           3, Branch) \
    ROW(166, "if_acmpne",           3, Branch) \
    ROW(167, "goto",                3, Branch) \
    ROW(168, "jsr",                 3, Branch) \
    ROW(169, "ret",                 2, Ret) \
    ROW(170, "tableswitch",        99, TableSwitch) \
    ROW(171, "lookupswitch",       99, LookupSwitch) \
    ROW(172, "ireturn",             1, None) \
    ROW(173, "lreturn",             1, None) \
    ROW(174, "freturn",             1, None) \
    ROW(175, "dreturn",             1, None) \
    ROW(176, "areturn",             1, None) \
    ROW(177, "return",              1, None) \
    ROW(178, "getstatic",           3, FieldRef) \
    ROW(179, "putstatic",           3, FieldRef) \
    ROW(180, "getfield",            3, FieldRef) \
    ROW(181, "putfield",            3, FieldRef) \
    ROW(182, "invokevirtual",       3, MethodRef) \
    ROW(183, "invokenonvirtual",    3, MethodRef) \
    ROW(184, "invokestatic",        3, MethodRef) \
    ROW(185, "invokeinterface",     5, InterfaceRef) \
    ROW(186, "xxxunusedxxx",        1, None) \
    ROW(187, "new",                 3, ClassRef) \
    ROW(188, "newarray",            2, ArrayType) \
    ROW(189, "anewarray",           3, ClassRef) \
    ROW(190, "arraylength",         1, None) \
    ROW(191, "athrow",              1, None) \
    ROW(192, "checkcast",           3, ClassRef) \
    ROW(193, "instanceof",          3, ClassRef) \
    ROW(194, "monitorenter",        1, None) \
    ROW(195, "monitorexit",         1, None) \
    ROW(196, "wide",                1, Wide) \
    ROW(197, "multianewarray",      4, MultiArray) \
    ROW(198, "ifnull",              3, Branch) \
    ROW(199, "ifnonnull",           3, Branch) \
    ROW(200, "goto_w",              5, BranchWide) \
    ROW(201, "jsr_w",               5, BranchWide) \
    ROW(202, "breakpoint",          1, None) \
    ROW(203, "NO_OPCODE",          -1, None) \
    ROW(204, "NO_OPCODE",          -1, None) \
    ROW(205, "NO_OPCODE",          -1, None) \
    ROW(206, "NO_OPCODE",          -1, None) \
    ROW(207, "NO_OPCODE",          -1, None) \
    ROW(208, "NO_OPCODE",          -1, None) \
    ROW(209, "NO_OPCODE",          -1, None) \
    ROW(210, "NO_OPCODE",          -1, None) \
    ROW(211, "NO_OPCODE",          -1, None) \
    ROW(212, "NO_OPCODE",          -1, None) \
    ROW(213, "NO_OPCODE",          -1, None) \
    ROW(214, "NO_OPCODE",          -1, None) \
    ROW(215, "NO_OPCODE",          -1, None) \
    ROW(216, "NO_OPCODE",          -1, None) \
    ROW(217, "NO_OPCODE",          -1, None) \
    ROW(218, "NO_OPCODE",          -1, None) \
    ROW(219, "NO_OPCODE",          -1, None) \
    ROW(220, "NO_OPCODE",          -1, None) \
    ROW(221, "NO_OPCODE",          -1, None) \
    ROW(222, "NO_OPCODE",          -1, None) \
    ROW(223, "NO_OPCODE",          -1, None) \
    ROW(224, "NO_OPCODE",          -1, None) \
    ROW(225, "NO_OPCODE",          -1, None) \
    ROW(226, "NO_OPCODE",          -1, None) \
    ROW(227, "NO_OPCODE",          -1, None) \
    ROW(228, "NO_OPCODE",          -1, None) \
    ROW(229, "NO_OPCODE",          -1, None) \
    ROW(230, "NO_OPCODE",          -1, None) \
    ROW(231, "NO_OPCODE",          -1, None) \
    ROW(232, "NO_OPCODE",          -1, None) \
    ROW(233, "NO_OPCODE",          -1, None) \
    ROW(234, "NO_OPCODE",          -1, None) \
    ROW(235, "NO_OPCODE",          -1, None) \
    ROW(236, "NO_OPCODE",          -1, None) \
    ROW(237, "NO_OPCODE",          -1, None) \
    ROW(238, "NO_OPCODE",          -1, None) \
    ROW(239, "NO_OPCODE",          -1, None) \
    ROW(240, "NO_OPCODE",          -1, None) \
    ROW(241, "NO_OPCODE",          -1, None) \
    ROW(242, "NO_OPCODE",          -1, None) \
    ROW(243, "NO_OPCODE",          -1, None) \
    ROW(244, "NO_OPCODE",          -1, None) \
    ROW(245, "NO_OPCODE",          -1, None) \
    ROW(246, "NO_OPCODE",          -1, None) \
    ROW(247, "NO_OPCODE",          -1, None) \
    ROW(248, "NO_OPCODE",          -1, None) \
    ROW(249, "NO_OPCODE",          -1, None) \
    ROW(250, "NO_OPCODE",          -1, None) \
    ROW(251, "NO_OPCODE",          -1, None) \
    ROW(252, "NO_OPCODE",          -1, None) \
    ROW(253, "NO_OPCODE",          -1, None) \
    ROW(254, "NO_OPCODE",          -1, None) \
    ROW(255, "NO_OPCODE",          -1, None)

// This expansion ignores the row's number and fills the array by position. A row left out,
// repeated or moved in the list would therefore shift the name of every opcode after it.
constexpr const char* opcode_name[256] = {
#define ROW(op, name, length, operands) name,
    TESSOR_OPCODE_ROWS(ROW)
#undef ROW
};

// Also filled by position. Not every value is a real length: nextOpcode works out the size of both
// switches and of wide without looking here, and the -1 of the undefined opcodes is turned into 1
// there.
constexpr std::int16_t opcode_length[256] = {
#define ROW(op, name, length, operands) length,
    TESSOR_OPCODE_ROWS(ROW)
#undef ROW
};

namespace {

// The early rows: the names and lengths of the tables above, with the operand forms.
constexpr std::array<OpcodeRow, 256> earlyRows() {
    std::array<OpcodeRow, 256> rows{};
#define ROW(op, name, length, operands) \
    rows[op] = {opcode_name[op], opcode_length[op], Operands::operands, opcode_name[op]};
    TESSOR_OPCODE_ROWS(ROW)
#undef ROW
    // The instructions the early instruction set named otherwise, or left unnamed.
    rows[145].standardName = "i2b";
    rows[146].standardName = "i2c";
    rows[147].standardName = "i2s";
    rows[183].standardName = "invokespecial";
    rows[254].standardName = "impdep1"; // reserved for the JVM's own use
    rows[255].standardName = "impdep2";
    return rows;
}

// The instruction set of today's mode: the later meanings of opcodes, one row each, and
// every instruction by its standard mnemonic, in both listings.
constexpr std::array<OpcodeRow, 256> laterRows() {
    std::array<OpcodeRow, 256> rows = earlyRows();
    rows[OP_INVOKEDYNAMIC] = {"invokedynamic", 5, Operands::InvokeDynamic, "invokedynamic"};
    for (OpcodeRow& row : rows)
        row.name = row.standardName;
    return rows;
}

// Both tables are built at compile time and both stay in the program, since the choice between
// them depends on an option known only at run time.
constexpr std::array<OpcodeRow, 256> earlyTable = earlyRows();
constexpr std::array<OpcodeRow, 256> laterTable = laterRows();

} // namespace

InstructionSet instructionSet(bool modern) { return {modern ? laterTable.data() : earlyTable.data()}; }

std::string_view standardMnemonic(u1 op) {
    // The opcodes the instruction set leaves undefined have a word in the listings only.
    const std::string_view name = laterTable[op].standardName;
    return name == "NO_OPCODE" ? std::string_view{} : name;
}

// Turns the type code of newarray into a word for the listing. Each result starts with a space, so
// it can be appended straight after a mnemonic.
std::string_view arrayTypeWord(u1 code) {
    static constexpr std::string_view words[] = {" boolean", " char", " float", " double",
                                                 " byte",    " short", " int",  " long"};
    // Codes start at 4, hence the subtraction: 10 selects words[6], " int". Codes such as 3 or 12
    // fall outside the array and get the unknown text instead of an out-of-range read.
    return code >= 4 && code <= 11 ? words[code - 4] : " *unknown type*";
}

// Counts the filler bytes between a switch opcode at offset and its first operand, which must lie
// at a multiple of four from the start of the method's code. The result is 0 to 3: offset 5 gives
// 2, so the operands start at 5 + 1 + 2 = 8, while offset 3 gives 0 and they start at 4.
std::int16_t getPadding(u4 offset) { return static_cast<std::int16_t>(3 - offset % 4); }

std::int64_t nextOpcode(InstructionSet set, const u1* code, u4 offset, u4 available) {
    const std::int64_t tooLong = static_cast<std::int64_t>(available) + 1;
    const OpcodeRow& row = set[code[0]];
    switch (row.operands) {
    case Operands::Wide:
        if (available < 2)
            return tooLong;
        if (code[1] == OP_IINC)
            return 6;
        return widenable(set, code[1]) ? 4 : 2;
    case Operands::TableSwitch:
    case Operands::LookupSwitch: {
        const bool table = row.operands == Operands::TableSwitch;
        const std::int64_t fields = 1 + getPadding(offset);
        const std::int64_t head = table ? 12 : 8;
        if (fields + head > available)
            return tooLong;
        const u1* f = code + fields;
        if (table)
            return fields + head + 4 * tableswitchRows(u1tos4(f + 4), u1tos4(f + 8));
        return fields + head + 8 * lookupswitchPairs(u1tos4(f + 4));
    }
    default: return row.length < 1 ? 1 : row.length;
    }
}

namespace {

// Reads the fixed part of a switch, with f at the aligned default field. Nothing is bounds-checked
// here, as nextOpcode has already measured the instruction. The default stays relative to the
// switch opcode, unlike the target of a plain branch, which decodeOperands makes absolute.
Switch decodeSwitch(const u1* f, bool table) {
    // Only one kind's fields are assigned below, so those of the other kind keep their initial
    // values: npairs for a table, low and high for a lookup.
    Switch s{};
    s.table = table;
    s.dflt = u1tos4(f);
    if (table) {
        s.low = u1tos4(f + 4);
        s.high = u1tos4(f + 8);
        // The row count comes from the same helper that nextOpcode used for the length, so the
        // entries counted here are those that were found to fit.
        s.count = tableswitchRows(s.low, s.high);
        // The entries are not copied: this points into the method's code, which must outlive the
        // result.
        s.entries = f + 12;
    } else {
        s.npairs = u1tos4(f + 4);
        // The number as read stays in npairs, while count is what the helper makes of it and what
        // the measured length is based on.
        s.count = lookupswitchPairs(s.npairs);
        s.entries = f + 8;
    }
    return s;
}

// Fills in the operands of an instruction that fits; p is the first byte after its opcode
// (after the modified opcode when widened).
void decodeOperands(Instruction& insn, const u1* p) {
    switch (insn.operands) {
    case Operands::None:
    case Operands::Wide: break;
    case Operands::SignedByte: insn.value = static_cast<std::int8_t>(p[0]); break;
    case Operands::SignedShort: insn.value = u1tos2(p); break;
    case Operands::PoolByte: insn.index = p[0]; break;
    case Operands::PoolShort:
    case Operands::FieldRef:
    case Operands::MethodRef:
    case Operands::ClassRef: insn.index = static_cast<u2>(u1tou2(p)); break;
    case Operands::Local:
    case Operands::Ret: insn.local = insn.widened ? static_cast<u2>(u1tou2(p)) : p[0]; break;
    case Operands::Increment:
        if (insn.widened) {
            insn.local = static_cast<u2>(u1tou2(p));
            insn.value = u1tos2(p + 2);
        } else {
            insn.local = p[0];
            insn.value = static_cast<std::int8_t>(p[1]);
        }
        break;
    case Operands::Branch: insn.target = insn.offset + static_cast<u4>(u1tos2(p)); break;
    case Operands::BranchWide: insn.target = insn.offset + static_cast<u4>(u1tos4(p)); break;
    case Operands::TableSwitch:
    case Operands::LookupSwitch:
        insn.sw = decodeSwitch(p + getPadding(insn.offset), insn.operands == Operands::TableSwitch);
        for (int k = 0; k < getPadding(insn.offset); ++k)
            insn.sw.padding = insn.sw.padding << 8 | p[k];
        break;
    case Operands::InterfaceRef:
        insn.index = static_cast<u2>(u1tou2(p));
        insn.count = p[2];
        insn.reserved = p[3];
        break;
    case Operands::InvokeDynamic:
        insn.index = static_cast<u2>(u1tou2(p));
        insn.reserved = static_cast<u2>(u1tou2(p + 2));
        break;
    case Operands::ArrayType: insn.count = p[0]; break;
    case Operands::MultiArray:
        insn.index = static_cast<u2>(u1tou2(p));
        insn.count = p[2];
        break;
    }
}

} // namespace

Instruction decodeInstruction(InstructionSet set, const u1* code, u4 codeLength, u4 offset) {
    const u1* at = code + offset;
    const u4 available = codeLength - offset;
    Instruction insn{};
    insn.offset = offset;
    insn.opcode = insn.op = at[0];
    const std::int64_t length = nextOpcode(set, at, offset, available);
    insn.fits = length <= available;
    if (!insn.fits)
        return insn;
    insn.length = static_cast<u4>(length);
    const u1* p = at + 1;
    if (operandsOf(set, insn.opcode) == Operands::Wide) {
        insn.widened = true;
        insn.op = at[1];
        p = at + 2;
        insn.operands = widenable(set, insn.op) ? operandsOf(set, insn.op) : Operands::None;
    } else {
        insn.operands = operandsOf(set, insn.op);
    }
    decodeOperands(insn, p);
    return insn;
}

} // namespace tessor
