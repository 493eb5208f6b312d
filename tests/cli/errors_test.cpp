// Error lines of the run loop and the reader as seen from outside, and the inputs that must
// be listed despite oddities (unknown attributes, trailing bytes).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;
using testing_support::TempDir;

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes attributeWithNameIndex(unsigned nameIndex, std::uint32_t length, const Bytes& body) {
    Out o;
    o.u2(nameIndex).u4(length).raw(body);
    return o.b;
}

// Hello with one method "run" whose only attribute is a Code attribute holding `code`.
ClassBuilder classWithCode(const Bytes& code, const std::vector<Bytes>& nested = {}) {
    ClassBuilder b = classWithMethods("Hello", {"run"});
    b.methods[0].attributes.push_back(b.code(2, 1, code, {}, nested));
    return b;
}

// Hello whose method "run" has Code attributes nested `depth` deep (the method's own is 1).
Bytes nestedCodeClass(int depth) {
    ClassBuilder b = classWithMethods("Hello", {"run"});
    Bytes attr = b.code(0, 1, {0xB1});
    for (int level = depth - 1; level >= 1; --level)
        attr = b.code(0, 1, {0xB1}, {}, {attr});
    b.methods[0].attributes.push_back(attr);
    return b.build();
}

TEST(ErrorLines, MissingFileBetweenGoodOnes) {
    TempDir dir;
    dir.write("A.class", simpleClass("A"));
    dir.write("C.class", simpleClass("C", {"c"}));
    auto r = runTessor({"A", "B", "C"}, dir.path, "", true);
    EXPECT_EQ(r.out, listed(simpleListing("A")) + listed(simpleListing("C", {"c"})));
    EXPECT_EQ(r.err, "\nError: Can't open file \"B.class\"\n\n");
    EXPECT_EQ(r.merged, listed(simpleListing("A")) + "\nError: Can't open file \"B.class\"\n" +
                            listed(simpleListing("C", {"c"})) + "\n");
    EXPECT_EQ(r.status, 0);
}

// Files that fail to read: one error line each, the next file is still listed, status 0.
TEST(ErrorLines, UnreadableFilesAreReportedAndSkipped) {
    Bytes good = simpleClass("Hello");
    Bytes afterMagic(good.begin(), good.begin() + 4);
    struct Case {
        std::string label;
        Bytes bytes;
        std::string err;
    };
    auto withTag = [](unsigned tag) {
        ClassBuilder b;
        b.utf8("Fine");
        b.raw(Bytes{static_cast<std::uint8_t>(tag), 0, 1});
        b.utf8("Never read");
        return b.build();
    };
    const std::vector<Case> cases = {
        {"empty", {}, "Error: Unexpected EOF\n"},
        {"one byte", {0xCA}, "Error: Unexpected EOF\n"},
        {"three bytes", {0xCA, 0xFE, 0xBA}, "Error: Unexpected EOF\n"},
        {"magic only", afterMagic, "Error: Unexpected EOF\n"},
        {"wrong magic", {0xCA, 0xFE, 0xBA, 0xBF}, "Error: File is not a java class file\n"},
        {"wrong magic then a class", [&] { Bytes b = good; b[3] = 0xBF; return b; }(),
         "Error: File is not a java class file\n"},
        {"text file", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "Error: File is not a java class file\n"},
        {"tag 0", withTag(0), "Error: Undefined constant in constant pool\n"},
        {"tag 13", withTag(13), "Error: Undefined constant in constant pool\n"},
        {"tag 14", withTag(14), "Error: Undefined constant in constant pool\n"},
        {"tag 255", withTag(255), "Error: Undefined constant in constant pool\n"},
        {"tag 0 first", [] { Out o; o.u4(0xCAFEBABE).u2(3).u2(45).u2(5).u1(0); return o.b; }(),
         "Error: Undefined constant in constant pool\n"},
    };
    TempDir dir;
    dir.write("Good.class", simpleClass("Good"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("Bad.class", c.bytes);
        auto r = runTessor({"Bad", "Good"}, dir.path);
        EXPECT_EQ(r.out, listed(simpleListing("Good")));
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_EQ(r.status, 0);
    }
}

// Every prefix of a class file fails: inside a text with the position line and "Cannot read
// file", anywhere else with "Unexpected EOF" alone.
TEST(ErrorLines, EveryTruncationGivesTheRightError) {
    ClassBuilder b = classWithMethods("Hello", {"run"});
    b.attributes.push_back(b.sourceFile("Hello.java"));
    Bytes whole = b.build();
    // Where the bytes of each text lie: the pool starts at offset 10.
    std::vector<std::pair<std::size_t, std::size_t>> texts;
    std::size_t at = 10;
    for (std::size_t i = 1; i < b.pool.size(); ++i) {
        const Bytes& e = b.pool[i];
        if (!e.empty() && e[0] == 1)
            texts.emplace_back(at + 3, at + e.size());
        at += e.size();
    }
    ASSERT_EQ(texts.size(), 6u);
    TempDir dir;
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        bool inText = false;
        for (auto [from, to] : texts)
            inText = inText || (cut >= from && cut < to);
        dir.write("Cut.class", prefix(whole, cut));
        auto r = runTessor({"Cut"}, dir.path);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, inText ? "ftell(fp) = " + std::to_string(cut) + "\nError: Cannot read file\n"
                                : "Error: Unexpected EOF\n");
        EXPECT_EQ(r.status, 0);
    }
    dir.write("Whole.class", whole);
    auto r = runTessor({"Whole"}, dir.path);
    EXPECT_EQ(r.out, listed(simpleListing("Hello", {"run"}, "Hello.java")));
}

