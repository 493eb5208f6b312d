// The assembler listing reads back as the same class: floating constants in Java's forms
// (checked against the JDK's own Float.toString / Double.toString), the assembler's words
// for infinities and NaN, class literals by internal name, and .catch lines in table order.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "jasmin/constants.h"
#include "jasmin/jasmin.h"
#include "jasmin/refs.h"
#include "listing/constants.h"
#include "render/constant_text.h"
#include "render/javafloat.h"
#include "support/model.h"

using namespace testing_support;
using namespace tessor;

namespace {

// Every row of the table that data/JavaFloatTable.java wrote with the JDK.
TEST(JavaFloatText, MatchesTheJdkOnEveryRowOfItsTable) {
    std::ifstream in(std::string(TESSOR_SOURCE_DIR) + "/tests/unit/data/javafloat.txt");
    ASSERT_TRUE(in) << "tests/unit/data/javafloat.txt is missing";
    std::string kind, hex, want;
    std::size_t rows = 0, floats = 0, wrong = 0;
    while (in >> kind >> hex >> want) {
        ++rows;
        const std::uint64_t bits = std::stoull(hex, nullptr, 16);
        std::string got;
        if (kind == "f") {
            ++floats;
            got = std::string(javaFloatText(std::bit_cast<float>(static_cast<std::uint32_t>(bits))).view());
        } else {
            got = std::string(javaDoubleText(std::bit_cast<double>(bits)).view());
        }
        if (got != want && ++wrong <= 10)
            ADD_FAILURE() << kind << " " << hex << ": wrote " << got << ", Java writes " << want;
    }
    EXPECT_EQ(wrong, 0u);
    // The table holds both kinds in the tens of thousands; a truncated file fails here.
    EXPECT_GT(floats, 10000u);
    EXPECT_GT(rows - floats, 10000u);
}

struct FloatCase {
    float value;
    const char* java;
    const char* jasmin;
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.java; }

class FloatForms : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatForms, JavaAndAssemblerForms) {
    EXPECT_EQ(javaFloatText(GetParam().value).view(), GetParam().java);
    EXPECT_EQ(jasminFloatText(GetParam().value).view(), GetParam().jasmin);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, FloatForms,
    ::testing::Values(FloatCase{1.0f, "1.0", "1.0"}, FloatCase{3.14159265f, "3.1415927", "3.1415927"},
                      FloatCase{1e10f, "1.0E10", "1.0E10"}, FloatCase{0.1f, "0.1", "0.1"},
                      FloatCase{-0.0f, "-0.0", "-0.0"}, FloatCase{0.0f, "0.0", "0.0"},
                      FloatCase{1e-3f, "0.001", "0.001"}, FloatCase{9999999.0f, "9999999.0", "9999999.0"},
                      FloatCase{1e7f, "1.0E7", "1.0E7"}, FloatCase{123456.0f, "123456.0", "123456.0"},
                      FloatCase{std::numeric_limits<float>::max(), "3.4028235E38", "3.4028235E38"},
                      FloatCase{std::numeric_limits<float>::denorm_min(), "1.4E-45", "1.4E-45"},
                      FloatCase{std::numeric_limits<float>::infinity(), "Infinity", "+FloatInfinity"},
                      FloatCase{-std::numeric_limits<float>::infinity(), "-Infinity", "-FloatInfinity"},
                      FloatCase{std::numeric_limits<float>::quiet_NaN(), "NaN", "+FloatNaN"},
                      FloatCase{std::bit_cast<float>(0xFFC00001u), "NaN", "+FloatNaN"}));

struct DoubleCase {
    double value;
    const char* java;
    const char* jasmin;
};
void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.java; }

