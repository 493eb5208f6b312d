// Two edges of the class header and the pool, each compared as a whole listing in both forms:
// a class without a superclass (super_class 0), and references to the index one past the
// last pool entry (equal to constant_pool_count).
#include <gtest/gtest.h>

#include "base/options.h"
#include "driver/driver.h"
#include "jasmin/jasmin.h"
#include "listing/listing.h"
#include "support/model.h"

using namespace testing_support;
using namespace tessor;

namespace {

// The listing of m in the default form, or with jasmin in the assembler form.
std::string listing(const ClassFile& m, bool jasmin) {
    return printed(m, modeOf(OPT_LVT | OPT_LNT), [&](const ListingContext& cx) {
        if (jasmin)
            showClassFile_jasmin(cx);
        else
            showClassFile_default(cx);
    });
}

const std::string kBanner = "------- TESSOR (Tue 12-11-1996) --------\n"
                            "     Written by the Tessor developers\n"
                            "      e-mail: tessor@example.org\n"
                            "----------------------------------------\n";
const std::string kJasminHeader = ";\n; Output created by Tessor (mailto:tessor@example.org)\n;\n";

// Only java/lang/Object has no superclass: the name stands literally, unabbreviated, in each
// form's spelling (this_class, a pool reference, is abbreviated as usual).
TEST(ClassHeader, SuperClassZeroNamesObjectInBothListings) {
    ClassBuilder b;
    b.thisClass = b.cls("java/lang/Object");
    b.superClass = 0;
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    EXPECT_EQ(listing(*m, false), kBanner + "\n\nMajor version: 45\nMinor version: 3\n\n"
                                            "public class Object extends java.lang.Object\n{\n}\n");
    EXPECT_EQ(listing(*m, true), kJasminHeader + "\n;Classfile version:\n;    Major: 45\n;    Minor: 3\n\n\n"
                                                 ".class  public java/lang/Object\n.super  java/lang/Object\n\n\n");
}

// A pool of constant_pool_count entries ends before index constant_pool_count: a reference to
// it resolves to nothing. To make a lookup one entry too far visible without a sanitizer, the
// storage just past the pool holds a plausible Utf8 entry "GHOST" that was taken off the pool.
TEST(PoolBounds, IndexEqualToCountResolvesToNothing) {
    ClassBuilder b;
    b.thisClass = b.cls("P");
    b.superClass = b.cls("java/lang/Object");
    const unsigned count = b.poolCount() + 3; // the pool after the three entries added below
    Member method;
    method.flags = 0x0009;
    method.name = b.utf8("m");
    method.descriptor = b.utf8("()V");
    // ldc count; getstatic count; new count; return
    const Bytes code = {0x12, static_cast<std::uint8_t>(count), 0xB2, 0x00, static_cast<std::uint8_t>(count),
                        0xBB, 0x00, static_cast<std::uint8_t>(count), 0xB1};
    method.attributes.push_back(b.code(1, 0, code));
    ASSERT_EQ(b.poolCount(), count);
    b.methods.push_back(method);
    b.fields.push_back(Member{0x0008, count, count, {}}); // name and descriptor out of the pool too
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->constant_pool_count, count);
    ASSERT_EQ(m->constant_pool.size(), count);

    static const u1 ghost[] = "GHOST";
    ConstantPoolEntry planted;
    planted.tag = CONSTANT_Utf8;
    planted.length = planted.text_length = 5;
    planted.bytes = ghost;
    m->constant_pool.reserve(count + 1);
    m->constant_pool.push_back(planted);
    m->constant_pool.pop_back();

    const std::string header = "\n\nMajor version: 45\nMinor version: 3\n\n";
    EXPECT_EQ(listing(*m, false), kBanner + header +
                                      "public class P extends Object\n{\n"
                                      "    static  ;\n\n"
                                      "    public static void m();\n\n"
                                      "Method public static void m()\n"
                                      ">> max_stack=1, max_locals=0 <<\n"
                                      "    0 ldc #" + std::to_string(count) + " <Unknown: 0>\n"
                                      "    2 getstatic #" + std::to_string(count) + " <Unknown: 0>\n"
                                      "    5 new #" + std::to_string(count) + " <Unknown: 0>\n"
                                      "    8 return\n}\n");
    EXPECT_EQ(listing(*m, true), kJasminHeader + "\n;Classfile version:\n;    Major: 45\n;    Minor: 3\n\n\n"
                                                 ".class  public P\n.super  java/lang/Object\n\n\n"
                                                 ".field static  \n\n"
                                                 "; >> METHOD 1 <<\n.method public static m()V\n"
                                                 "    .limit stack 1\n    .limit locals 0\n"
                                                 "    ldc = \n    getstatic = / \n    new = \n    return\n"
                                                 ".end method\n");
}

} // namespace