// With -m a file that ends early says so wherever it ends, inside a text too, from a file
// and from standard input alike.
TEST(ErrorLines, EveryTruncationIsUnexpectedEofWithModern) {
    ClassBuilder b = classWithMethods("Hello", {"run"});
    b.attributes.push_back(b.sourceFile("Hello.java"));
    Bytes whole = b.build();
    TempDir dir;
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes part = prefix(whole, cut);
        dir.write("Cut.class", part);
        auto r = runTessor({"-m", "Cut"}, dir.path);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: Unexpected EOF \"Cut.class\"\n");
        EXPECT_EQ(r.status, 2);
        r = runTessor({"-m", "-"}, dir.path, text(part));
        EXPECT_EQ(r.err, "Error: Unexpected EOF \"-\"\n");
    }
}

// The file ends inside a method's code bytes (the code is the last thing before the exception
// table, the nested attribute count and the class attribute count).
TEST(ErrorLines, EndInsideCodeBytes) {
    Bytes whole = classWithCode({0x03, 0x3C, 0x84, 0x01, 0x01, 0x1B, 0x10, 0x05, 0xA2, 0xB1}).build();
    std::size_t codeStart = whole.size() - 6 - 10;
    TempDir dir;
    for (std::size_t delivered : {0u, 1u, 4u, 9u}) {
        SCOPED_TRACE(delivered);
        std::size_t cut = codeStart + delivered;
        dir.write("Cut.class", prefix(whole, cut));
        dir.write("Good.class", simpleClass("Good"));
        auto r = runTessor({"Cut", "Good"}, dir.path);
        EXPECT_EQ(r.out, listed(simpleListing("Good")));
        EXPECT_EQ(r.err, "ftell(fp) = " + std::to_string(cut) + "\nError: Cannot read file\n\n");
        EXPECT_EQ(r.status, 0);
    }
    // Cut just after the code: a number is missing, not a run of bytes.
    dir.write("Cut.class", prefix(whole, codeStart + 10));
    auto r = runTessor({"Cut"}, dir.path);
    EXPECT_EQ(r.err, "Error: Unexpected EOF\n");
}

// A pipe has no position: the position line shows -1.
TEST(ErrorLines, EndInsideBytesOnAPipe) {
    Bytes code = classWithCode({0x03, 0x3C, 0x84, 0x01, 0x01, 0x1B, 0x10, 0x05, 0xA2, 0xB1}).build();
    Bytes texts = simpleClass("Hello");
    for (const Bytes& cut : {prefix(code, code.size() - 12), prefix(texts, 15), prefix(texts, 13)}) {
        auto r = runTessor({"-"}, ".", text(cut));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "ftell(fp) = -1\nError: Cannot read file\n");
        EXPECT_EQ(r.status, 0);
    }
    auto r = runTessor({"-"}, ".", text(prefix(texts, 18)));
    EXPECT_EQ(r.err, "Error: Unexpected EOF\n");
}