class DoubleForms : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleForms, JavaAndAssemblerForms) {
    EXPECT_EQ(javaDoubleText(GetParam().value).view(), GetParam().java);
    EXPECT_EQ(jasminDoubleText(GetParam().value).view(), GetParam().jasmin);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DoubleForms,
    ::testing::Values(DoubleCase{3.141592653589793, "3.141592653589793", "3.141592653589793"},
                      DoubleCase{1e-5, "1.0E-5", "1.0E-5"}, DoubleCase{0.0001, "1.0E-4", "1.0E-4"},
                      DoubleCase{1234567.0, "1234567.0", "1234567.0"}, DoubleCase{2.5, "2.5", "2.5"},
                      DoubleCase{-0.0, "-0.0", "-0.0"}, DoubleCase{1e21, "1.0E21", "1.0E21"},
                      DoubleCase{2e23, "2.0E23", "2.0E23"},
                      // One digit would read back (5E-324); Java takes the closer two-digit one.
                      DoubleCase{4.9e-324, "4.9E-324", "4.9E-324"},
                      DoubleCase{std::numeric_limits<double>::max(), "1.7976931348623157E308",
                                 "1.7976931348623157E308"},
                      DoubleCase{std::numeric_limits<double>::infinity(), "Infinity", "+DoubleInfinity"},
                      DoubleCase{-std::numeric_limits<double>::infinity(), "-Infinity", "-DoubleInfinity"},
                      DoubleCase{std::numeric_limits<double>::quiet_NaN(), "NaN", "+DoubleNaN"},
                      DoubleCase{std::bit_cast<double>(0x7FF0000000000001ull), "NaN", "+DoubleNaN"}));

// The operand of ldc / ldc_w / ldc2_w and the value of .field, by kind of constant.
struct ConstantCase {
    const char* name;
    unsigned (*add)(ClassBuilder&);
    const char* jasmin;
    const char* shared; // showConstant, which the default listing keeps
};
void PrintTo(const ConstantCase& c, std::ostream* os) { *os << c.name; }

class JasminConstants : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(JasminConstants, ReadBackAsTheSameConstant) {
    ClassBuilder b;
    const unsigned index = GetParam().add(b);
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showConstant_jasmin(cx, static_cast<u2>(index)); }), GetParam().jasmin);
    EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showConstant(cx, static_cast<u2>(index)); }), GetParam().shared);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JasminConstants,
    ::testing::Values(
        ConstantCase{"float_one", [](ClassBuilder& b) { return b.floating(1.0f); }, "1.0", "1"},
        ConstantCase{"float_pi", [](ClassBuilder& b) { return b.floating(3.14159265f); }, "3.1415927", "3.14159"},
        ConstantCase{"float_nan", [](ClassBuilder& b) { return b.floatBits(0x7FC00000u); }, "+FloatNaN", "NaN"},
        ConstantCase{"double_min",
                     [](ClassBuilder& b) { return b.doubleValue(std::numeric_limits<double>::denorm_min()); },
                     "4.9E-324", "4.94066e-324"},
        ConstantCase{"double_inf",
                     [](ClassBuilder& b) { return b.doubleValue(-std::numeric_limits<double>::infinity()); },
                     "-DoubleInfinity", "-Inf"},
        ConstantCase{"class", [](ClassBuilder& b) { return b.cls("java/lang/String"); }, "java/lang/String",
                     "String"},
        ConstantCase{"array_class", [](ClassBuilder& b) { return b.cls("[Ljava/lang/String;"); },
                     "[Ljava/lang/String;", "String[]"},
        ConstantCase{"package_class", [](ClassBuilder& b) { return b.cls("mypkg/Thing"); }, "mypkg/Thing",
                     "mypkg.Thing"},
        ConstantCase{"int", [](ClassBuilder& b) { return b.integer(-5); }, "-5", "-5"},
        ConstantCase{"long", [](ClassBuilder& b) { return b.longValue(-1); }, "-1", "-1"},
        ConstantCase{"string", [](ClassBuilder& b) { return b.string("a\"b"); }, "\"a\\\"b\"", "\"a\\\"b\""},
        ConstantCase{"out_of_pool", [](ClassBuilder&) { return 200u; }, "", ""},
        ConstantCase{"class_without_text", [](ClassBuilder& b) { return b.raw({7, 0, 1}); }, "", ""},
        // The listings end a text at its first zero byte; the assembler listing writes all of it.
        ConstantCase{"class_with_zero_byte",
                     [](ClassBuilder& b) { return b.cls(std::string("a/b\0c", 5)); }, "=a/b\\x00c", "a.b"}));

