// File arguments as seen from outside: how names are formed, standard input, order and progress.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;
using testing_support::TempDir;

// Decoy files carry the bare argument as their exact name, so a program that tried the plain name
// first would print an error instead of a listing. The class name in the listing then proves which
// file was read, and the progress line shows the name as it was formed.
TEST(FileNames, ClassSuffixIsAppendedUnlessPresent) {
    TempDir dir;
    // Each file holds a class of its own name, so the listing shows which file was opened.
    struct Case {
        std::string arg, opened, className;
    };
    // The suffix counts as present when the name ends in lower-case ".class", dot included. Thus
    // "Animatorclass" becomes "Animatorclass.class", while ".class" and "x.class.class" stay as
    // they are.
    const std::vector<Case> cases = {
        {"Animator", "Animator.class", "Animator"},
        {"Animator.class", "Animator.class", "Animator"},
        {"Animator.CLASS", "Animator.CLASS.class", "AnimatorUpper"},
        {"Animator.Class", "Animator.Class.class", "AnimatorMixed"},
        {"Animatorclass", "Animatorclass.class", "NoDot"},
        {"A", "A.class", "A"},
        {"class", "class.class", "Five"},
        {".class", ".class", "Six"},
        {"x.class.class", "x.class.class", "Twice"},
        {"sub/Inner", "sub/Inner.class", "Inner"},
    };
    std::filesystem::create_directory(dir.path + "/sub");
    // These names differ from Animator.class in letter case alone, so the test needs a file system
    // that tells case apart. Otherwise Animator.CLASS.class and Animator.Class.class would be one
    // file, and the later write would win.
    dir.write("Animator.CLASS", Bytes{0xCA, 0xFE}); // would fail if it were opened
    dir.write("Animator.Class", Bytes{0xCA, 0xFE});
    dir.write("Animatorclass", Bytes{0xCA, 0xFE});
    dir.write("class", Bytes{0xCA, 0xFE});
    dir.write("A", Bytes{0xCA, 0xFE});
    for (const auto& c : cases)
        if (c.opened != "Animator.class" || c.className == "Animator")
            dir.write(c.opened, simpleClass(c.className));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        auto r = runTessor({"-v", c.arg}, dir.path);
        EXPECT_EQ(r.out, listed(simpleListing(c.className)));
        // The classes here have no methods, so no progress dots stand between the closing quote
        // and the line end.
        EXPECT_EQ(r.err, "Disassembling \"" + c.opened + "\"\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(FileNames, MissingFilesAreNamedAsFormed) {
    TempDir dir;
    // "-" is not the first file argument here, so it gets the suffix like an ordinary name. "Nope"
    // and "Nope.class" lead to the same name and are reported separately.
    auto r = runTessor({"Nope", "Nope.class", "Nope.CLASS", "ab", "-", "x/y"}, dir.path);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Can't open file \"Nope.class\"\n"
                     "Error: Can't open file \"Nope.class\"\n"
                     "Error: Can't open file \"Nope.CLASS.class\"\n"
                     "Error: Can't open file \"ab.class\"\n"
                     "Error: Can't open file \"-.class\"\n"
                     "Error: Can't open file \"x/y.class\"\n");
    // A file that can't be opened does not change the exit status, even when no file at all was
    // listed.
    EXPECT_EQ(r.status, 0);
}

// Names well beyond 260 characters are opened and reported in full.
TEST(FileNames, LongNamesHaveNoLimit) {
    TempDir dir;
    std::string path;
    for (int i = 0; i < 4; ++i) {
        path += std::string(90, static_cast<char>('a' + i)) + "/";
        // create_directory makes one level per call, so the path has to grow and be created step
        // by step.
        std::filesystem::create_directory(dir.path + "/" + path);
    }
    std::string name = path + std::string(200, 'L');
    // Four directories of 90 letters plus a slash give 364, and the 200 letters of the name make
    // 564. Single components stay below the usual limit of 255, so it is the total length that is
    // tested.
    ASSERT_GT(name.size(), 560u);
    dir.write(name + ".class", simpleClass("Long"));

    // The missing name differs by one letter at its very end, which a shortened message would
    // lose.
    auto r = runTessor({"-v", name, name + "X"}, dir.path);
    EXPECT_EQ(r.out, listed(simpleListing("Long")));
    EXPECT_EQ(r.err, "Disassembling \"" + name + ".class\"\n" + "Error: Can't open file \"" + name + "X.class\"\n");
    EXPECT_EQ(r.status, 0);

    // One absolute name longer than 4096 bytes: opening fails, the message still names it whole.
    std::string huge = dir.path;
    // Each turn adds 101 characters, so the result has 5000 to 5100. The directories don't exist,
    // so opening fails whatever limit the system sets.
    while (huge.size() < 5000)
        huge += "/" + std::string(100, 'h');
    r = runTessor({huge}, dir.path);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Can't open file \"" + huge + ".class\"\n");
    EXPECT_EQ(r.status, 0);
}