TEST(ErrorLines, DirectoryCannotBeRead) {
    TempDir dir;
    std::filesystem::create_directory(dir.path + "/Dir.class");
    dir.write("Good.class", simpleClass("Good"));
    auto r = runTessor({"Dir", "Good", "Dir.class"}, dir.path);
    EXPECT_EQ(r.out, listed(simpleListing("Good")));
    EXPECT_EQ(r.err, "Error: Cannot read file\n\nError: Cannot read file\n");
    EXPECT_EQ(r.status, 0);
}

TEST(ErrorLines, CodeNestingLimit) {
    TempDir dir;
    dir.write("Flat.class", nestedCodeClass(1));
    dir.write("Deep.class", nestedCodeClass(1024));
    dir.write("TooDeep.class", nestedCodeClass(1025));
    auto flat = runTessor({"Flat"}, dir.path);
    ASSERT_EQ(flat.status, 0);
    ASSERT_EQ(flat.err, "\n");
    ASSERT_EQ(flat.out.rfind(kBanner, 0), 0u);

    auto r = runTessor({"Deep"}, dir.path);
    EXPECT_EQ(r.out, flat.out);
    EXPECT_EQ(r.err, "\n");
    EXPECT_EQ(r.status, 0);

    r = runTessor({"TooDeep", "Flat"}, dir.path);
    EXPECT_EQ(r.out, flat.out);
    EXPECT_EQ(r.err, "Error: Could not allocate enough memory\n\n");
    EXPECT_EQ(r.status, 0);

    r = runTessor({"-"}, dir.path, text(nestedCodeClass(1025)));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Could not allocate enough memory\n");
    EXPECT_EQ(r.status, 0);
}

// Level 1025 fails on its name alone, before its length would be read: a file that ends right
// after that name still reports the nesting, not the missing bytes.
TEST(ErrorLines, CodeNestingFailsBeforeTheLength) {
    ClassBuilder b = classWithMethods("Hello", {"run"});
    unsigned codeName = b.utf8("Code");
    Out chain;
    for (int level = 1; level <= 1024; ++level)
        chain.u2(codeName).u4(0).u2(0).u2(1).u4(1).u1(0xB1).u2(0).u2(1);
    chain.u2(codeName);
    b.methods[0].attributes.push_back(chain.b);
    Bytes file = b.build();
    file.resize(file.size() - 2); // no class attribute count: the file ends after the name
    TempDir dir;
    dir.write("Hello.class", file);
    auto r = runTessor({"Hello"}, dir.path);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Could not allocate enough memory\n");
    EXPECT_EQ(r.status, 0);
}

// Unknown attributes are skipped by their length: the SourceFile attribute after them is read
// from the right place. With -v each one is named on standard error as it is read.
TEST(UnknownAttributes, SkippedAndNamedInVerboseMode) {
    struct Case {
        std::string label;
        std::function<Bytes(ClassBuilder&)> make;
        std::string name; // as the verbose line shows it
    };
    const std::vector<Case> cases = {
        {"Foo", [](ClassBuilder& b) { return b.attribute("Foo", {1, 2, 3}); }, "Foo"},
        {"empty body", [](ClassBuilder& b) { return b.attribute("Foo", {}); }, "Foo"},
        {"lower case", [](ClassBuilder& b) { return b.attribute("sourcefile", {0, 1}); }, "sourcefile"},
        {"longer name", [](ClassBuilder& b) { return b.attribute("SourceFileX", {0, 1}); }, "SourceFileX"},
        {"shorter name", [](ClassBuilder& b) { return b.attribute("Cod", {0, 1}); }, "Cod"},
        {"empty name", [](ClassBuilder& b) { return b.attribute("", {9}); }, ""},
        {"name index 0", [](ClassBuilder&) { return attributeWithNameIndex(0, 2, {0, 1}); }, ""},
        {"name past the pool",
         [](ClassBuilder& b) { return attributeWithNameIndex(b.poolCount() + 40, 1, {7}); }, ""},
        {"name index 65535", [](ClassBuilder&) { return attributeWithNameIndex(0xFFFF, 3, {7, 7, 7}); }, ""},
        {"name is an integer",
         [](ClassBuilder& b) { return attributeWithNameIndex(b.integer(0x536F7572), 2, {0, 1}); }, ""},
        {"name is a class",
         [](ClassBuilder& b) { return attributeWithNameIndex(b.cls("SourceFile"), 2, {0, 1}); }, ""},
        {"name is a long's second slot",
         [](ClassBuilder& b) { return attributeWithNameIndex(b.longValue(1) + 1, 2, {0, 1}); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ClassBuilder b = classWithMethods("Hello", {"run"});
        b.attributes.push_back(c.make(b));
        b.attributes.push_back(b.sourceFile("Hello.java"));
        b.methods[0].attributes.push_back(c.make(b));
        Bytes file = b.build();
        TempDir dir;
        dir.write("Hello.class", file);
        std::string expected = listed(simpleListing("Hello", {"run"}, "Hello.java"));
        std::string ignoring = "Ignoring attribute \"" + c.name + "\"\n";

        auto r = runTessor({"-v", "Hello"}, dir.path);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, ignoring + ignoring + "Disassembling \"Hello.class\".\n");
        EXPECT_EQ(r.status, 0);

        r = runTessor({"Hello"}, dir.path);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "\n");

        // Standard input cannot seek: the bytes are read instead.
        r = runTessor({"-v", "-"}, dir.path, text(file));
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, ignoring + ignoring + "Disassembling \"-\".\n");
    }
}

