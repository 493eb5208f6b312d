// Two classes listed at once through the library, each through a context of its own with a
// writer of its own: what one listing holds (its writer, its mode, the declarations it keeps)
// never reaches the other, however their steps interleave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "driver/driver.h"
#include "jasmin/jasmin.h"
#include "listing/listing.h"
#include "support/model.h"
#include "support/run.h"

using namespace testing_support;
using namespace tessor;

namespace {

// A class name with fields a and b, and methods whose code refers to the pool: a call, a
// field read, a string constant; their declarations differ from one class to the other.
Bytes sample(const std::string& name, const std::string& method, unsigned major) {
    ClassBuilder b = publicClass(name, major);
    const unsigned field = b.fieldref(name, "count", "I");
    const unsigned call = b.methodref(name, method, "(I)I");
    const unsigned text = b.string(name + " text");
    b.fields.push_back({0x0002, b.utf8("count"), b.utf8("I"), {}});
    b.fields.push_back({0x0019, b.utf8("NAME"), b.utf8("Ljava/lang/String;"), {}});
    b.methods.push_back({0x0001, b.utf8(method), b.utf8("(I)I"), {b.code(2, 2, {0x1B, 0x04, 0x60, 0xAC})}});
    b.methods.push_back({0x0001, b.utf8("run"), b.utf8("()V"),
                         {b.code(2, 1,
                                 {0x2A, 0xB4, 0, static_cast<std::uint8_t>(field),              // aload_0, getfield
                                  0x2A, 0x10, 7, 0xB6, 0, static_cast<std::uint8_t>(call), 0x57, // invokevirtual, pop
                                  0x12, static_cast<std::uint8_t>(text), 0x57, 0xB1})}});        // ldc, pop, return
    b.attributes = {b.sourceFile(name + ".java")};
    return b.build();
}

// The listing the program writes for bytes alone with args, without the driver's line end.
std::string alone(const Bytes& bytes, const std::vector<std::string>& args) {
    std::string listed = listInProcess(bytes, args);
    EXPECT_FALSE(listed.empty());
    if (!listed.empty())
        listed.pop_back();
    return listed;
}

TEST(PrinterContext, TwoClassesAtOnceEachIntoItsOwnWriter) {
    const Bytes alpha = sample("Alpha", "next", 52), beta = sample("Beta", "previous", 52);
    for (const bool modern : {false, true}) {
        SCOPED_TRACE(modern ? "-m" : "without -m");
        const std::vector<std::string> args = modern ? std::vector<std::string>{"-m"} : std::vector<std::string>{};
        const std::string alphaAlone = alone(alpha, args), betaAlone = alone(beta, args);
        ASSERT_NE(alphaAlone, betaAlone);
        EXPECT_NE(alphaAlone.find("next"), std::string::npos) << alphaAlone;
        EXPECT_NE(betaAlone.find("previous"), std::string::npos) << betaAlone;

        const OptionScope scope(static_cast<std::uint8_t>(OPT_LVT | OPT_LNT | (modern ? OPT_MODERN : 0)));
        const Model a = readModel(alpha), b = readModel(beta);
        ASSERT_TRUE(a && b);
        const Mode mode = modeOf(options);
        // Whole listings, one after the other, while both contexts live.
        StringWriter wa, wb;
        const PrinterContext ca(*a, wa.writer, mode), cb(*b, wb.writer, mode);
        showClassFile_default(ca);
        showClassFile_default(cb);
        EXPECT_EQ(wa.written(), alphaAlone);
        EXPECT_EQ(wb.written(), betaAlone);

        // Their parts interleaved, each part into a writer of its own: the member summary
        // builds each method's declaration and, with -m, the listing keeps it for the
        // "Method" header that comes later.
        StringWriter fa, fb, ma, mb;
        KeptDeclarations ka, kb;
        showFields(ListingContext(PrinterContext(*a, fa.writer, mode), &ka));
        showFields(ListingContext(PrinterContext(*b, fb.writer, mode), &kb));
        showMethods(ListingContext(PrinterContext(*b, mb.writer, mode), &kb));
        showMethods(ListingContext(PrinterContext(*a, ma.writer, mode), &ka));
        for (const auto& [part, whole] : {std::pair{fa.written(), alphaAlone}, std::pair{ma.written(), alphaAlone},
                                           std::pair{fb.written(), betaAlone}, std::pair{mb.written(), betaAlone}}) {
            EXPECT_GT(part.size(), 20u);
            EXPECT_NE(whole.find(part), std::string::npos) << part;
        }
        EXPECT_EQ(ka.methods.size(), modern ? 2u : 0u);
    }
}

TEST(PrinterContext, ModesAndFormatsSideBySide) {
    // The same class in the default listing with and without -m, and in the assembler
    // listing, through three contexts that live at once: each follows its own mode.
    const Bytes alpha = sample("Alpha", "next", 52);
    const OptionScope scope(OPT_LVT | OPT_LNT | OPT_MODERN); // reads what both modes list
    const Model a = readModel(alpha);
    ASSERT_TRUE(a);
    StringWriter early, today, jasmin;
    const PrinterContext ce(*a, early.writer, modeOf(OPT_LVT | OPT_LNT));
    const PrinterContext ct(*a, today.writer, modeOf(OPT_LVT | OPT_LNT | OPT_MODERN));
    const PrinterContext cj(*a, jasmin.writer, modeOf(OPT_LVT | OPT_LNT));
    showClassFile_default(ct);
    showClassFile_jasmin(cj);
    showClassFile_default(ce);
    EXPECT_EQ(early.written(), alone(alpha, {}));
    EXPECT_EQ(today.written(), alone(alpha, {"-m"}));
    EXPECT_EQ(jasmin.written(), alone(alpha, {"-o", "jasmin"}));
}

} // namespace
