// The opcode table, instruction lengths, the label table, and how both code listings treat
// code that ends inside an instruction or holds malformed switches.
#include <gtest/gtest.h>

#include "base/options.h"
#include "isa/opcodes.h"
#include "jasmin/jasmin.h"
#include "jasmin/labels.h"
#include "listing/listing.h"
#include "support/model.h"

using namespace testing_support;
using namespace tessor;

namespace {

// Every value from 203 to 255 shares the one name "NO_OPCODE", so a name lookup with any byte
// stays inside the table. The count of 150 covers opcodes 0 to 202 and includes 186, which has
// length 1 although its name marks it as unused.
TEST(Opcodes, TableAndPadding) {
    EXPECT_STREQ(opcode_name[145], "int2byte");
    EXPECT_STREQ(opcode_name[147], "int2short");
    EXPECT_STREQ(opcode_name[183], "invokenonvirtual");
    EXPECT_STREQ(opcode_name[186], "xxxunusedxxx");
    EXPECT_STREQ(opcode_name[202], "breakpoint");
    EXPECT_STREQ(opcode_name[203], "NO_OPCODE");
    EXPECT_STREQ(opcode_name[255], "NO_OPCODE");
    int defined1 = 0;
    for (int op = 0; op < 203; ++op)
        defined1 += opcode_length[op] == 1;
    EXPECT_EQ(defined1, 150);
    EXPECT_EQ(opcode_length[186], 1);
    EXPECT_EQ(opcode_length[197], 4);
    // The offset is that of the switch opcode itself; the padding fills up to the next multiple of
    // four after it. An opcode at 0 has its operands start at 1, so 3 bytes bring them to 4; an
    // opcode at 3 needs none.
    const std::pair<u4, int> pads[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 3}, {7, 0}};
    for (auto [offset, pad] : pads)
        EXPECT_EQ(getPadding(offset), pad) << offset;
}

