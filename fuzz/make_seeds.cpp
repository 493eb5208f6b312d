// Writes a handful of small builder-made class files into the directory given, as seeds
// for the fuzzer: every constant kind, every attribute the reader knows, every opcode.
#include <cstdio>
#include <string>
#include <vector>

#include "support/builder.h"

using namespace testing_support;

namespace {

// One instruction of every defined opcode with operands that point at real constants.
Bytes everyOpcode(unsigned fieldRef, unsigned methodRef, unsigned ifaceRef, unsigned classRef,
                  unsigned intConst, unsigned longConst) {
    // The code array starts with these bytes, so the size of c.b is also the offset of the next
    // instruction. The switches below depend on that for their padding and their jumps back to the
    // start.
    Out c;
    for (unsigned op = 0; op <= 15; ++op)
        c.u1(op);
    // The operands here and in the next line have just the sign bit set, so they read as -128 and
    // -32768 and show a missing sign extension.
    c.u1(16).u1(0x80);                  // bipush
    c.u1(17).u2(0x8000);                // sipush
    // This index is a single byte, so intConst must stay below 256; richClass() adds it among its
    // first constants.
    c.u1(18).u1(intConst);              // ldc
    c.u1(19).u2(intConst);              // ldc_w
    c.u1(20).u2(longConst);             // ldc2_w
    for (unsigned op = 21; op <= 25; ++op)
        c.u1(op).u1(3);                 // loads
    for (unsigned op = 26; op <= 53; ++op)
        c.u1(op);
    for (unsigned op = 54; op <= 58; ++op)
        c.u1(op).u1(4);                 // stores
    for (unsigned op = 59; op <= 131; ++op)
        c.u1(op);
    c.u1(132).u1(5).u1(0xFF);           // iinc
    for (unsigned op = 133; op <= 152; ++op)
        c.u1(op);
    // The offset is -3, counted from the branch's own opcode. Opcode 153 therefore lands on opcode
    // 150, and each later one on the branch before it, since every branch here takes three bytes.
    for (unsigned op = 153; op <= 168; ++op)
        c.u1(op).u2(0xFFFD);            // branches back to themselves... roughly
    c.u1(169).u1(2);                    // ret
    // tableswitch: low 1, high 3
    std::size_t at = c.b.size();
    c.u1(170);
    // Switch operands start at a multiple of four from the start of the code. This opcode sits at
    // 223, so its operands begin at 224 without padding; the lookupswitch at 248 needs three zero
    // bytes.
    while ((c.b.size()) % 4 != 0)
        c.u1(0);
    // Jumps count from the switch's opcode, so the default of -223 leads to offset 0. Low 1 and
    // high 3 call for three offsets: 0 is the switch itself, while 4 and 8 fall inside its
    // operands.
    c.u4(static_cast<std::uint32_t>(-static_cast<std::int32_t>(at))).u4(1).u4(3).u4(0).u4(4).u4(8);
    at = c.b.size();
    c.u1(171);
    while ((c.b.size()) % 4 != 0)
        c.u1(0);
    // Default 0, then two pairs with their keys in rising order, as the format demands: -5 jumps
    // to the switch itself and 7 goes back to offset 0.
    c.u4(0).u4(2).u4(static_cast<std::uint32_t>(-5)).u4(0).u4(7).u4(static_cast<std::uint32_t>(-static_cast<std::int32_t>(at)));
    for (unsigned op = 172; op <= 177; ++op)
        c.u1(op);
    c.u1(178).u2(fieldRef).u1(179).u2(fieldRef).u1(180).u2(fieldRef).u1(181).u2(fieldRef);
    c.u1(182).u2(methodRef).u1(183).u2(methodRef).u1(184).u2(methodRef);
    c.u1(185).u2(ifaceRef).u1(2).u1(0);
    c.u1(186);                          // unused opcode
    c.u1(187).u2(classRef);
    c.u1(188).u1(10);                   // newarray int
    c.u1(189).u2(classRef);
    c.u1(190).u1(191);
    c.u1(192).u2(classRef).u1(193).u2(classRef);
    c.u1(194).u1(195);
    // Local 300 does not fit in one byte, so only the wide form can name it.
    c.u1(196).u1(21).u2(300);           // wide iload
    c.u1(196).u1(132).u2(300).u2(0x8000); // wide iinc
    c.u1(197).u2(classRef).u1(3);
    c.u1(198).u2(0).u1(199).u2(3);
    c.u1(200).u4(0).u1(201).u4(static_cast<std::uint32_t>(-3));
    c.u1(202);                          // breakpoint
    c.u1(203).u1(254).u1(255);          // undefined opcodes
    return c.b;
}

// Constants come first because the code built later carries their indexes as operands. After the
// fields and the method with every opcode, one more method loads the pool slot by slot, so
// constants that nothing else refers to are printed as operands too.
Bytes richClass() {
    ClassBuilder b;
    b.thisClass = b.cls("pkg/Rich");
    b.superClass = b.cls("java/lang/Object");
    b.interfaces.push_back(b.cls("java/lang/Runnable"));
    unsigned fieldRef = b.fieldref("pkg/Rich", "count", "I");
    unsigned methodRef = b.methodref("pkg/Rich", "run", "(I[JLjava/lang/String;)V");
    unsigned ifaceRef = b.interfaceMethodref("java/lang/Runnable", "run", "()V");
    unsigned classRef = b.cls("[[Ljava/lang/Object;");
    unsigned intConst = b.integer(-7);
    unsigned longConst = b.longValue(-1234567890123LL);
    // The indexes of this and the next few constants are dropped; the method pool reaches them by
    // counting.
    b.doubleValue(-0.0);
    b.floating(1.5f);
    b.floatBits(0x7FC00000u);
    b.string("text with \"quotes\"\n\t\x01 and \xC3\xA9 and \xE2\x82\xAC");
    // Five bytes make two whole two-byte units and leave the last byte without a partner.
    b.unicode(Bytes{0x00, 0x41, 0x20, 0xAC, 0x7F});
    b.unicode(Bytes{0, 8, 0, 9, 0, 10, 0, 12, 0, 13, 0, 0x22, 0, 0x27, 0, 0x5C, 0, 0xE9, 0x12, 0x34, 0, 0, 0, 0x41});
    unsigned strConst = b.string("constant");

    Member f;
    f.flags = 0x0019;
    f.name = b.utf8("CONST");
    f.descriptor = b.utf8("Ljava/lang/String;");
    f.attributes.push_back(b.constantValue(strConst));
    b.fields.push_back(f);
    Member g;
    // Private, volatile and transient together.
    g.flags = 0x00C2;
    g.name = b.utf8("grid");
    g.descriptor = b.utf8("[[D");
    g.attributes.push_back(b.constantValue(longConst));
    b.fields.push_back(g);

    Bytes code = everyOpcode(fieldRef, methodRef, ifaceRef, classRef, intConst, longConst);
    unsigned n = static_cast<unsigned>(code.size());
    // A complete Code attribute that goes into the attribute list of run's own Code, where the
    // reader meets it nested.
    Bytes inner = b.code(1, 1, Bytes{0xB1}, {}, {b.lineNumbers({{0, 1}})});
    Member m;
    m.flags = 0x0021;
    m.name = b.utf8("run");
    m.descriptor = b.utf8("(I[JLjava/lang/String;)V");
    // The tables mix good and bad ranges around n, the code's length. The second handler ends
    // exactly at n and has catch type 0, which catches everything; the third starts at n + 5, ends
    // before it starts and names constant 999. Line numbers at n and n + 9 and a variable starting
    // at n + 1 lie outside the code as well.
    m.attributes.push_back(b.code(
        4, 400, code, {{0, 10, 20, classRef}, {5, n, 0, 0}, {n + 5, 0, 3, 999}},
        {b.lineNumbers({{0, 10}, {16, 11}, {n, 12}, {n + 9, 13}}),
         b.localVariables({{0, n, b.utf8("this"), b.utf8("Lpkg/Rich;"), 0},
                           {3, 7, b.utf8("arr"), b.utf8("[J"), 2},
                           {n + 1, 2, 0, 999, 1}}),
         b.attribute("Unknown", Bytes{1, 2, 3}), inner}));
    // The list ends with index 0, which refers to no constant.
    m.attributes.push_back(b.exceptions({classRef, b.cls("java/io/IOException"), 0}));
    m.attributes.push_back(b.attribute("Deprecated", Bytes{}));
    b.methods.push_back(m);

    Member a;
    // Public and abstract, so the method has no Code attribute.
    a.flags = 0x0401;
    a.name = b.utf8("<init>");
    a.descriptor = b.utf8("()V");
    b.methods.push_back(a);

    // Every pool slot (and a few past the end) as an ldc_w operand, then as an ldc one.
    Out every;
    // Counting starts at 0, an index that no constant has.
    for (unsigned k = 0; k < b.poolCount() + 3; ++k)
        every.u1(19).u2(k);
    // An ldc operand is one byte, so slots from 256 on are left to the ldc_w loop.
    for (unsigned k = 0; k < b.poolCount() + 3 && k < 256; ++k)
        every.u1(18).u1(k);
    every.u1(177);
    Member pool;
    pool.flags = 0x0008;
    pool.name = b.utf8("pool");
    pool.descriptor = b.utf8("()V");
    pool.attributes.push_back(b.code(1, 0, every.b));
    b.methods.push_back(pool);

    b.attributes.push_back(b.sourceFile("Rich.java"));
    // The two bytes are a count of zero, so the table is present but empty.
    b.attributes.push_back(b.attribute("InnerClasses", Bytes{0, 0}));
    return b.build();
}

// A switch whose tables run past the end of the code, and an odd descriptor.
Bytes truncatedSwitch() {
    ClassBuilder b;
    b.thisClass = b.cls("Cut");
    b.superClass = b.cls("java/lang/Object");
    Member m;
    m.name = b.utf8("m");
    // The descriptor stops before its closing parenthesis and return type; the next method's is an
    // array of a class whose name is absent.
    m.descriptor = b.utf8("(II");
    m.attributes.push_back(b.code(1, 1, Bytes{0x00, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}));
    b.methods.push_back(m);
    Member w;
    w.name = b.utf8("w");
    w.descriptor = b.utf8("[L");
    // The code ends right after the wide prefix, before the opcode it should widen.
    w.attributes.push_back(b.code(1, 1, Bytes{0x03, 0xC4}));
    b.methods.push_back(w);
    Member l;
    l.name = b.utf8("l");
    l.descriptor = b.utf8("()V");
    // After three padding bytes and the default comes a pair count in the millions, yet the code
    // ends without one whole pair.
    l.attributes.push_back(b.code(1, 1, Bytes{0xAB, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}));
    b.methods.push_back(l);
    return b.build();
}

// Code attributes nested a few deep, names that are tag-2 texts, indexes out of the pool.
Bytes nestedAndOdd() {
    ClassBuilder b;
    // Index 200 lies far beyond this small pool, and a superclass of 0 means none.
    b.thisClass = 200;
    b.superClass = 0;
    unsigned codeName = b.unicode(Bytes{'C', 'o', 'd', 'e'});
    (void)codeName;
    // The innermost Code holds a lone return. Each of the four rounds below wraps the last result
    // as the only attribute of a new Code, which makes five levels.
    Bytes body = b.code(0, 0, Bytes{0xB1});
    for (int i = 0; i < 4; ++i)
        body = b.code(1, 1, Bytes{0x00, 0xB1}, {{0, 1, 1, 0}}, {body});
    Member m;
    m.flags = 0xFFFF;
    m.name = 500;
    // A well-formed descriptor, unlike the name index: seven parameters, one of them a byte array,
    // and a two-dimensional array of x as the return type.
    m.descriptor = b.utf8("(Z[BCSFDJ)[[Lx;");
    m.attributes.push_back(body);
    b.methods.push_back(m);
    Member f;
    f.name = b.utf8("f");
    // Q is no type letter. The field also gets two ConstantValue attributes, one with index 0 and
    // one far outside the pool.
    f.descriptor = b.utf8("Q");
    f.attributes.push_back(b.constantValue(0));
    f.attributes.push_back(b.constantValue(60000));
    b.fields.push_back(f);
    return b.build();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = saveFile(dir, "builder_rich.class", richClass()) && saveFile(dir, "builder_cut.class", truncatedSwitch()) &&
              saveFile(dir, "builder_nested.class", nestedAndOdd());
    if (!ok) {
        // This prints the reason held in errno, so nothing may come between the failed save and
        // this call; the && chain already stops later saves from replacing it.
        std::perror(dir.c_str());
        return 1;
    }
    return 0;
}
