// The command line as seen from outside: usage, help, option errors and the listing choice.
#include <gtest/gtest.h>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;
using testing_support::TempDir;

// A scratch directory holding Hello.class (two methods) for the option tests.
class OptionsTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::vector<std::string> methods = {"run", "stop"};
    void SetUp() override { dir.write("Hello.class", simpleClass("Hello", methods)); }
    testing_support::RunResult run(const std::vector<std::string>& args) { return runTessor(args, dir.path); }
    std::string defaultOut() const { return listed(simpleListing("Hello", methods)); }
    std::string jasminOut() const { return listed(simpleJasmin("Hello", methods)); }
};

TEST_F(OptionsTest, NoArgumentsPrintsUsageAndFails) {
    auto r = run({});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(r.status, 1);
}

TEST_F(OptionsTest, OptionsWithoutFilesPrintNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"-v"}, {"-f"}, {"--"}, {"-f", "-v", "-n", "lvt", "-n", "lnt", "-o", "jasmin"}, {"-vf", "-ojavaa"},
    };
    for (const auto& args : cases) {
        auto r = run(args);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(OptionsTest, HelpEndsTheRunAndIgnoresWhatFollows) {
    const std::vector<std::vector<std::string>> cases = {
        {"-h"},
        {"-h", "Hello"},
        {"-h", "-x", "-n", "bogus", "Hello"},
        {"-v", "-h", "Hello"},
        {"-vh", "Missing"},
        {"-n", "bogus", "-o", "bogus", "-h", "Hello"}, // earlier usage errors are not reported
        {"-fhx"},
    };
    for (const auto& args : cases) {
        auto r = run(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kHelp);
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(OptionsTest, HelpAfterInvalidLetterKeepsTheDiagnostic) {
    auto r = run({"-x", "-h", "Hello"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tessor: invalid option -- 'x'\n" + kHelp);
    EXPECT_EQ(r.status, 0);

    r = run({"-xh"});
    EXPECT_EQ(r.err, "tessor: invalid option -- 'x'\n" + kHelp);
    EXPECT_EQ(r.status, 0);
}

// Usage errors: every option is parsed (each diagnostic shows), then the usage text once, status
// 1, and no file is opened: neither the good file nor the missing one is reported or listed.
TEST_F(OptionsTest, UsageErrorsStopBeforeAnyFile) {
    struct Case {
        std::vector<std::string> args;
        std::string diagnostics;
    };
    const std::vector<Case> cases = {
        {{"-x", "Hello"}, "tessor: invalid option -- 'x'\n"},
        {{"-n"}, "tessor: option requires an argument -- 'n'\n"},
        {{"-o"}, "tessor: option requires an argument -- 'o'\n"},
        {{"-v", "-n"}, "tessor: option requires an argument -- 'n'\n"},
        {{"-n", "LVT", "Hello"}, ""},
        {{"-n", "LNT", "Hello"}, ""},
        {{"-n", "lvtx", "Hello"}, ""},
        {{"-n", "lv", "Hello"}, ""},
        {{"-n", "", "Hello"}, ""},
        {{"-o", "jasmin2", "Hello"}, ""},
        {{"-o", "Jasmin", "Hello"}, ""},
        {{"-o", "DEFAULT", "Hello"}, ""},
        {{"-o", "java", "Hello"}, ""},
        {{"-o", "", "Hello"}, ""},
        {{"-ojasmin2", "Hello"}, ""},
        {{"-n", "-v", "Hello"}, ""}, // -v is taken as the word after -n
        {{"-o", "bogus", "Missing", "Hello"}, ""},
        {{"-x", "-y", "-n", "bad", "-o", "jasmin", "Hello"},
         "tessor: invalid option -- 'x'\ntessor: invalid option -- 'y'\n"},
        {{"-n", "bad", "-x", "Hello", "-h"}, "tessor: invalid option -- 'x'\n"}, // -h is a file argument here
        {{"-vq", "Hello"}, "tessor: invalid option -- 'q'\n"},
        {{"-o", "jasmin", "-n"}, "tessor: option requires an argument -- 'n'\n"},
        {{"-n", "--", "Hello"}, ""}, // "--" is the word after -n, not the end of the options
        {{"-o", "-", "Hello"}, ""},
        {{"-vn"}, "tessor: option requires an argument -- 'n'\n"},
        // Leaving out the pool indices belongs to today's notation: a word only with -m.
        {{"-n", "pool", "Hello"}, ""},
        {{"-f", "-n", "pool", "-o", "jasmin", "Hello"}, ""},
        {{"-m", "-n", "POOL", "Hello"}, ""},
        {{"-m", "-n", "pools", "Hello"}, ""},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.diagnostics + kUsage);
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(OptionsTest, OutputFormatChoice) {
    struct Case {
        std::vector<std::string> args;
        bool jasmin;
    };
    const std::vector<Case> cases = {
        {{"Hello"}, false},
        {{"-o", "default", "Hello"}, false},
        {{"-o", "javaa", "Hello"}, false},
        {{"-o", "jasmin", "Hello"}, true},
        {{"-ojasmin", "Hello"}, true},
        {{"-vo", "jasmin", "Hello"}, true},
        {{"-vojasmin", "Hello"}, true},
        {{"-o", "jasmin", "-o", "default", "Hello"}, false},
        {{"-o", "jasmin", "-o", "javaa", "Hello"}, false},
        {{"-o", "default", "-o", "jasmin", "Hello"}, true},
        {{"-o", "javaa", "-ojasmin", "Hello"}, true},
        {{"-f", "-o", "jasmin", "Hello"}, true}, // fields only does not shorten the assembler listing
        {{"-n", "lvt", "-n", "lnt", "-n", "lvt", "Hello"}, false},
        {{"-nlvt", "-nlnt", "-ojasmin", "Hello"}, true},
        {{"--", "Hello"}, false},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.out, c.jasmin ? jasminOut() : defaultOut());
        bool verbose = c.args[0].rfind("-v", 0) == 0;
        EXPECT_EQ(r.err, verbose ? "Disassembling \"Hello.class\"..\n" : "\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(OptionsTest, FieldsOnlyLeavesOutTheMethods) {
    auto r = run({"-f", "Hello"});
    EXPECT_EQ(r.out, listed(simpleListing("Hello")));
    EXPECT_EQ(r.err, "\n");
    EXPECT_EQ(r.status, 0);
}

// "--" ends the options, so a name beginning with a dash is a file; words that look like
// options after the first file argument are files too (no reordering).
TEST_F(OptionsTest, DashNamesAfterTheOptions) {
    dir.write("-MyClass.class", simpleClass("MyClass", {"m"}));
    dir.write("-v.class", simpleClass("Vee"));

    auto r = run({"-f", "--", "-MyClass"});
    EXPECT_EQ(r.out, listed(simpleListing("MyClass")));
    EXPECT_EQ(r.err, "\n");
    EXPECT_EQ(r.status, 0);

    r = run({"Hello", "-v"});
    EXPECT_EQ(r.out, defaultOut() + listed(simpleListing("Vee")));
    EXPECT_EQ(r.err, "\n\n");
    EXPECT_EQ(r.status, 0);

    r = run({"Hello", "-x", "-o", "jasmin"});
    EXPECT_EQ(r.out, defaultOut());
    EXPECT_EQ(r.err, "\nError: Can't open file \"-x.class\"\nError: Can't open file \"-o.class\"\n"
                     "Error: Can't open file \"jasmin.class\"\n");
    EXPECT_EQ(r.status, 0);

    r = run({"--", "--"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Can't open file \"--.class\"\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace cli_tests
