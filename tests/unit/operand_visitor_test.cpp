// The operand visitor: which member each operand form reaches, with what values (widened
// slots, signed numbers, absolute targets, switch rows and alignment bytes, and each pool
// index with the constant it resolves to). All three code printers rely on it.
#include <gtest/gtest.h>

#include <string>

#include "base/options.h"
#include "support/model.h"
#include "view/instruction.h"

using namespace testing_support;
using namespace tessor;

namespace {

// Writes one line per visited operand form.
struct Recorder {
    std::string text;

    void put(const std::string& s) {
        if (!text.empty())
            text += " | ";
        text += s;
    }
    static std::string pool(const PoolOperand& op) {
        const ConstantView& c = op.constant;
        std::string s = "#";
        s += std::to_string(op.index);
        s += ' ';
        s += poolTagName(c.tag);
        for (std::string_view part : {c.text, c.owner, c.name, c.descriptor}) {
            if (!part.empty()) {
                s += ' ';
                s += part;
            }
        }
        if (c.tag == CONSTANT_Integer || c.tag == CONSTANT_Long) {
            s += ' ';
            s += std::to_string(c.value);
        }
        return s;
    }
    void immediate(std::int32_t v) { put("immediate " + std::to_string(v)); }
    void constant(const PoolOperand& op) { put("constant " + pool(op)); }
    void field(const PoolOperand& op) { put("field " + pool(op)); }
    void method(const PoolOperand& op) { put("method " + pool(op)); }
    void classRef(const PoolOperand& op) { put("class " + pool(op)); }
    void interfaceMethod(const PoolOperand& op, u1 count, u1 reserved) {
        put("interface " + pool(op) + " count " + std::to_string(count) + " reserved " + std::to_string(reserved));
    }
    void dynamic(const PoolOperand& op, u2 reserved) {
        put("dynamic " + pool(op) + " bootstrap " + std::to_string(op.constant.bootstrap) + " reserved " +
            std::to_string(reserved));
    }
    void newArray(u1 code) { put("newarray " + std::to_string(code)); }
    void multiArray(const PoolOperand& op, u1 dimensions) {
        put("multi " + pool(op) + " dims " + std::to_string(dimensions));
    }
    void local(u2 slot) { put("local " + std::to_string(slot)); }
    void increment(u2 slot, std::int32_t by) { put("iinc " + std::to_string(slot) + " " + std::to_string(by)); }
    void ret(u2 slot) { put("ret " + std::to_string(slot)); }
    void branch(u4 target) { put("branch " + std::to_string(target)); }
    void switchTable(const SwitchOperands& s) {
        std::string t = s.sw.table ? "table pad" : "lookup pad";
        const auto number = [&](std::int64_t v) {
            t += ' ';
            t += std::to_string(v);
        };
        for (u4 i = 0; i < s.paddingLength; ++i)
            number(s.paddingByte(i));
        t += " default";
        number(s.defaultTarget());
        for (std::int64_t k = 0; k < s.sw.count; ++k) {
            number(s.key(k));
            t += ':';
            t += std::to_string(s.target(k));
        }
        put(t);
    }
};

struct Pool {
    unsigned str, number, big, field, method, iface, cls, array, site;
};

// The same pool in every class, so that the cases can name its indexes.
Pool addPool(ClassBuilder& b) {
    Pool p{};
    p.str = b.string("hi");
    p.number = b.integer(-7);
    p.big = b.longValue(1LL << 40);
    p.field = b.fieldref("A", "f", "I");
    p.method = b.methodref("A", "m", "()V");
    p.iface = b.interfaceMethodref("I", "n", "(J)I");
    p.cls = b.cls("java/lang/String");
    p.array = b.cls("[[I");
    const unsigned nt = b.nameAndType("run", "()Ljava/lang/Runnable;");
    p.site = b.raw(Out().u1(18).u2(3).u2(nt).b); // InvokeDynamic, bootstrap method 3
    return p;
}

// Every operand the visitor hands on, over the code of one method, one line per instruction.
std::string visited(const Bytes& code) {
    ClassBuilder b;
    addPool(b);
    b.major = 52;
    b.minor = 0;
    b.methods.push_back({0x09, b.utf8("m"), b.utf8("()V"), {b.code(1, 1, code)}});
    const OptionScope modern(OPT_MODERN); // reads the InvokeDynamic entry
    Model m = readModel(b.build());
    std::string lines;
    if (m) {
        const auto* c = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
        walkCode(instructionSet(true), c->code.data(), c->code_length, [&](const Instruction& insn) {
            Recorder r;
            visitOperands(*m, insn, r);
            lines += r.text + "\n";
        });
    }
    return lines;
}

TEST(OperandVisitor, EachFormReachesItsMemberWithItsValues) {
    ClassBuilder names;
    const Pool p = addPool(names);
    const auto u = [](unsigned v) { return static_cast<u1>(v); };
    const auto n = [](unsigned v) { return std::to_string(v); };
    struct Case {
        Bytes code;
        std::string lines;
    };
    const Case cases[] = {
        {{0x00, 0x10, 0x80, 0x11, 0x80, 0x00, 0x11, 0x7F, 0xFF}, "\nimmediate -128\nimmediate -32768\nimmediate 32767\n"},
        {{0x12, u(p.str), 0x13, 0, u(p.number), 0x14, 0, u(p.big), 0x12, 0xFE},
         "constant #" + n(p.str) + " String hi\nconstant #" + n(p.number) + " Integer 4294967289\n" +
             "constant #" + n(p.big) + " Long 1099511627776\nconstant #254 \n"},
        {{0xB4, 0, u(p.field), 0xB6, 0, u(p.method), 0xB7, 0, u(p.method), 0xB8, 0, u(p.method)},
         "field #" + n(p.field) + " Fieldref A f I\n" + "method #" + n(p.method) + " Methodref A m ()V\n" +
             "method #" + n(p.method) + " Methodref A m ()V\n" + "method #" + n(p.method) + " Methodref A m ()V\n"},
        {{0xB9, 0, u(p.iface), 3, 9, 0xBA, 0, u(p.site), 0x01, 0x02},
         "interface #" + n(p.iface) + " InterfaceMethodref I n (J)I count 3 reserved 9\n" + "dynamic #" + n(p.site) +
             " InvokeDynamic run ()Ljava/lang/Runnable; bootstrap 3 reserved 258\n"},
        {{0xBB, 0, u(p.cls), 0xBD, 0, u(p.cls), 0xC0, 0, u(p.cls), 0xC1, 0, u(p.cls), 0xBC, 10, 0xC5, 0, u(p.array), 2},
         "class #" + n(p.cls) + " Class java/lang/String\nclass #" + n(p.cls) + " Class java/lang/String\n" +
             "class #" + n(p.cls) + " Class java/lang/String\nclass #" + n(p.cls) + " Class java/lang/String\n" +
             "newarray 10\nmulti #" + n(p.array) + " Class [[I dims 2\n"},
        // Slots and increments, plain and after wide; wide before nop has no operands.
        {{0x15, 5, 0x3A, 255, 0xC4, 0x15, 0x01, 0x2C, 0x84, 1, 0xFF, 0xC4, 0x84, 0x01, 0x2C, 0xFC, 0x18, 0xA9, 2,
          0xC4, 0xA9, 0x01, 0x00, 0xC4, 0x00},
         "local 5\nlocal 255\nlocal 300\niinc 1 -1\niinc 300 -1000\nret 2\nret 256\n\n"},
        // Branches backwards and forwards, as absolute offsets (unsigned below zero).
        {{0x00, 0x99, 0xFF, 0xFF, 0xA7, 0x00, 0x04, 0xC8, 0xFF, 0xFF, 0xFF, 0xF9, 0xA8, 0xFF, 0xF0},
         "\nbranch 0\nbranch 8\nbranch 0\nbranch 4294967292\n"},
        // tableswitch at 1 with two alignment bytes that are not zero, rows 0 and 1; then a
        // lookupswitch at 24 with three zero bytes and one pair.
        {{0x00, 0xAA, 0x01, 0x02, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 20, 0xFF, 0xFF, 0xFF, 0xFF,
          0xAB, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 8},
         "\ntable pad 1 2 default 31 0:21 1:0\nlookup pad 0 0 0 default 28 -2:32\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visited(c.code), c.lines);
}

TEST(OperandVisitor, AnInstructionCutShortHandsOnNothing) {
    EXPECT_EQ(visited({0x10, 0x05, 0x11, 0x01}), "immediate 5\n\n");
    EXPECT_EQ(visited({0xAA, 0, 0, 0, 0, 0, 0, 0}), "\n");
}

} // namespace