// Unknown attributes nested in a Code attribute are skipped alike; the listing is that of the
// same class without them.
TEST(UnknownAttributes, NestedInCode) {
    Bytes code = {0x2A, 0xB7, 0x00, 0x01, 0xB1};
    ClassBuilder plain = classWithCode(code);
    ClassBuilder odd = classWithMethods("Hello", {"run"});
    odd.methods[0].attributes.push_back(odd.attribute("Before", {0xB1, 0xB1}));
    odd.methods[0].attributes.push_back(odd.code(2, 1, code, {}, {odd.attribute("Inner", {1, 2, 3, 4})}));
    odd.methods[0].attributes.push_back(odd.attribute("After", {}));
    TempDir dir;
    dir.write("Plain.class", plain.build());
    dir.write("Odd.class", odd.build());
    auto expected = runTessor({"-v", "Plain"}, dir.path);
    ASSERT_EQ(expected.status, 0);
    for (const auto& args : {std::vector<std::string>{"-v", "Odd"}, std::vector<std::string>{"-v", "-"}}) {
        auto r = runTessor(args, dir.path, text(odd.build()));
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, "Ignoring attribute \"Before\"\nIgnoring attribute \"Inner\"\nIgnoring attribute \"After\"\n"
                         "Disassembling \"" +
                             std::string(args[1] == "-" ? "-" : "Odd.class") + "\".\n");
        EXPECT_EQ(r.status, 0);
    }
}

// An unknown last attribute whose length runs past the end of the file: read fine and listed.
TEST(UnknownAttributes, LastOneRunningPastTheEnd) {
    for (std::uint32_t length : {1000u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        ClassBuilder b = classWithMethods("Hello", {"run"});
        b.attributes.push_back(b.sourceFile("Hello.java"));
        b.attributes.push_back(attributeWithNameIndex(b.utf8("Tail"), length, {1, 2}));
        Bytes file = b.build();
        TempDir dir;
        dir.write("Hello.class", file);
        dir.write("Next.class", simpleClass("Next"));
        std::string expected = listed(simpleListing("Hello", {"run"}, "Hello.java"));
        auto r = runTessor({"Hello", "Next"}, dir.path);
        EXPECT_EQ(r.out, expected + listed(simpleListing("Next")));
        EXPECT_EQ(r.err, "\n\n");
        EXPECT_EQ(r.status, 0);

        r = runTessor({"-"}, dir.path, text(file));
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(TrailingBytes, AfterTheClassAreIgnored) {
    Bytes file = simpleClass("Hello", {"run"});
    for (std::uint8_t v : {0x00, 0xCA, 0xFF})
        file.insert(file.end(), 300, v);
    TempDir dir;
    dir.write("Hello.class", file);
    std::string expected = listed(simpleListing("Hello", {"run"}));
    auto r = runTessor({"Hello"}, dir.path);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "\n");
    EXPECT_EQ(r.status, 0);
    r = runTessor({"-"}, dir.path, text(file));
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 0);
}


// With -m a later attribute ends where its length says: the bytes its structure leaves are
// passed over (named with -v), from a file (by seeking) and from standard input (by reading),
// and the listing is the same as without them.
TEST(LaterAttributes, PaddingIsPassedOverAndNamedWithVerbose) {
    ClassBuilder plain = classWithMethods("Hello", {"run"});
    const unsigned host = plain.cls("Host");
    plain.attributes.push_back(plain.attribute("NestHost", {0, static_cast<unsigned char>(host)}));
    plain.attributes.push_back(plain.sourceFile("Hello.java"));
    ClassBuilder padded = plain;
    // The padding holds what would read as another SourceFile attribute.
    Bytes padding = padded.sourceFile("Hidden.java");
    Bytes body = {0, static_cast<unsigned char>(host)};
    body.insert(body.end(), padding.begin(), padding.end());
    padded.attributes[0] = padded.attribute("NestHost", body);
    TempDir dir;
    dir.write("Plain.class", plain.build());
    dir.write("Hello.class", padded.build());
    auto expected = runTessor({"-m", "Plain"}, dir.path);
    ASSERT_EQ(expected.status, 0);
    ASSERT_EQ(expected.out.find("Hidden"), std::string::npos);
    const std::string line = "Ignoring " + std::to_string(padding.size()) + " bytes at the end of attribute \"NestHost\"\n";
    for (const auto& args : {std::vector<std::string>{"-m", "-v", "Hello"}, std::vector<std::string>{"-m", "-v", "-"}}) {
        auto r = runTessor(args, dir.path, text(padded.build()));
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err.substr(0, line.size()), line);
        EXPECT_EQ(r.status, 0);
    }
}

