// Today's mode (-m) on the command line: no banner, exact numbers, error lines that name
// their file and the system's reason, nothing but progress and errors on standard error, and
// an exit status that tells; without -m the early behaviour.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "cli/cli_helpers.h"
#include "support/run_table.h"

namespace cli_tests {
namespace {

using testing_support::expectRuns;
using testing_support::runTessor;
using testing_support::TempDir;

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct Files {
    TempDir dir;
    std::string goodEarly; // Good's default listing without -m
    Bytes good;
    Files() {
        ClassBuilder b = classWithMethods("Good", {"run"});
        b.attributes.push_back(b.sourceFile("Good.java"));
        good = b.build();
        dir.write("Good.class", good);
        dir.write("Short.class", prefix(good, 20));
        dir.write("NotClass.class", {'n', 'o', 't', ' ', 'a', ' ', 'c', 'l', 'a', 's', 's'});
        ::mkdir((dir.path + "/Dir.class").c_str(), 0755);
        dir.write("fake.jar", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'a', 'r', '\n'});
        dir.write("Plain", good); // a class file by a name without ".class"
        dir.write("Plain.class", prefix(good, 20));
        goodEarly = runTessor({"Good"}, dir.path).out;
    }
};

TEST(TodaysMode, StatusLinesAndExitStatus) {
    Files f;
    // Today's listing: no banner, the class line as Java declares it, and the member summary
    // that the early listing gives a class with fields only.
    std::string good = f.goodEarly.substr(kBanner.size());
    good.replace(good.find("public class Good extends Object"), 32, "public class Good");
    good.insert(good.find("{\n") + 2, "    public void run();\n");
    const std::vector<testing_support::RunCase> cases = {
        {{"-m", "Good"}, good, "", 0},
        {{"-m", "-v", "Good"}, good, "Disassembling \"Good.class\".\n", 0},
        {{"-m", "Good", "Missing.class"}, good,
         "Error: Can't open file \"Missing.class\" (No such file or directory)\n", 2},
        {{"-m", "-v", "Missing.class", "Good"}, good,
         "Error: Can't open file \"Missing.class\" (No such file or directory)\nDisassembling \"Good.class\".\n", 2},
        // A name that names no file and is a class name is looked for as a class.
        {{"-m", "Good", "Missing"}, good, "Error: Class not found \"Missing\"\n", 2},
        {{"-m", "Short"}, "", "Error: Unexpected EOF \"Short.class\"\n", 2},
        {{"-m", "NotClass"}, "", "Error: File is not a java class file \"NotClass.class\"\n", 2},
        {{"-m", "Dir"}, "", "Error: Cannot read file \"Dir.class\" (Is a directory)\n", 2},
        {{"-m", "-"}, "", "Error: Unexpected EOF \"-\"\n", 2, "\xCA\xFE"},
        {{"-m", "-"}, good, "", 0, text(f.good)},
        // A name that exists is opened as given, whatever it ends in.
        {{"-m", "fake.jar"}, "", "Error: File is not a java class file \"fake.jar\"\n", 2},
        {{"-m", "Plain"}, good, "", 0},
        {{"-m", "Plain.class"}, "", "Error: Unexpected EOF \"Plain.class\"\n", 2},
        {{"-n", "pool", "-m", "Good"}, good, "", 0},
        // Without -m: the early lines, a line end after each listing, and status 0.
        {{"Good", "Missing"}, f.goodEarly, "\nError: Can't open file \"Missing.class\"\n", 0},
        {{"Short"}, "", "Error: Unexpected EOF\n", 0},
        {{"fake.jar"}, "", "Error: Can't open file \"fake.jar.class\"\n", 0},
        {{"Plain"}, "", "Error: Unexpected EOF\n", 0},
        {{"Dir"}, "", "Error: Cannot read file\n", 0},
        {{"-m", "-x", "Good"}, "", "tessor: invalid option -- 'x'\n" + kUsage, 1},
    };
    expectRuns(cases, f.dir.path);
}

// -m -n pool: every instruction that names a pool entry (a constant, a field, a method, an
// interface method with its count, a class, an array class with its dimensions) gives the
// constant without its index, and nothing else of the listing changes.
TEST(TodaysMode, NoPoolIndexLeavesOutEveryOperandsIndex) {
    ClassBuilder b = classWithMethods("Pooled");
    const unsigned number = b.integer(100000), text = b.string("hello"), big = b.longValue(1);
    const unsigned field = b.fieldref("Pooled", "count", "I"), method = b.methodref("Pooled", "next", "(I)I");
    const unsigned call = b.interfaceMethodref("java/lang/Runnable", "run", "()V");
    const unsigned type = b.cls("java/lang/Runnable"), array = b.cls("[[I");
    const auto lo = [](unsigned i) { return static_cast<std::uint8_t>(i); };
    const Bytes code = {0x12, lo(number), 0x57,                   // ldc, pop
                        0x13, 0, lo(text), 0x57,                  // ldc_w, pop
                        0x14, 0, lo(big), 0x58,                   // ldc2_w, pop2
                        0x2A, 0xB4, 0, lo(field), 0x57,           // aload_0, getfield, pop
                        0x2A, 0x04, 0xB6, 0, lo(method), 0x57,    // aload_0, iconst_1, invokevirtual, pop
                        0xBB, 0, lo(type), 0x59,                  // new, dup
                        0xB9, 0, lo(call), 1, 0,                  // invokeinterface
                        0x2A, 0xC0, 0, lo(type), 0x57,            // aload_0, checkcast, pop
                        0x04, 0x04, 0xC5, 0, lo(array), 2, 0x57,  // multianewarray, pop
                        0xB1};
    b.methods.push_back({0x0001, b.utf8("work"), b.utf8("()V"), {b.code(4, 1, code)}});
    TempDir dir;
    dir.write("Pooled.class", b.build());
    const auto withIndices = runTessor({"-m", "Pooled"}, dir.path);
    const auto without = runTessor({"-m", "-n", "pool", "Pooled"}, dir.path);
    ASSERT_EQ(withIndices.status, 0);
    ASSERT_EQ(without.status, 0);
    std::string expected;
    std::size_t indices = 0;
    for (std::size_t i = 0; i < withIndices.out.size(); ++i) {
        if (withIndices.out.compare(i, 2, " #") == 0 && i + 2 < withIndices.out.size() &&
            std::isdigit(static_cast<unsigned char>(withIndices.out[i + 2]))) {
            i += 2;
            while (i + 1 < withIndices.out.size() && std::isdigit(static_cast<unsigned char>(withIndices.out[i + 1])))
                ++i;
            ++indices;
            continue;
        }
        expected += withIndices.out[i];
    }
    EXPECT_EQ(indices, 9u) << withIndices.out;
    EXPECT_EQ(without.out, expected);
    EXPECT_EQ(without.out.find('#'), std::string::npos) << without.out;
    for (const char* line : {"ldc <Int 100000>", "ldc_w <String \"hello\">", "ldc2_w <Long 1>", "getfield <Field Pooled.count:int>",
                             "invokevirtual <Method Pooled.next(int):int>", "new <Class java.lang.Runnable>",
                             "invokeinterface <InterfaceMethod java.lang.Runnable.run():void> count 1",
                             "checkcast <Class java.lang.Runnable>", "multianewarray dim 2 <Class int[][]>"})
        EXPECT_NE(without.out.find(line), std::string::npos) << line << "\n" << without.out;
}

// A listing that begins with its first line of its own: "Compiled from", or for a class
// without a source file "Major version:".
TEST(TodaysMode, NoBanner) {
    ClassBuilder b = classWithMethods("Bare");
    TempDir dir;
    dir.write("Bare.class", b.build());
    auto r = runTessor({"-m", "Bare"}, dir.path);
    EXPECT_EQ(r.out.rfind("Major version: 45\nMinor version: 3\n\npublic class Bare\n{\n}\n", 0), 0u)
        << r.out;
    auto jasmin = runTessor({"-m", "-o", "jasmin", "Bare"}, dir.path);
    EXPECT_EQ(jasmin.out.rfind(kJasminHeader, 0), 0u);
}

// Floating constants in the default listing as Java writes them, with -m only.
TEST(TodaysMode, ExactNumbers) {
    struct Case {
        std::function<unsigned(ClassBuilder&)> constant;
        std::string early, modern;
    };
    const std::vector<Case> cases = {
        {[](ClassBuilder& b) { return b.doubleValue(3.141592653589793); }, "<Double 3.14159>", "<Double 3.141592653589793>"},
        {[](ClassBuilder& b) { return b.doubleValue(0.30000000000000004); }, "<Double 0.3>", "<Double 0.30000000000000004>"},
        {[](ClassBuilder& b) { return b.floating(3.4028235e38f); }, "<Float 3.40282e+38>", "<Float 3.4028235E38>"},
        {[](ClassBuilder& b) { return b.doubleValue(1e-10); }, "<Double 1e-10>", "<Double 1.0E-10>"},
        {[](ClassBuilder& b) { return b.floating(2.0f); }, "<Float 2>", "<Float 2.0>"},
        {[](ClassBuilder& b) { return b.floatBits(0xFF800000u); }, "<Float -Inf>", "<Float -Infinity>"},
        {[](ClassBuilder& b) { return b.floatBits(0x7FC00000u); }, "<Float NaN>", "<Float NaN>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modern);
        ClassBuilder b = classWithMethods("Num");
        const unsigned k = c.constant(b);
        const bool wide = b.pool[k].front() == 6;
        Member m;
        m.flags = 0x0009;
        m.name = b.utf8("m");
        m.descriptor = b.utf8("()V");
        m.attributes = {b.code(2, 0, wide ? Bytes{0x14, 0, static_cast<unsigned char>(k), 0x58, 0xB1}
                                          : Bytes{0x13, 0, static_cast<unsigned char>(k), 0x57, 0xB1})};
        b.methods.push_back(m);
        TempDir dir;
        dir.write("Num.class", b.build());
        EXPECT_NE(runTessor({"Num"}, dir.path).out.find(" " + c.early + "\n"), std::string::npos);
        const std::string out = runTessor({"-m", "Num"}, dir.path).out;
        EXPECT_NE(out.find(" " + c.modern + "\n"), std::string::npos) << out;
    }
}

// invokeinterface with its count as javap gives it, and its fourth byte, zero in a class the
// JVM takes, only when it is not zero (javap hides it whatever it is).
TEST(TodaysMode, InterfaceCallCountAndFourthByte) {
    struct Case {
        unsigned count, fourth;
        std::string tail;
    };
    const Case cases[] = {
        {1, 0, " count 1\n"},
        {2, 0, " count 2\n"},
        {1, 1, " count 1 reserved val: \\x01\n"},
        {1, 0xAB, " count 1 reserved val: \\xAB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        ClassBuilder b = classWithMethods("Call");
        const unsigned size = b.interfaceMethodref("java/util/List", "size", "()I");
        Member m;
        m.flags = 0x0009;
        m.name = b.utf8("m");
        m.descriptor = b.utf8("(Ljava/util/List;)V");
        m.attributes = {b.code(1, 1, Bytes{0x2A, 0xB9, 0, static_cast<unsigned char>(size), static_cast<unsigned char>(c.count),
                                           static_cast<unsigned char>(c.fourth), 0x57, 0xB1})};
        b.methods.push_back(m);
        TempDir dir;
        dir.write("Call.class", b.build());
        const std::string out = runTessor({"-m", "Call"}, dir.path).out;
        const std::string line = "    1 invokeinterface #" + std::to_string(size) +
                                 " <InterfaceMethod java.util.List.size():int>" + c.tail;
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
}

} // namespace
} // namespace cli_tests
