// Today's mode (-m) on the command line: no banner, exact numbers, error lines that name
// their file and the system's reason, nothing but progress and errors on standard error, and
// an exit status that tells; without -m the early behaviour.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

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
    struct Case {
        std::vector<std::string> args;
        std::string input; // standard input
        std::string out, err;
        int status;
    };
    const std::vector<Case> cases = {
        {{"-m", "Good"}, "", good, "", 0},
        {{"-m", "-v", "Good"}, "", good, "Disassembling \"Good.class\".\n", 0},
        {{"-m", "Good", "Missing.class"}, "", good,
         "Error: Can't open file \"Missing.class\" (No such file or directory)\n", 2},
        {{"-m", "-v", "Missing.class", "Good"}, "", good,
         "Error: Can't open file \"Missing.class\" (No such file or directory)\nDisassembling \"Good.class\".\n", 2},
        // A name that names no file and is a class name is looked for as a class.
        {{"-m", "Good", "Missing"}, "", good, "Error: Class not found \"Missing\"\n", 2},
        {{"-m", "Short"}, "", "", "Error: Unexpected EOF \"Short.class\"\n", 2},
        {{"-m", "NotClass"}, "", "", "Error: File is not a java class file \"NotClass.class\"\n", 2},
        {{"-m", "Dir"}, "", "", "Error: Cannot read file \"Dir.class\" (Is a directory)\n", 2},
        {{"-m", "-"}, "\xCA\xFE", "", "Error: Unexpected EOF \"-\"\n", 2},
        {{"-m", "-"}, text(f.good), good, "", 0},
        // A name that exists is opened as given, whatever it ends in.
        {{"-m", "fake.jar"}, "", "", "Error: File is not a java class file \"fake.jar\"\n", 2},
        {{"-m", "Plain"}, "", good, "", 0},
        {{"-m", "Plain.class"}, "", "", "Error: Unexpected EOF \"Plain.class\"\n", 2},
        {{"-n", "pool", "-m", "Good"}, "", good, "", 0},
        // Without -m: the early lines, a line end after each listing, and status 0.
        {{"Good", "Missing"}, "", f.goodEarly, "\nError: Can't open file \"Missing.class\"\n", 0},
        {{"Short"}, "", "", "Error: Unexpected EOF\n", 0},
        {{"fake.jar"}, "", "", "Error: Can't open file \"fake.jar.class\"\n", 0},
        {{"Plain"}, "", "", "Error: Unexpected EOF\n", 0},
        {{"Dir"}, "", "", "Error: Cannot read file\n", 0},
        {{"-m", "-x", "Good"}, "", "", "tessor: invalid option -- 'x'\n" + kUsage, 1},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& a : c.args)
            label += a + " ";
        SCOPED_TRACE(label);
        auto r = runTessor(c.args, f.dir.path, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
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
