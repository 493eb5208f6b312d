// Lists the real fixture classes (compiled by javac and jasmin) and compares every listing
// byte for byte with its checked golden file. tests/fixtures/golden.list names each golden
// file and the arguments that produce it; tests/fixtures/regen.sh reads the same list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

using testing_support::runTessor;
using testing_support::RunResult;

namespace {

const std::string kFixtures = TESSOR_FIXTURES;

struct GoldenCase {
    std::string golden;            // file name under expected/
    std::vector<std::string> args; // tessor arguments, run in the fixture directory
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names the case by its golden file in test output.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.golden; }

std::vector<GoldenCase> loadCases() {
    std::vector<GoldenCase> cases;
    std::ifstream in(kFixtures + "/golden.list");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        GoldenCase c;
        if (!(words >> c.golden) || c.golden[0] == '#') continue;
        for (std::string w; words >> w;) c.args.push_back(w);
        cases.push_back(c);
    }
    return cases;
}

const std::vector<GoldenCase>& cases() {
    static const std::vector<GoldenCase> all = loadCases();
    return all;
}

// Real classes whose constant pool holds an entry of a kind newer than this format knows
// (method handles, method types, invokedynamic): reading stops at that entry, so no listing.
const std::vector<std::string> kNewerClasses = {
    "corpus/newer/CharacterFilterReader.class", // InvokeDynamic as entry 1
    "corpus/newer/BugPatternValidator.class",   // InvokeDynamic as entry 25, after 24 known ones
};
const std::string kUndefinedConstant = "Error: Undefined constant in constant pool\n";

bool isClassFile(const std::string& arg) {
    return arg.size() > 6 && arg.compare(arg.size() - 6, 6, ".class") == 0;
}

std::string expected(const std::string& golden) { return readFile(kFixtures + "/expected/" + golden); }

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ListingMatchesCheckedText) {
    const GoldenCase& c = GetParam();
    const std::string want = expected(c.golden);
    ASSERT_FALSE(want.empty()) << "missing or empty expected/" << c.golden;
    RunResult r = runTessor(c.args, kFixtures);
    EXPECT_EQ(r.out, want) << "tessor output differs from expected/" << c.golden;
    // The early format ends a line on standard error after each listing; -m writes nothing.
    const bool modern = std::find(c.args.begin(), c.args.end(), "-m") != c.args.end();
    auto listed = modern ? 0 : std::count_if(c.args.begin(), c.args.end(), isClassFile);
    EXPECT_EQ(r.err, std::string(static_cast<size_t>(listed), '\n'));
    EXPECT_EQ(r.status, 0);
}

std::string caseName(const testing::TestParamInfo<GoldenCase>& info) {
    std::string name = info.param.golden;
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(cases()), caseName);

TEST(FixtureList, CoversEveryGoldenFileAndClass) {
    ASSERT_GE(cases().size(), 16u);
    std::set<std::string> listed;
    std::set<std::string> classesUsed;
    for (const GoldenCase& c : cases()) {
        EXPECT_TRUE(listed.insert(c.golden).second) << "listed twice: " << c.golden;
        for (const std::string& a : c.args)
            if (isClassFile(a)) {
                classesUsed.insert(a);
                EXPECT_TRUE(std::filesystem::is_regular_file(kFixtures + "/" + a)) << a;
            }
    }
    for (const std::string& a : kNewerClasses) classesUsed.insert(a);
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(kFixtures + "/expected"))
        EXPECT_TRUE(listed.count(e.path().filename().string())) << "not in golden.list: " << e.path();
    for (const char* dir : {"/classes", "/corpus", "/modern/classes"})
        for (const auto& e : fs::recursive_directory_iterator(kFixtures + dir))
            if (e.is_regular_file()) {
                std::string rel = fs::relative(e.path(), kFixtures).generic_string();
                EXPECT_TRUE(classesUsed.count(rel)) << "class without golden listing: " << rel;
            }
}

// A newer class gives one error line and nothing on standard output, in either listing; the
// run goes on with the next file, which lists as usual.
TEST(FixtureRuns, NewerPoolEntriesAreUndefinedConstants) {
    for (const std::string& file : kNewerClasses) {
        ASSERT_TRUE(std::filesystem::is_regular_file(kFixtures + "/" + file)) << file;
        for (const std::vector<std::string>& args : {std::vector<std::string>{file},
                                                     std::vector<std::string>{"-o", "jasmin", file}}) {
            RunResult r = runTessor(args, kFixtures);
            EXPECT_EQ(r.out, "") << file;
            EXPECT_EQ(r.err, kUndefinedConstant) << file;
            EXPECT_EQ(r.status, 0) << file;
        }
    }
    RunResult r = runTessor({"corpus/CharMatcher$Invisible.class", kNewerClasses[0], "corpus/CharMatcher$Whitespace"},
                            kFixtures);
    EXPECT_EQ(r.out, expected("corpus.CharMatcher.Invisible.txt") + expected("corpus.CharMatcher.Whitespace.txt"));
    EXPECT_EQ(r.err, "\n" + kUndefinedConstant + "\n");
    EXPECT_EQ(r.status, 0);
}