// A file that fails gets no progress line; the next file does.
TEST(FileLoop, VerboseLinesOnlyForFilesThatWereRead) {
    TempDir dir;
    // The four magic bytes are right and one more follows, so reading gets past the check for a
    // class file and fails on the missing data.
    dir.write("Bad.class", Bytes{0xCA, 0xFE, 0xBA, 0xBE, 0x00});
    dir.write("Good.class", simpleClass("Good", {"a", "b", "c"}));
    auto r = runTessor({"-v", "Bad", "Missing", "Good"}, dir.path);
    EXPECT_EQ(r.out, listed(simpleListing("Good", {"a", "b", "c"})));
    EXPECT_EQ(r.err, "Error: Unexpected EOF\nError: Can't open file \"Missing.class\"\nDisassembling \"Good.class\"...\n");
    EXPECT_EQ(r.status, 0);
}

TEST(FileLoop, FilesAreListedInCommandLineOrder) {
    TempDir dir;
    dir.write("B.class", simpleClass("B", {"b"}));
    dir.write("A.class", simpleClass("A"));
    // B comes before A to tell command line order from sorting, and the same file under two
    // spellings is listed twice.
    auto r = runTessor({"B", "A", "B.class"}, dir.path);
    EXPECT_EQ(r.out, listed(simpleListing("B", {"b"})) + listed(simpleListing("A")) + listed(simpleListing("B", {"b"})));
    EXPECT_EQ(r.err, "\n\n\n");
    EXPECT_EQ(r.status, 0);
}