// With -m no control character from a class or a file name reaches either stream raw: names,
// strings, attribute names in -v's lines and file names are written with "\ooo". Without -m
// the default listing prints them as before.
TEST(TodaysMode, ControlCharactersNeverReachTheStreams) {
    ClassBuilder b = classWithMethods("A\x1b]0;x\x07" "B", {"run"});
    const unsigned text = b.string("s\x1b[2J\x7f");
    Member field;
    field.flags = 0x0009;
    field.name = b.utf8("f\x01");
    field.descriptor = b.utf8("Ljava/lang/String;");
    b.fields.push_back(field);
    b.methods[0].attributes.push_back(
        b.code(1, 1, {0x12, static_cast<unsigned char>(text), 0x57, 0xB1}, {}, {b.attribute("U\x1b" "X", {})}));
    TempDir dir;
    const std::string file = "F\x1b[1m";
    dir.write(file + ".class", b.build());
    const auto clean = [](const std::string& s) {
        for (unsigned char c : s)
            if ((c < 0x20 && c != '\n') || c == 0x7F)
                return false;
        return true;
    };
    for (const auto& format : {std::string("default"), std::string("jasmin")}) {
        SCOPED_TRACE(format);
        auto r = runTessor({"-m", "-v", "-o", format, file, "missing\x1b"}, dir.path);
        EXPECT_TRUE(clean(r.out)) << r.out;
        EXPECT_TRUE(clean(r.err)) << r.err;
        EXPECT_NE(r.out.find("\\033[2J\\177"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("Ignoring attribute \"U\\033X\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Disassembling \"F\\033[1m.class\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\"missing\\033.class\""), std::string::npos) << r.err;
    }
    auto early = runTessor({"-v", file}, dir.path);
    EXPECT_NE(early.out.find("s\x1b[2J\x7f"), std::string::npos);
    EXPECT_NE(early.err.find("Ignoring attribute \"U\x1b" "X\""), std::string::npos);
}

// A later attribute's length is taken as the JVM takes it: one that runs past the end of the
// file ends the read with -m, also when the structure it holds is complete and it is the last
// attribute (from a file, by its size, and from standard input, by reading); without -m it is
// an unknown attribute, skipped as before.
TEST(LaterAttributes, LengthPastTheEndOfTheFileEndsTheRead) {
    ClassBuilder b = classWithMethods("Hello", {"run"});
    const unsigned signature = b.utf8("LHello;");
    Bytes body = {0, static_cast<unsigned char>(signature)};
    Bytes attribute = b.attribute("Signature", body);
    attribute[2] = attribute[3] = attribute[4] = attribute[5] = 0xFF;
    b.attributes.push_back(attribute);
    TempDir dir;
    dir.write("Hello.class", b.build());
    for (const auto& args : {std::vector<std::string>{"-m", "Hello"}, std::vector<std::string>{"-m", "-"}}) {
        auto r = runTessor(args, dir.path, text(b.build()));
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Error: Unexpected EOF"), std::string::npos) << r.err;
    }
    auto early = runTessor({"Hello"}, dir.path);
    EXPECT_NE(early.out.find("class Hello"), std::string::npos);
    EXPECT_EQ(early.err, "\n");
}

} // namespace
} // namespace cli_tests