// Read from standard input, a newer class ends the run after its error line: the file named
// after it is not listed.
TEST(FixtureRuns, NewerClassOnStandardInputEndsTheRun) {
    std::string bytes = readFile(kFixtures + "/" + kNewerClasses[1]);
    ASSERT_FALSE(bytes.empty());
    RunResult r = runTessor({"-", "corpus/CharMatcher$Invisible.class"}, kFixtures, bytes);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUndefinedConstant);
    EXPECT_EQ(r.status, 0);
}

// Several files in one run: each listing is followed by one empty line on standard output and
// one line end on standard error, and the listings follow each other in argument order.
TEST(FixtureRuns, SeveralClassesInOneRun) {
    RunResult r = runTessor({"classes/fixtures/pkg/Shape.class", "classes/Legacy", "classes/Handlers.class"}, kFixtures);
    EXPECT_EQ(r.out, expected("Shape.txt") + expected("Legacy.txt") + expected("Handlers.txt"));
    EXPECT_EQ(r.err, "\n\n\n");
    EXPECT_EQ(r.status, 0);
}

TEST(FixtureRuns, AssemblerListingOfSeveralClasses) {
    RunResult r = runTessor({"-o", "jasmin", "classes/Flow", "classes/fixtures/pkg/Base"}, kFixtures);
    EXPECT_EQ(r.out, expected("Flow.j") + expected("Base.j"));
    EXPECT_EQ(r.err, "\n\n");
    EXPECT_EQ(r.status, 0);
}

// A class read from standard input lists exactly as the same class read from its file.
TEST(FixtureRuns, StandardInputListsLikeTheFile) {
    struct Case {
        std::vector<std::string> args;
        std::string classFile, golden;
    };
    const std::vector<Case> table = {
        {{"-"}, "classes/Arrays.class", "Arrays.txt"},
        {{"-o", "jasmin", "-"}, "classes/fixtures/pkg/Thing.class", "Thing.j"},
        {{"-n", "lvt", "-n", "lnt", "-"}, "classes/Flow.class", "Flow.nodebug.txt"},
    };
    for (const Case& c : table) {
        std::string bytes = readFile(kFixtures + "/" + c.classFile);
        ASSERT_FALSE(bytes.empty()) << c.classFile;
        RunResult r = runTessor(c.args, kFixtures, bytes);
        EXPECT_EQ(r.out, expected(c.golden)) << c.golden;
        EXPECT_EQ(r.err, "\n") << c.golden;
        EXPECT_EQ(r.status, 0) << c.golden;
    }
}

// Verbose mode changes nothing on standard output; standard error names every attribute the
// reader skips (javac's StackMapTable, Signature and
// LocalVariableTypeTable), then one "." per method listed.
TEST(FixtureRuns, VerboseReportsSkippedAttributesAndMethods) {
    RunResult r = runTessor({"-v", "classes/Flow", "classes/fixtures/pkg/Shape.class"}, kFixtures);
    EXPECT_EQ(r.out, expected("Flow.txt") + expected("Shape.txt"));
    std::string skipped;
    for (int i = 0; i < 6; ++i) skipped += "Ignoring attribute \"StackMapTable\"\n";
    EXPECT_EQ(r.err, skipped + "Disassembling \"classes/Flow.class\".......\n"
                     "Disassembling \"classes/fixtures/pkg/Shape.class\"..\n");
    EXPECT_EQ(r.status, 0);

    r = runTessor({"-vo", "jasmin", "classes/fixtures/pkg/Thing.class"}, kFixtures);
    EXPECT_EQ(r.out, expected("Thing.j"));
    EXPECT_EQ(r.err, "Ignoring attribute \"Signature\"\n"
                     "Ignoring attribute \"LocalVariableTypeTable\"\n"
                     "Ignoring attribute \"StackMapTable\"\n"
                     "Ignoring attribute \"StackMapTable\"\n"
                     "Disassembling \"classes/fixtures/pkg/Thing.class\"......\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