TEST(Opcodes, InstructionLengths) {
    struct Case {
        Bytes code;
        u4 offset;
        std::int64_t length;
    };
    // The length of a wide form depends on the opcode after the prefix: 6 for iinc (0x84), 4 for a
    // load, store or ret. A prefix before an opcode that has no wide form, such as nop or a second
    // wide, counts as 2 bytes.
    const Case cases[] = {
        {{203}, 0, 1},
        {{255}, 0, 1},
        {{0xC4, 0x84, 0, 0, 0, 0}, 0, 6},
        {{0xC4, 0x15, 0, 0}, 0, 4},
        {{0xC4, 0x3A, 0, 0}, 0, 4},
        {{0xC4, 0xA9, 0, 0}, 0, 4},
        {{0xC4, 0x00}, 0, 2},
        {{0xC4, 0xC4}, 0, 2},
        // tableswitch at offset 0 with low -1, high 1: 1 + 3 + 12 + 12.
        {{0xAA, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 28},
        // lookupswitch at offset 3 with no pairs: 1 + 0 + 8.
        {{0xAB, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 9},
        {{0xB9, 0, 1, 1, 0}, 0, 5},
    };
    // The data pointer addresses the instruction, not the start of the method, and the last
    // argument is the number of bytes from there. The offset matters only for switch padding,
    // which is why the lookupswitch case can claim offset 3 while its bytes begin at index 0.
    for (const Case& c : cases)
        EXPECT_EQ(nextOpcode(instructionSet(false), c.code.data(), c.offset, static_cast<u4>(c.code.size())), c.length);
    const u1 ff[] = {0xFF, 0xFE}, min[] = {0x80, 0, 0, 0}, all[] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The same two bytes 0xFF 0xFE give -2 signed and 65534 unsigned, which pins both the
    // big-endian order and the sign extension.
    EXPECT_EQ(u1tos2(ff), -2);
    EXPECT_EQ(u1tou2(ff), 65534);
    // The minimum is written as a subtraction because 2147483648 does not fit in an int, so
    // negating that literal would give a wider type.
    EXPECT_EQ(u1tos4(min), -2147483647 - 1);
    EXPECT_EQ(u1tos4(all), -1);
}

// The code pointer is found among the attributes of the model, so the two are kept together and
// the pointer must not outlive the model.
struct Listings {
    Model model;
    const CodeAttribute* code = nullptr;
    std::string plain, jasmin;
};

// Lists one method's code both ways under the given options.
Listings list(const Bytes& code, const std::vector<ExceptionEntry>& table = {},
              std::uint8_t opts = OPT_LVT | OPT_LNT, const std::function<std::vector<Bytes>(ClassBuilder&)>& nested = {}) {
    ClassBuilder b;
    // The callback runs on the same builder before the method is added, because its attributes
    // hold indices into that builder's constant pool.
    std::vector<Bytes> attributes = nested ? nested(b) : std::vector<Bytes>{};
    b.methods.push_back({0x09, b.utf8("m"), b.utf8("()V"), {b.code(1, 1, code, table, attributes)}});
    Listings l;
    l.model = readModel(b.build());
    // A class that cannot be read leaves code null and both texts empty, so a test that expects
    // text fails on its comparison.
    if (!l.model)
        return l;
    l.code = findAttributeBody<CodeAttribute>(l.model->methods[0].attributes, AttributeKind::Code);
    l.plain = printed(*l.model, modeOf(opts), [&](const ListingContext& cx) { showCode(cx, *l.code); });
    l.jasmin = printed(*l.model, modeOf(opts), [&](const ListingContext& cx) { showCode_jasmin(cx, *l.code); });
    return l;
}

TEST(CodeWalk, InstructionCutShortEndsTheWalk) {
    struct Case {
        Bytes code;
        std::string plain, jasmin;
    };
    // In each cut-short case the mnemonic is printed without operands and nothing follows it. For
    // instance, 0x11 (sipush) needs two operand bytes but has one, and wide iinc needs six bytes
    // in all but has four. The goto is the contrast: its three bytes are complete, so 0 + 0x7FFF
    // is printed as a target, yet no "Label1:" line appears because no instruction starts there.
    const Case cases[] = {
        {{0x00, 0x11, 0x01}, "    0 nop\n    1 sipush", "    nop\n    sipush"},
        {{0x00, 0xC4}, "    0 nop\n    1 wide", "    nop\n    wide"},
        {{0xC4, 0x84, 0x00, 0x01}, "    0 wide", "    wide"},
        {{0xAA, 0, 0, 0, 0, 0, 0, 0}, "    0 tableswitch", "    tableswitch"},
        // A lookupswitch claiming one pair, but its table is missing.
        {{0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "    0 lookupswitch", "    lookupswitch"},
        // Rows for the whole 32-bit key range: far beyond the code.
        {{0xAA, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0xB1}, "    0 tableswitch", "    tableswitch"},
        // A goto whose target is outside the code fits and still gets a label.
        {{0xA7, 0x7F, 0xFF}, "    0 goto 32767", "    goto Label1"},
    };
    for (const Case& c : cases) {
        Listings l = list(c.code);
        EXPECT_EQ(l.plain, c.plain);
        EXPECT_EQ(l.jasmin, c.jasmin);
    }
}

TEST(CodeWalk, MalformedSwitchCounts) {
    // tableswitch at 0 with low 5 and high 2: no rows; then a return.
    Bytes table = {0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 0xB1};
    // With no rows the instruction takes 1 + 3 + 12 = 16 bytes, so the return is found at 16. The
    // default offset 0 is relative to the switch, which makes the switch its own target and gives
    // it Label1.
    Listings l = list(table);
    EXPECT_EQ(l.plain, "    0 tableswitch 5 to 2: default=0\n   16 return");
    EXPECT_EQ(l.jasmin, "Label1:\n    tableswitch 5  ;high = 2\n        default : Label1\n    return");
    // lookupswitch with negative npairs.
    Bytes lookup = {0xAB, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1};
    // A negative count is echoed as it stands by the plain listing but treated as no pairs when
    // measuring: 1 + 3 + 8 = 12, the offset of the return.
    l = list(lookup);
    EXPECT_EQ(l.plain, "    0 lookupswitch -1 items: default=0\n   12 return");
    EXPECT_EQ(l.jasmin, "Label1:\n    lookupswitch\n        default : Label1\n    return");
}

TEST(CodeWalk, WideBranchesInBothListings) {
    // jsr_w forward to the astore_1 at 6, ret 1, goto_w back to 0.
    Listings l = list({0xC9, 0, 0, 0, 6, 0x00, 0x4C, 0xA9, 0x01, 0xC8, 0xFF, 0xFF, 0xFF, 0xF7});
    EXPECT_EQ(l.plain, "    0 jsr_w 6\n    5 nop\n    6 astore_1\n    7 ret with local1\n    9 goto_w 0");
    // Labels are numbered by offset and not by first use: the jump to 6 is met first, yet 6 gets
    // Label2 because the later goto_w targets 0.
    EXPECT_EQ(l.jasmin, "Label1:\n    jsr_w Label2\n    nop\nLabel2:\n    astore_1\n    ret 1\n    goto_w Label1");
}

TEST(CodeWalk, TargetsAreUnsigned) {
    // A jump to before the start of the code wraps around in 32 bits. The goto at 1 moves by -16
    // to -15, printed as 4294967281; the goto_w at 4 moves by -256 to -252, printed as 4294967044.
    Listings l = list({0x00, 0xA7, 0xFF, 0xF0, 0xC8, 0xFF, 0xFF, 0xFF, 0x00});
    EXPECT_EQ(l.plain, "    0 nop\n    1 goto 4294967281\n    4 goto_w 4294967044");
}

TEST(Labels, NumberingFollowsSortedOffsets) {
    // Exception entry (0, 10, 13) and a goto at 8 to 13.
    Bytes code(14, 0x00);
    code[8] = 0xA7;
    code[9] = 0x00;
    code[10] = 0x05;
    Listings l = list(code, {{0, 10, 13, 0}});
    StringWriter w;
    const PrinterContext cx(*l.model, w.writer, modeOf(OPT_LVT | OPT_LNT));
    // The scan counts references, not distinct offsets: three from the exception entry and one
    // from the goto. The table passed to insertLabels must have room for that many, although
    // sorting and removing the repeated 13 leaves three.
    EXPECT_EQ(scanForLabels(cx, *l.code), 4);
    u4 table[4];
    ASSERT_EQ(insertLabels(cx, *l.code, table), 3);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 10u);
    EXPECT_EQ(table[2], 13u);
    // A label number is the one-based position in the sorted table, which leaves 0 free to mean
    // that the offset has no label, also for an empty table.
    EXPECT_EQ(getLabel(table, 3, 13), 3);
    EXPECT_EQ(getLabel(table, 3, 5), 0);
    EXPECT_EQ(getLabel(table, 0, 0), 0);
    EXPECT_NE(l.jasmin.find(".catch all from Label1 to Label2 using Label3\nLabel1:\n    nop"), std::string::npos);
    // Label2 stands for offset 10, the last byte of the goto at 8, so the walk never stops there
    // and no "Label2:" line comes between the goto and the nops at 11 and 12.
    EXPECT_NE(l.jasmin.find("    goto Label3\n    nop\n    nop\nLabel3:\n    nop"), std::string::npos) << l.jasmin;
}

TEST(Labels, DuplicatesAndComparison) {
    // The input must already be sorted, since equal values are expected side by side. The distinct
    // ones are moved to the front in place, giving 1, 2, 5, 9.
    u4 values[] = {1, 1, 2, 5, 5, 5, 9};
    EXPECT_EQ(removeDuplicateLabels(values, 7), 4);
    EXPECT_EQ(values[3], 9u);
    u4 one[] = {4};
    EXPECT_EQ(removeDuplicateLabels(one, 1), 1);
    EXPECT_EQ(removeDuplicateLabels(one, 0), 0);
    // Offsets compare as unsigned; a signed comparison would sort 0x80000000 before 1.
    u4 big = 0x80000000u, small = 1;
    EXPECT_EQ(qsort_label_cmp(&big, &small), 1);
    EXPECT_EQ(qsort_label_cmp(&small, &big), -1);
    EXPECT_EQ(qsort_label_cmp(&small, &small), 0);
}

TEST(Labels, LocalVariablesOnlyWhileListed) {
    // Code: nop nop return; the first variable table counts, not the second or a near name.
    auto tables = [](ClassBuilder& b) {
        unsigned n = b.utf8("x"), d = b.utf8("I");
        return std::vector<Bytes>{b.attribute("LocalVariableTablex", {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}),
                                  b.localVariables({{1, 2, n, d, 0}}), b.localVariables({{0, 1, n, d, 1}})};
    };
    Bytes code = {0x00, 0x00, 0xB1};
    Listings with = list(code, {}, OPT_LVT | OPT_LNT, tables);
    StringWriter w;
    EXPECT_EQ(scanForLabels(PrinterContext(*with.model, w.writer, modeOf(OPT_LVT | OPT_LNT)), *with.code), 2);
    // The variable starts at 1 and has length 2, so its range ends at 3, just past the return.
    // That end label is still written, after the last instruction. Offset 0 gets no label, which
    // shows that the second table was not used.
    EXPECT_EQ(with.jasmin, "    nop\n.var 0 is x I from Label1 to Label2\nLabel1:\n    nop\n    return\nLabel2:");
    // Without OPT_LVT the variable range must vanish from both the directives and the label count,
    // or the listing would carry labels that nothing refers to.
    Listings without = list(code, {}, OPT_LNT, tables);
    EXPECT_EQ(without.jasmin, "    nop\n    nop\n    return");
    EXPECT_EQ(scanForLabels(PrinterContext(*without.model, w.writer, modeOf(OPT_LNT)), *without.code), 0);
}

TEST(JasminCode, DirectivesInTableOrderAtTheirOffsets) {
    // Two handlers sharing a start, a line entry inside an instruction, and one past the code.
    auto tables = [](ClassBuilder& b) {
        return std::vector<Bytes>{b.lineNumbers({{3, 30}, {0, 10}, {2, 99}, {0, 11}, {9, 90}})};
    };
    Bytes code = {0x00, 0x11, 0x00, 0x01, 0x00, 0xB1}; // nop, sipush 1, nop, return
    Listings l = list(code, {{0, 4, 5, 0}, {0, 5, 5, 0}, {4, 5, 5, 0}}, OPT_LVT | OPT_LNT, tables);
    EXPECT_EQ(l.jasmin,
              ".line 10\n.line 11\n"
              ".catch all from Label1 to Label2 using Label3\n"
              ".catch all from Label1 to Label3 using Label3\n"
              "Label1:\n    nop\n    sipush 1\n"
              ".catch all from Label2 to Label3 using Label3\n"
              "Label2:\n    nop\n"
              "Label3:\n    return\n"
              "    .line = 90"); // the entry past the code, which the JVM refuses, fails at its line
}

TEST(JasminCode, OperandForms) {
    ClassBuilder b;
    unsigned field = b.fieldref("java/lang/System", "out", "Ljava/io/PrintStream;");
    unsigned method = b.methodref("java/io/PrintStream", "println", "(I)V");
    unsigned iface = b.interfaceMethodref("java/util/List", "size", "()I");
    unsigned cls = b.cls("java/lang/String");
    unsigned arr = b.cls("[[I");
    unsigned str = b.string("hi\n");
    unsigned number = b.integer(1);
    // The pool indices are written as a zero high byte and this low byte, so the pool must stay
    // below 256 entries.
    auto u = [](unsigned v) { return static_cast<std::uint8_t>(v); };
    // Local indices are unsigned and increments signed: 0xFF 0xFF after iinc means local 255 by
    // -1, and the wide form reads 0x012C as 300 and 0xFC18 as -1000. Array type 12 and the
    // getfield on an integer constant are deliberate mismatches that must not stop either listing.
    Bytes code = {0xB2, 0, u(field), 0xB6, 0, u(method), 0xB9, 0, u(iface), 1, 0, 0xBB, 0, u(cls),
                  0xC5, 0, u(arr), 2, 0xBC, 4, 0xBC, 12, 0x12, u(str), 0x10, 0xFF, 0x84, 0xFF, 0xFF,
                  0x15, 0xFF, 0xC4, 0x84, 0x01, 0x2C, 0xFC, 0x18, 0xC4, 0x15, 0x01, 0x2C, 0xB4, 0, u(number), 0xB1};
    b.methods.push_back({0x09, b.utf8("m"), b.utf8("()V"), {b.code(1, 1, code)}});
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    const auto* c = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
    EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showCode_jasmin(cx, *c); }),
              "    getstatic java/lang/System/out Ljava/io/PrintStream;\n"
              "    invokevirtual java/io/PrintStream/println(I)V\n"
              "    invokeinterface java/util/List/size()I 1\n"
              "    new java/lang/String\n"
              "    multianewarray [[I 2\n"
              "    newarray boolean\n"
              "    newarray = *unknown type*\n"
              "    ldc \"hi\\n\"\n"
              "    bipush -1\n"
              "    iinc 255 -1\n"
              "    iload 255\n"
              "    iinc 300 -1000\n"
              "    iload 300\n"
              "    getfield = / \n"
              "    return");
    // Unlike the assembler form, this listing gives the wide prefix a line and offset of its own,
    // with the widened instruction one byte later. Pool indices come from the builder, so the
    // expected text is assembled from them.
    EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showCode(cx, *c); }),
              "    0 getstatic #" + std::to_string(field) + " <Field System.out:PrintStream>\n"
              "    3 invokevirtual #" + std::to_string(method) + " <Method PrintStream.println(int):void>\n"
              "    6 invokeinterface (1 arg) #" + std::to_string(iface) +
                  " <InterfaceMethod List.size():int> reserved val: \\x00\n"
              "   11 new #" + std::to_string(cls) + " <Class String>\n"
              "   14 multianewarray #" + std::to_string(arr) + " dim 2 <Class int[][]>\n"
              "   18 newarray boolean\n"
              "   20 newarray *unknown type*\n"
              "   22 ldc #" + std::to_string(str) + " <String \"hi\\n\">\n"
              "   24 bipush -1\n"
              "   26 iinc local255 by -1\n"
              "   29 iload local255\n"
              "   31 wide\n"
              "   32 iinc local300 by -1000\n"
              "   37 wide\n"
              "   38 iload local300\n"
              "   41 getfield #" + std::to_string(number) + " <Int 1>\n"
              "   44 return");
}

TEST(DefaultCode, KindWordForIndexOutsideThePool) {
    // Index 254 lies beyond the small pool built here; the operand is still printed, and the walk
    // goes on to the return at 2.
    Listings l = list({0x12, 0xFE, 0xB1});
    EXPECT_EQ(l.plain, "    0 ldc #254 <Unknown: 0>\n    2 return");
}

} // namespace