// A pool entry of tag with u2 operands.
unsigned entry(ClassBuilder& b, std::uint8_t tag, std::initializer_list<unsigned> words) {
    Out e;
    e.u1(tag);
    for (unsigned w : words)
        e.u2(w);
    return b.raw(e.b);
}

// A member reference's operands: the parts that cannot be reached print nothing between the
// separators, and only a missing method descriptor makes the reference unwritable. A name
// with a zero byte or a character that cannot stand where it is follows "=". By value and
// by index alike.
TEST(JasminConstants, MemberReferenceParts) {
    ClassBuilder b;
    const unsigned num = b.integer(3), owner = b.cls("A"), f = b.utf8("f");
    const unsigned noType = entry(b, 12, {f, num}), noArgs = b.nameAndType("g", "()V");
    const struct {
        unsigned index;
        bool field;
        const char* printed;
        bool writable;
    } cases[] = {
        {b.fieldref("A", "f", "I"), true, " A/f I", true},
        {entry(b, 10, {owner, noType}), false, " A/f", false},
        {entry(b, 9, {owner, noType}), true, " A/f ", true},
        {entry(b, 10, {owner, num}), false, " A/", true},
        {entry(b, 10, {num, noArgs}), false, " /g()V", true},
        {entry(b, 12, {f, b.utf8("()V")}), false, " /", true},
        {entry(b, 10, {owner, entry(b, 12, {b.utf8(std::string("ab\0cd", 5)), b.utf8("()V")})}), false,
         " A/=ab\\x00cd()V", false},
        {b.interfaceMethodref("a.B", "m", "()V"), false, " =a\\u002EB/m()V", false},
        {b.fieldref("a.B", "m", "I"), true, " =a\\u002EB/m I", false},
    };
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    StringWriter w;
    const PrinterContext cx(*m, w.writer, modeOf(options));
    for (const auto& c : cases) {
        const u2 index = static_cast<u2>(c.index);
        const ConstantView v = resolveConstant(*m, index);
        EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showMemberRef_jasmin(cx, index, c.field); }), c.printed) << c.index;
        EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showMemberRef_jasmin(cx, v, c.field); }), c.printed) << c.index;
        EXPECT_EQ(writableMemberRef_jasmin(cx, index, c.field), c.writable) << c.index;
        EXPECT_EQ(writableMemberRef_jasmin(v, c.field), c.writable) << c.index;
    }
}

TEST(JasminConstants, FieldValueAndLdcOperands) {
    ClassBuilder b;
    b.thisClass = b.cls("K");
    b.superClass = b.cls("java/lang/Object");
    b.fields.push_back({0x18, b.utf8("F"), b.utf8("F"), {b.constantValue(b.floating(1e10f))}});
    b.fields.push_back({0x18, b.utf8("D"), b.utf8("D"), {b.constantValue(b.doubleValue(-0.0))}});
    const unsigned f = b.floating(1.0f), cls = b.cls("[[I"), d = b.doubleValue(1e-5);
    b.methods.push_back({0x09, b.utf8("m"), b.utf8("()V"),
                         {b.code(2, 0,
                                 {0x12, static_cast<std::uint8_t>(f), 0x13, 0, static_cast<std::uint8_t>(cls), 0x14, 0,
                                  static_cast<std::uint8_t>(d), 0xB1})}});
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showFields_jasmin(cx); }),
              ".field static final F F = 1.0E10\n.field static final D D = -0.0");
    const auto* code = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showCode_jasmin(cx, *code); }),
              "    ldc 1.0\n    ldc_w [[I\n    ldc2_w 1.0E-5\n    return");
}