TEST(StandardInput, DashFirstReadsStandardInputAndEndsTheRun) {
    TempDir dir;
    // Hello.class is a good file, so a run that went on after standard input would show a second
    // listing.
    dir.write("Hello.class", simpleClass("Hello"));
    Bytes cls = simpleClass("Piped", {"go"});
    std::string input(cls.begin(), cls.end());
    const std::vector<std::vector<std::string>> cases = {
        {"-"}, {"-", "Hello"}, {"-", "Missing", "-"}, {"-v", "-", "Hello"}, {"--", "-"}, {"-v", "--", "-", "Hello"},
        {"-", "-v"}, // not an option any more: not verbose, and not a file either
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // In {"-", "-v"} the option word comes second, so this stays false, as the expected output
        // needs.
        bool verbose = args[0] == "-v";
        auto r = runTessor(args, dir.path, input);
        EXPECT_EQ(r.out, listed(simpleListing("Piped", {"go"})));
        // The name is shown as a bare "-" without the suffix, and the one dot stands for the
        // method go.
        EXPECT_EQ(r.err, verbose ? "Disassembling \"-\".\n" : "\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(StandardInput, FailedReadFromStandardInputEndsTheRun) {
    TempDir dir;
    dir.write("Hello.class", simpleClass("Hello"));
    // Unlike a named file that fails, a failure on standard input stops the loop: the good
    // Hello.class is not listed.
    auto r = runTessor({"-", "Hello"}, dir.path, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Unexpected EOF\n");
    EXPECT_EQ(r.status, 0);

    // The last byte of the magic number is BF instead of BE, so this fails as a wrong file type
    // and not as a short one.
    r = runTessor({"-", "Hello"}, dir.path, std::string("\xCA\xFE\xBA\xBF", 4));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: File is not a java class file\n");
    EXPECT_EQ(r.status, 0);
}

// A later "-" is an ordinary name, -.class; standard input is not read.
TEST(StandardInput, DashLaterIsAFileName) {
    TempDir dir;
    dir.write("Hello.class", simpleClass("Hello"));
    dir.write("-.class", simpleClass("Dash"));
    Bytes cls = simpleClass("Piped");
    // A good class waits on standard input, so reading it by mistake would show Piped in the
    // listing.
    auto r = runTessor({"Hello", "-"}, dir.path, std::string(cls.begin(), cls.end()));
    EXPECT_EQ(r.out, listed(simpleListing("Hello")) + listed(simpleListing("Dash")));
    EXPECT_EQ(r.err, "\n\n");
    EXPECT_EQ(r.status, 0);
}

// The listing and the progress line share the order of events: in one merged stream the
// progress marks stand exactly where they happen in the listing.
TEST(Progress, VerboseLineAndLineEndsInMergedOrder) {
    TempDir dir;
    dir.write("Two.class", simpleClass("Two", {"a", "b"}));
    dir.write("None.class", simpleClass("None"));
    auto r = runTessor({"-v", "Two", "None"}, dir.path, "", true);
    std::string two = simpleListing("Two", {"a", "b"});
    std::string none = simpleListing("None");
    EXPECT_EQ(r.out, listed(two) + listed(none));
    EXPECT_EQ(r.err, "Disassembling \"Two.class\"..\nDisassembling \"None.class\"\n");
    EXPECT_EQ(r.status, 0);

    // Each "." comes right before its method's section, the stdout line end before the stderr one.
    std::string first = "Method public void a()\n";
    // The blank lines before the second heading belong to this piece, because the second dot is
    // written before them.
    std::string second = "\n\nMethod public void b()\n";
    std::size_t at = two.find(first);
    ASSERT_NE(at, std::string::npos);
    // The pieces have 23 and 25 characters, so the tail starts at + 48. This takes the second
    // heading to follow the first directly; if the listing put anything between them, the
    // comparison below would fail.
    std::string marked = two.substr(0, at) + "." + first + "." + second + two.substr(at + first.size() + second.size());
    EXPECT_EQ(r.merged, "Disassembling \"Two.class\"" + marked + "\n\n" + "Disassembling \"None.class\"" + none + "\n\n");
}

TEST(Progress, WithoutVerboseEachListingEndsWithALineEndOnBothStreams) {
    TempDir dir;
    dir.write("One.class", simpleClass("One", {"a"}));
    auto r = runTessor({"One", "Missing", "One"}, dir.path, "", true);
    std::string one = simpleListing("One", {"a"});
    EXPECT_EQ(r.out, listed(one) + listed(one));
    EXPECT_EQ(r.err, "\nError: Can't open file \"Missing.class\"\n\n");
    // The missing file adds its error line and nothing else. The two line ends after a listing are
    // the one on standard output and then the one on standard error.
    EXPECT_EQ(r.merged, one + "\n\nError: Can't open file \"Missing.class\"\n" + one + "\n\n");
    EXPECT_EQ(r.status, 0);
}

TEST(Progress, JasminListingMarksMethodsToo) {
    TempDir dir;
    dir.write("Two.class", simpleClass("Two", {"a", "b"}));
    auto r = runTessor({"-vojasmin", "Two"}, dir.path, "", true);
    std::string listing = simpleJasmin("Two", {"a", "b"});
    EXPECT_EQ(r.out, listed(listing));
    EXPECT_EQ(r.err, "Disassembling \"Two.class\"..\n");
    // The second marker starts with its blank lines, so that its dot lands before them, as in the
    // default listing.
    std::string m1 = "; >> METHOD 1 <<", m2 = "\n\n; >> METHOD 2 <<";
    std::size_t at1 = listing.find(m1), at2 = listing.find(m2);
    // Both positions must be valid before the cuts below, since substr throws when its start lies
    // past the end.
    ASSERT_NE(at1, std::string::npos);
    ASSERT_NE(at2, std::string::npos);
    // The listing is cut at the two markers and joined again with a dot at each cut, so no text is
    // dropped.
    std::string marked = listing.substr(0, at1) + "." + listing.substr(at1, at2 - at1) + "." + listing.substr(at2);
    EXPECT_EQ(r.merged, "Disassembling \"Two.class\"" + marked + "\n\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace cli_tests

namespace cli_tests {
namespace {

// Reader diagnostics come after the previous file's listing and before this file's progress line.
TEST(Progress, ReaderDiagnosticsInMergedOrder) {
    TempDir dir;
    dir.write("First.class", simpleClass("First"));
    ClassBuilder b = classWithMethods("Odd", {"m"});
    // The reader does not know this attribute and skips it with a message, yet Odd is still listed
    // in full.
    b.attributes.push_back(b.attribute("Extra", {1, 2, 3}));
    dir.write("Odd.class", b.build());
    // The fixed part of a class file up to the constant pool count takes 10 bytes, so the cut
    // falls 5 bytes into the pool. The expected message repeats the 15 as the read position, so
    // both numbers must change together.
    Bytes cut = prefix(simpleClass("Cut"), 15);
    dir.write("Cut.class", cut);
    auto r = runTessor({"-v", "First", "Odd", "Cut"}, dir.path, "", true);
    std::string first = simpleListing("First");
    std::string odd = simpleListing("Odd", {"m"});
    std::size_t at = odd.find("Method ");
    ASSERT_NE(at, std::string::npos);
    // The message about Extra precedes Odd's progress line because the whole file is read before
    // that line is written. Cut fails during reading and so gets no progress line.
    EXPECT_EQ(r.merged, "Disassembling \"First.class\"" + first + "\n\n" + "Ignoring attribute \"Extra\"\n" +
                            "Disassembling \"Odd.class\"" + odd.substr(0, at) + "." + odd.substr(at) + "\n\n" +
                            "ftell(fp) = 15\nError: Cannot read file\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace cli_tests
