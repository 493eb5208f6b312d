// tessor-javap: the program under a name that ends in "javap" takes javap's command line and
// writes javap's output. The views are checked against what JDK 25's javap printed for the
// fixtures (tests/fixtures/javap/expected); the command line and the finding of classes
// against javap's texts, streams and exit statuses as observed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_helpers.h"
#include "support/zip_writer.h"

namespace cli_tests {
namespace {

using testing_support::runAs;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::writeZip;

const std::string kJavapFixtures = std::string(TESSOR_FIXTURES) + "/javap";

RunResult javap(const std::vector<std::string>& args, const std::string& dir = ".") {
    return runAs("tessor-javap", args, dir);
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Without the lines that name where and when the class file is.
std::string withoutPlace(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Classfile ", 0) != 0 && line.rfind("  Last modified ", 0) != 0)
            out += line + "\n";
    return out;
}

const char* const kHelpStart = "Usage: javap <options> <classes>\nwhere possible options include:\n";
const char* const kUsage = "Usage: javap <options> <classes>\nuse --help for a list of possible options\n";

// Every option set of the fixtures, against what javap 25 printed for the same classes.
TEST(Javap, ViewsAsJavapPrintsThem) {
    std::ifstream sets(kJavapFixtures + "/option-sets");
    const std::string classes = kJavapFixtures + "/classes";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(classes))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    int checked = 0;
    for (std::string line; std::getline(sets, line);) {
        const std::size_t bar = line.find('|');
        const std::string name = line.substr(0, bar);
        std::vector<std::string> args;
        std::istringstream words(line.substr(bar + 1));
        for (std::string w; words >> w;)
            args.push_back(w);
        args.insert(args.end(), names.begin(), names.end());
        SCOPED_TRACE(name);
        const RunResult r = javap(args, classes);
        EXPECT_EQ(withoutPlace(r.out + r.err), readFile(kJavapFixtures + "/expected/" + name + ".txt"));
        EXPECT_EQ(r.status, 0);
        ++checked;
    }
    EXPECT_EQ(checked, 11);
}

// A module descriptor with -v: the pool's Module and Package entries, the Module attribute's
// tables with their flags, versions and lists, ModulePackages and ModuleMainClass.
// The attributes the reader passes over: ModuleTarget and ModuleResolution as javap knows them,
// made-up ones (of the class, of fields, of methods, of code) as their length and bytes at the
// indent of what holds them.
TEST(Javap, ModuleDescriptorVerbose) {
    for (const char* sub : {"module", "module/jmod", "module/unknown"}) {
        SCOPED_TRACE(sub);
        const std::string dir = kJavapFixtures + "/" + sub;
        const RunResult r = std::string(sub) == "module/unknown" ? javap({"-v", "F.class", "T.class"}, dir)
                                                                 : javap({"-v", "module-info.class"}, dir);
        EXPECT_EQ(withoutPlace(r.out + r.err), readFile(dir + "/verbose.txt"));
        EXPECT_EQ(r.status, 0);
    }
}

// --module-path with --module: the module found in a folder of jars, as a modular jar, in a
// folder of exploded modules (named after their folders), as an exploded module, as an
// automatic module named by its manifest or after its jar, in a later element; without --module, or for a class
// or a module not there, javap's error line and status.
TEST(Javap, ModulePath) {
    const std::string dir = kJavapFixtures + "/module-path";
    std::istringstream cases(readFile(dir + "/cases"));
    int count = 0;
    for (std::string line; std::getline(cases, line); ++count) {
        SCOPED_TRACE(line);
        const std::size_t bar = line.find('|'), bar2 = line.find('|', bar + 1);
        ASSERT_NE(bar2, std::string::npos);
        std::vector<std::string> args;
        std::istringstream words(line.substr(bar2 + 1));
        for (std::string w; words >> w;)
            args.push_back(w);
        const RunResult r = javap(args, dir);
        EXPECT_EQ(withoutPlace(r.out + r.err), readFile(dir + "/expected/" + line.substr(0, bar) + ".txt"));
        EXPECT_EQ(r.status, std::stoi(line.substr(bar + 1, bar2 - bar - 1)));
    }
    EXPECT_EQ(count, 12);
}

// A jar entry's "Last modified" is the entry's own time: its extended timestamp where it has
// one, else its DOS date and time; not the archive file's time.
TEST(Javap, JarEntryShowsItsOwnTime) {
    const std::string dir = kJavapFixtures + "/entry-times";
    const std::pair<const char*, const char*> cases[] = {
        {"dos-time.zip", "  Last modified Feb 3, 2001; size 153 bytes"},
        {"extended-timestamp.zip", "  Last modified Jun 7, 2015; size 153 bytes"},
    };
    // The times are shown in local time: the expected days are UTC's.
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone != nullptr ? zone : "";
    ::setenv("TZ", "UTC", 1);
    for (const auto& [zip, line] : cases)
        for (const char* option : {"-sysinfo", "-v"}) {
            SCOPED_TRACE(std::string(zip) + " " + option);
            const RunResult r = javap({option, "-cp", zip, "F"}, dir);
            EXPECT_NE(r.out.find(std::string("\n") + line + "\n"), std::string::npos) << r.out;
            EXPECT_EQ(r.status, 0);
        }
    if (zone != nullptr)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
}

// The name the program runs under decides: a name that ends in "javap" is javap.
TEST(Javap, TheProgramNameDecides) {
    for (const char* name : {"tessor-javap", "javap", "/usr/local/bin/tessor-javap", "./javap"}) {
        SCOPED_TRACE(name);
        const RunResult r = runAs(name, {"-help"});
        EXPECT_EQ(r.out.rfind(kHelpStart, 0), 0u);
        EXPECT_EQ(r.status, 0);
    }
    for (const char* name : {"tessor", "javapx", "tessor-javap-old"}) {
        SCOPED_TRACE(name);
        const RunResult r = runAs(name, {"-help"});
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage: Tessor"), std::string::npos);
    }
}

struct LineCase {
    std::vector<std::string> args;
    std::string out, err;
    int status;
};

// The command line's texts, streams and exit statuses, as javap 25 writes them.
TEST(Javap, CommandLine) {
    TempDir dir;
    dir.write("A.class", simpleClass("A"));
    const std::string a = "public class A {\n}\n";
    const std::vector<LineCase> cases = {
        {{"-x"}, kUsage, "Error: unknown option: -x\n", 2},
        {{"-x", "-y"}, kUsage, "Error: unknown option: -x\n", 2},
        {{"-cp"}, kUsage, "Error: invalid use of option: -cp\n", 2},
        {{"--class-path"}, kUsage, "Error: invalid use of option: --class-path\n", 2},
        {{"-m"}, kUsage, "Error: no value given for -m\n", 2},
        {{"--module"}, kUsage, "Error: no value given for --module\n", 2},
        {{"--module=java.base"}, kUsage, "Error: unknown option: --module=java.base\n", 2},
        {{"-cp=."}, kUsage, "Error: unknown option: -cp=.\n", 2},
        {{"--help=x"}, kUsage, "Error: unknown option: --help=x\n", 2},
        {{"--system=/no/such/jdk", "A"}, kUsage, "Error: invalid use of option: --system=/no/such/jdk\n", 2},
        {{"-J"}, "", "Error: The -J option should not be followed by a space.\n", 1},
        {{"-c"}, "", "Error: no classes specified\n", 2},
        {{"-verify", "A"}, "", "Error: -verify is not supported by tessor-javap\n", 2},
        {{"A"}, a, "", 0},
        {{"A.class"}, a, "", 0},
        {{"-J-Xmx1g", "-c", "-c", "A"}, a, "", 0},
        {{"--class-path=.", "--multi-release=x", "A"}, a, "", 0},
        {{"-bootclasspath", "/nowhere", "--module-path", "/nowhere", "A"}, a, "", 0},
        {{"no.Such"}, "", "Error: class not found: no.Such\n", 1},
        {{"nofile.class"}, "", "Error: class not found: nofile.class\n", 1},
        // Options end at the first class; the exit status is the last class's.
        {{"A", "-c"}, a, "Error: class not found: -c\n", 1},
        {{"no.Such", "A"}, a, "Error: class not found: no.Such\n", 0},
        {{"-l", "A"}, a,
         "Warning: bad combination of options: -l without -c, line number and local variable tables will not be "
         "printed\n",
         0},
    };
    for (const LineCase& c : cases) {
        std::string label;
        for (const auto& w : c.args)
            label += w + " ";
        SCOPED_TRACE(label);
        const RunResult r = javap(c.args, dir.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(Javap, HelpAndVersion) {
    const RunResult none = javap({});
    EXPECT_EQ(none.out.rfind(kHelpStart, 0), 0u);
    EXPECT_EQ(none.status, 2);
    for (const char* word : {"--help", "-help", "-h", "-?"}) {
        SCOPED_TRACE(word);
        const RunResult r = javap({"-version", word, "A"});
        EXPECT_EQ(r.out, none.out); // help alone, whatever else the line holds
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_NE(none.out.find("   jar:file:///path/to/MyJar.jar!/mypkg/MyClass.class\n"), std::string::npos);
    const RunResult v = javap({"-version"});
    EXPECT_EQ(v.out, "tessor-javap 1.0 (javap 25)\n");
    EXPECT_EQ(v.status, 0);
}

// Classes by name through the class path (directories, jars, wildcards, CLASSPATH), nested
// names, jar: URLs, and the classes of an archive or a directory named as an argument.
TEST(Javap, FindingClasses) {
    TempDir dir;
    std::filesystem::create_directories(dir.path + "/d/p");
    std::filesystem::create_directories(dir.path + "/libs");
    dir.write("d/p/A.class", simpleClass("p/A"));
    dir.write("d/p/A$In.class", simpleClass("p/A$In"));
    dir.write("libs/b.jar", writeZip({{"q/B.class", simpleClass("q/B")}, {"q/C.class", simpleClass("q/C")}}));
    const std::string pa = "public class p.A {\n}\n", pin = "public class p.A$In {\n}\n";
    const std::string qb = "public class q.B {\n}\n", qc = "public class q.C {\n}\n";
    const std::string jar = dir.path + "/libs/b.jar";
    const std::vector<LineCase> cases = {
        {{"-cp", "d", "p.A"}, pa, "", 0},
        {{"-classpath", "d", "p/A"}, pa, "", 0},
        {{"--class-path", "libs/b.jar:d", "p.A.In", "p.A$In", "q.B"}, pin + pin + qb, "", 0},
        {{"-cp", "libs/*", "q.C"}, qc, "", 0},
        {{"-cp", "d", "q.B"}, "", "Error: class not found: q.B\n", 1},
        {{"jar:file://" + jar + "!/q/C.class"}, qc, "", 0},
        {{"jar:file:" + jar + "!/q/C.class"}, qc, "", 0},
        // Beyond javap: every class of a jar or a directory, in the order tessor -m lists them.
        {{"libs/b.jar"}, qb + qc, "", 0},
        {{"d"}, pin + pa, "", 0},
    };
    for (const LineCase& c : cases) {
        std::string label;
        for (const auto& w : c.args)
            label += w + " ";
        SCOPED_TRACE(label);
        const RunResult r = javap(c.args, dir.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
    // -sysinfo names each class as javap names it: a file by its absolute path, a jar entry by
    // its URL.
    const RunResult s = javap({"-sysinfo", "-cp", "libs/b.jar:d", "q.B", "p.A"}, dir.path);
    EXPECT_NE(s.out.find("Classfile jar:file://" + jar + "!/q/B.class\n"), std::string::npos);
    EXPECT_NE(s.out.find("Classfile " + dir.path + "/d/p/A.class\n"), std::string::npos);
    // CLASSPATH when no class path is given, "." when it is not set either.
    ::setenv("CLASSPATH", (dir.path + "/d").c_str(), 1);
    const RunResult e = javap({"p.A"}, "/");
    ::unsetenv("CLASSPATH");
    EXPECT_EQ(e.out, pa);
    EXPECT_EQ(javap({"p.A"}, dir.path + "/d").out, pa);
}

// A class that cannot be read gets one line and status 1, and the run goes on.
TEST(Javap, ClassesThatCannotBeRead) {
    TempDir dir;
    const Bytes a = simpleClass("A");
    dir.write("Short.class", prefix(a, 20));
    dir.write("Text.class", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o'});
    dir.write("A.class", a);
    const RunResult r = javap({"Short.class", "Text.class", "A.class"}, dir.path);
    EXPECT_EQ(r.out, "public class A {\n}\n");
    EXPECT_EQ(r.err, "Error: Fatal error: Reading beyond classfile bounds\nError: Fatal error: Bad magic number\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(javap({"A.class", "Short.class"}, dir.path).status, 1);

    // An attribute whose length runs past the end of the class: javap names it, and with
    // -sysinfo it has written the file's head first.
    ClassBuilder b = testing_support::publicClass("L", 52);
    const unsigned name = b.utf8("Foo");
    b.attributes.push_back({static_cast<std::uint8_t>(name >> 8), static_cast<std::uint8_t>(name), 0, 0, 0x03, 0xE8, 1, 2});
    dir.write("L.class", b.build());
    const RunResult plain = javap({"L.class"}, dir.path);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, "Error: Fatal error: attribute Foo too big to handle\n");
    EXPECT_EQ(plain.status, 1);
    const RunResult head = javap({"-sysinfo", "L.class"}, dir.path);
    EXPECT_EQ(head.out.rfind("Classfile " + dir.path + "/L.class\n  Last modified ", 0), 0u);
    EXPECT_NE(head.out.find("  SHA-256 checksum "), std::string::npos);
    EXPECT_EQ(head.err, plain.err);
}

// A class with one method "m" of the given code, exception table and code attributes.
Bytes classWithCode(const Bytes& code, const std::vector<testing_support::ExceptionEntry>& table = {},
                    bool withLocals = false) {
    ClassBuilder b = testing_support::publicClass("H", 52);
    Member m;
    m.flags = 0x0009;
    m.name = b.utf8("m");
    m.descriptor = b.utf8("()V");
    std::vector<Bytes> attrs;
    if (withLocals)
        attrs.push_back(b.localVariables({{0, 9, b.utf8("v"), b.utf8("I"), 0}}));
    m.attributes.push_back(b.code(1, 1, code, table, attrs));
    b.methods.push_back(m);
    return b.build();
}

// Code that fails javap's checks: its error line in place of the instructions; a failure in
// the code itself ends the class there (on standard error with -c, status 1), one in a
// local-variable table does not.
TEST(Javap, CodeThatFailsJavapsChecks) {
    TempDir dir;
    dir.write("Far.class", classWithCode({0xA7, 0x80, 0x00, 0xB1}));                 // goto -32768
    dir.write("Handler.class", classWithCode({0x00, 0xB1}, {{0, 9, 1, 0}}));         // ends past the code
    dir.write("Locals.class", classWithCode({0x00, 0xB1}, {}, true));                 // a local past the code
    const std::string head = "public class H {\n  public static void m();\n    Code:\n";
    const std::string far = "Bytecode offset out of range; bci=-32768, codeLength=4";
    const std::vector<LineCase> cases = {
        {{"-c", "Far.class"}, head + "Error: error at or after address 0: " + far + "\n", "Error: Fatal error: " + far + "\n", 1},
        {{"-c", "Handler.class"}, head + "Error: error at or after address 0: Bytecode offset out of range; bci=9, codeLength=2\n",
         "Error: Fatal error: Bytecode offset out of range; bci=9, codeLength=2\n", 1},
        {{"-c", "Locals.class"}, head + "Error: error at or after address 0: Bytecode offset out of range; bci=9, codeLength=2\n}\n", "", 0},
        {{"Far.class"}, "public class H {\n  public static void m();\n}\n", "", 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult r = javap(c.args, dir.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

} // namespace
} // namespace cli_tests