// .catch lines: where each one stands for a table of (start, end, handler) over code of
// eight nops and a return (offsets 0 to 8).
struct CatchCase {
    const char* name;
    std::vector<ExceptionEntry> table;
    const char* listing;
};
void PrintTo(const CatchCase& c, std::ostream* os) { *os << c.name; }

class CatchOrder : public ::testing::TestWithParam<CatchCase> {};

TEST_P(CatchOrder, KeepsTheTableOrder) {
    ClassBuilder b;
    Bytes nops(8, 0x00);
    nops.push_back(0xB1);
    b.methods.push_back({0x09, b.utf8("m"), b.utf8("()V"), {b.code(0, 0, nops, GetParam().table)}});
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    const auto* code = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
    ASSERT_NE(code, nullptr);
    std::string listing = printed(*m, [&](const ListingContext& cx) { showCode_jasmin(cx, *code); });
    EXPECT_EQ(listing, GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CatchOrder,
    ::testing::Values(
        // Ascending start_pc: every line at its own start, as ever.
        CatchCase{"ascending",
                  {{1, 3, 8, 0}, {2, 3, 8, 0}},
                  "    nop\n"
                  ".catch all from Label1 to Label3 using Label4\n"
                  "Label1:\n    nop\n"
                  ".catch all from Label2 to Label3 using Label4\n"
                  "Label2:\n    nop\nLabel3:\n    nop\n    nop\n    nop\n    nop\n    nop\nLabel4:\n    return"},
        // Nested blocks: the inner handler (later start) comes first in the table, so the
        // outer one's line waits for it and follows it.
        CatchCase{"nested",
                  {{4, 5, 8, 0}, {2, 6, 7, 0}},
                  "    nop\n    nop\n"
                  "Label1:\n    nop\n    nop\n"
                  ".catch all from Label2 to Label3 using Label6\n"
                  ".catch all from Label1 to Label4 using Label5\n"
                  "Label2:\n    nop\nLabel3:\n    nop\nLabel4:\n    nop\nLabel5:\n    nop\nLabel6:\n    return"},
        // The running maximum: the third entry starts before the second and goes with it,
        // the fourth starts later again and stands at its own start.
        CatchCase{"running_maximum",
                  {{3, 4, 8, 0}, {5, 6, 8, 0}, {0, 6, 8, 0}, {6, 7, 8, 0}},
                  "Label1:\n    nop\n    nop\n    nop\n"
                  ".catch all from Label2 to Label3 using Label7\n"
                  "Label2:\n    nop\nLabel3:\n    nop\n"
                  ".catch all from Label4 to Label5 using Label7\n"
                  ".catch all from Label1 to Label5 using Label7\n"
                  "Label4:\n    nop\n"
                  ".catch all from Label5 to Label6 using Label7\n"
                  "Label5:\n    nop\nLabel6:\n    nop\nLabel7:\n    return"}));

} // namespace

namespace {

template <typename T>
bool readsBack(T v, std::string_view text) {
    T back{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size() && back == v;
}

// Powers of two are where the values rounding to a float lie lopsided around it; every
// text, there and in between, reads back as the value it was written for.
TEST(JavaFloatText, EveryPowerOfTwoReadsBack) {
    for (int e = -149; e <= 127; ++e) {
        const float v = std::ldexp(1.0f, e);
        EXPECT_TRUE(readsBack(v, javaFloatText(v).view())) << e;
        EXPECT_TRUE(readsBack(std::nextafter(v, 0.0f), javaFloatText(std::nextafter(v, 0.0f)).view())) << e;
    }
    for (int e = -1074; e <= 1023; ++e) {
        const double v = std::ldexp(1.0, e);
        EXPECT_TRUE(readsBack(v, javaDoubleText(v).view())) << e;
        EXPECT_TRUE(readsBack(std::nextafter(v, 0.0), javaDoubleText(std::nextafter(v, 0.0)).view())) << e;
    }
}

} // namespace
