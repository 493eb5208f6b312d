// The worked listings: a whole class, both switches, the wide forms with all three tables,
// and the assembler listing of a class and of a loop, byte for byte.
#include <gtest/gtest.h>

#include "base/options.h"
#include "jasmin/jasmin.h"
#include "listing/listing.h"
#include "support/model.h"
#include "support/run.h"

using namespace testing_support;
using namespace tessor;

namespace {

// Text expected at the head of the default listing of a whole class. The Jasmin listing starts
// with its own header instead, and tests that go through codeListing see neither.
const char* const kBanner =
    "------- TESSOR (Tue 12-11-1996) --------\n"
    "     Written by the Tessor developers\n"
    "      e-mail: tessor@example.org\n"
    "----------------------------------------\n";
// The driver's line end after every listing.
const char* const kAfterListing = "\n";

// Covers the default format from class header to closing brace. Listed names lose their package,
// so java/lang/Object becomes Object and java/io/IOException becomes IOException.
TEST(DefaultListing, CounterClass) {
    ClassBuilder b;
    b.thisClass = b.cls("Counter");
    b.superClass = b.cls("java/lang/Object");
    b.interfaces = {b.cls("java/lang/Runnable"), b.cls("java/lang/Cloneable")};
    // 0x18 is static plus final with no visibility bit, so the line starts at static. The
    // ConstantValue attribute supplies the "= 5".
    b.fields.push_back({0x18, b.utf8("LIMIT"), b.utf8("I"), {b.constantValue(b.integer(5))}});
    b.fields.push_back({0x02, b.utf8("count"), b.utf8("I"), {}});
    b.methods.push_back({0x01, b.utf8("run"), b.utf8("()V"), {b.code(0, 1, {0xB1})}});
    // Slot 0 holds this and slot 1 the int argument, which gives two locals. iload_1 and iconst_1
    // are both on the stack before iadd, which gives a depth of two.
    b.methods.push_back({0x01, b.utf8("next"), b.utf8("(I)I"), {b.code(2, 2, {0x1B, 0x04, 0x60, 0xAC})}});
    // Exceptions is stored ahead of Code here, and the throws clause is expected between the
    // method heading and the stack line.
    b.methods.push_back({0x01, b.utf8("close"), b.utf8("()V"),
                         {b.exceptions({b.cls("java/io/IOException"), b.cls("java/lang/InterruptedException")}),
                          b.code(0, 1, {0xB1})}});
    b.attributes = {b.sourceFile("Counter.java")};
    EXPECT_EQ(listInProcess(b.build()), std::string(kBanner) + R"(Compiled from Counter.java

Major version: 45
Minor version: 3

public class Counter extends Object
    implements Runnable,
               Cloneable
{
    static final int LIMIT = 5;
    private int count;

    public void run();
    public int next(int);
    public void close();

Method public void run()
>> max_stack=0, max_locals=1 <<
    0 return

Method public int next(int)
>> max_stack=2, max_locals=2 <<
    0 iload_1
    1 iconst_1
    2 iadd
    3 ireturn

Method public void close()
    throws IOException,
           InterruptedException
>> max_stack=0, max_locals=1 <<
    0 return
}
)" + kAfterListing);
}

std::string codeListing(ClassBuilder& b, const Bytes& codeAttribute, bool jasmin) {
    b.methods.push_back({0x09, b.utf8("m"), b.utf8("()V"), {codeAttribute}});
    Model m = readModel(b.build());
    EXPECT_TRUE(m);
    if (!m)
        return "";
    const auto* code = findAttributeBody<CodeAttribute>(m->methods.back().attributes, AttributeKind::Code);
    return printed(*m, [&](const ListingContext& cx) {
        if (jasmin)
            showAttributeCode_jasmin(cx, *code);
        else
            showAttributeCode(cx, *code);
    });
}

TEST(DefaultListing, Tableswitch) {
    ClassBuilder b;
    b.utf8("x");
    b.utf8("y");
    // The ldc operand below is the literal byte 4. The two fillers take entries 1 and 2 and the
    // text of "done" takes 3, so the String lands on 4; a different index would make the bytecode
    // point elsewhere.
    ASSERT_EQ(b.string("done"), 4u);
    // The switch opcode sits at offset 1, so two padding bytes bring its operands to offset 4.
    // Jumps count from the opcode: default 33 + 1 = 34, and the cases 27, 29 and 31 become 28, 30
    // and 32.
    Bytes code = {0x1B, 0xAA, 0, 0, 0, 0, 0, 33, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 27, 0, 0, 0, 29, 0, 0, 0, 31,
                  0x04, 0xAC, 0x05, 0xAC, 0x12, 0x04, 0xAC};
    EXPECT_EQ(codeListing(b, b.code(2, 3, code), false), R"(>> max_stack=2, max_locals=3 <<
    0 iload_1
    1 tableswitch 0 to 2: default=34
              0: 28
              1: 30
              2: 32
   28 iconst_1
   29 ireturn
   30 iconst_2
   31 ireturn
   32 ldc #4 <String "done">
   34 ireturn)");
}

TEST(DefaultListing, WideLookupswitchAndTables) {
    ClassBuilder b;
    unsigned exception = b.cls("java/lang/Exception");
    // The operand 01 2C is slot 300 and 03 E8 is 1000, both needing the wide prefix. The branch at
    // 12 carries FF F4, or -12, and returns to 0. The lookupswitch at 15 needs no padding because
    // 16 is already a multiple of four; its targets are 15 + 25 = 40, 15 + 27 = 42 and default 15
    // + 29 = 44.
    Bytes code = {0xC4, 0x84, 0x01, 0x2C, 0x03, 0xE8, 0xC4, 0x15, 0x01, 0x2C, 0x10, 0xFB, 0xA1, 0xFF, 0xF4,
                  0xAB, 0, 0, 0, 29, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 25, 0, 0, 0, 100, 0, 0, 0, 27,
                  0xB1, 0x03, 0xAC, 0xB1, 0xB1};
    // Slot 300 requires 301 locals. A catch type of 0 matches every exception and is listed as
    // any, while the other handler names its class.
    Bytes attr = b.code(2, 301, code, {{0, 10, 40, exception}, {0, 10, 43, 0}},
                        {b.lineNumbers({{0, 7}, {10, 8}}),
                         b.localVariables({{0, 45, b.utf8("this"), b.utf8("LCounter;"), 0}})});
    EXPECT_EQ(codeListing(b, attr, false), R"(>> max_stack=2, max_locals=301 <<
    0 wide
    1 iinc local300 by 1000
    6 wide
    7 iload local300
   10 bipush -5
   12 if_icmplt 0
   15 lookupswitch 2 items: default=44
             -1: 40
            100: 42
   40 return
   41 iconst_0
   42 ireturn
   43 return
   44 return
Exception table:
   from   to  target type
     0    10    40   <Class Exception>
     0    10    43   any
Line number table:
    pc   line
     0      7
    10      8
Local variable table:
  start length   slot
     0     45      0  this:Counter)");
}

TEST(JasminListing, HelloClass) {
    ClassBuilder b;
    b.thisClass = b.cls("Hello");
    b.superClass = b.cls("java/lang/Object");
    b.fields.push_back({0x19, b.utf8("MAX"), b.utf8("I"), {b.constantValue(b.integer(10))}});
    b.methods.push_back({0x09, b.utf8("main"), b.utf8("([Ljava/lang/String;)V"), {b.code(1, 1, {0xB1})}});
    b.attributes = {b.sourceFile("Hello.java")};
    // Names keep their slashes and descriptors stay raw, as Jasmin syntax expects. kAfterListing
    // is wrapped in std::string because two character pointers cannot be added.
    EXPECT_EQ(listInProcess(b.build(), {"-o", "jasmin"}), R"(;
; Output created by Tessor (mailto:tessor@example.org)
;

;Classfile version:
;    Major: 45
;    Minor: 3

.source Hello.java
.class  public Hello
.super  java/lang/Object


.field public static final MAX I = 10

; >> METHOD 1 <<
.method public static main([Ljava/lang/String;)V
    .limit stack 1
    .limit locals 1
    return
.end method
)" + std::string(kAfterListing));
}

TEST(JasminListing, LoopWithLabelsAndDirectives) {
    ClassBuilder b;
    // The goto at 2 jumps forward 6 to 8, and the if_icmplt at 11 jumps back 6 to 5.
    Bytes code = {0x03, 0x3C, 0xA7, 0x00, 0x06, 0x84, 0x01, 0x01, 0x1B, 0x10, 0x0A, 0xA1, 0xFF, 0xFA, 0xB1};
    // The variable's range starts at 2 and runs 13 bytes to 15, one past the return at 14, so a
    // label is needed after the last instruction.
    Bytes attr = b.code(2, 2, code, {},
                        {b.lineNumbers({{0, 3}, {2, 4}, {14, 6}}), b.localVariables({{2, 13, b.utf8("i"), b.utf8("I"), 1}})});
    // Labels are numbered by address, not by first use: 2, 5, 8 and 15 become Label1 to Label4,
    // although the goto to 8 comes before the branch to 5. Label1 and Label4 serve only the .var
    // range. At offset 2 the .line and .var directives precede the label.
    EXPECT_EQ(codeListing(b, attr, true), R"(    .limit stack 2
    .limit locals 2
.line 3
    iconst_0
    istore_1
.line 4
.var 1 is i I from Label1 to Label4
Label1:
    goto Label3
Label2:
    iinc 1 1
Label3:
    iload_1
    bipush 10
    if_icmplt Label2
.line 6
    return
Label4:)");
}

} // namespace
