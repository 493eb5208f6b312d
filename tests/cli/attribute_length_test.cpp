// With -m every attribute, of the early kinds too, is read from exactly its attribute_length
// bytes, as the JVM takes it: one that runs past the end of the class, or whose structure needs
// more than its length, is "Unexpected EOF" in every format; bytes left over after its structure
// are passed over (with -v a line says so) and the next attribute starts where the length says.
// Without -m the early reader stays as it was. JSON writes no part of an object for a class
// that fails, also inside an archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_helpers.h"
#include "support/zip_writer.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;
using testing_support::TempDir;

const std::vector<std::vector<std::string>> kFormats = {{"-m"}, {"-m", "-o", "jasmin"}, {"-m", "-o", "json"}};

// A class with a method and a SourceFile, then the attribute attribute as its last.
Bytes classEndingWith(const std::string& name, const std::function<Bytes(ClassBuilder&)>& attribute) {
    ClassBuilder b = classWithMethods(name, {"run"});
    b.attributes = {b.sourceFile(name + ".java")};
    b.attributes.push_back(attribute(b));
    return b.build();
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(AttributeLength, PastTheEndOfTheClassIsUnexpectedEof) {
    struct Case {
        const char* what;
        std::function<Bytes(ClassBuilder&)> attribute;
    } cases[] = {
        {"an unknown attribute", [](ClassBuilder& b) { return Out().u2(b.utf8("Huge")).u4(100).u1(1).b; }},
        {"an unknown attribute of length 2^32-1",
         [](ClassBuilder& b) { return Out().u2(b.utf8("Huge")).u4(0xFFFFFFFF).u1(1).b; }},
        {"a SourceFile", [](ClassBuilder& b) { return Out().u2(b.utf8("SourceFile")).u4(9).u2(b.utf8("X.java")).b; }},
        {"a later attribute", [](ClassBuilder& b) { return Out().u2(b.utf8("Signature")).u4(3).u2(b.utf8("LX;")).b; }},
        // A structure that needs more than its length: a Signature of one byte, a SourceFile of none.
        {"a Signature shorter than its structure",
         [](ClassBuilder& b) { return Out().u2(b.utf8("Signature")).u4(1).u2(b.utf8("LX;")).b; }},
        {"a SourceFile shorter than its structure",
         [](ClassBuilder& b) { return Out().u2(b.utf8("SourceFile")).u4(0).u2(b.utf8("X.java")).b; }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("T.class", classEndingWith("T", c.attribute));
        dir.write("A.class", simpleClass("A"));
        for (const auto& format : kFormats) {
            std::vector<std::string> args = format;
            args.insert(args.end(), {"T.class", "A.class"});
            const auto r = runTessor(args, dir.path);
            EXPECT_EQ(r.status, 2) << c.what << " " << format.back();
            EXPECT_EQ(r.err, "Error: Unexpected EOF \"T.class\"\n") << c.what << " " << format.back();
            // Nothing of T: the output is A's alone.
            std::vector<std::string> alone = format;
            alone.push_back("A.class");
            EXPECT_EQ(r.out, runTessor(alone, dir.path).out) << c.what << " " << format.back();
        }
        // From standard input, which is read and never repositioned, the same.
        const Bytes t = classEndingWith("T", c.attribute);
        const auto piped = runTessor({"-m", "-"}, dir.path, std::string(t.begin(), t.end()));
        EXPECT_EQ(piped.status, 2) << c.what;
        EXPECT_EQ(piped.err, "Error: Unexpected EOF \"-\"\n") << c.what;
    }
    // Without -m the early reader passes over an unknown attribute whatever is there.
    TempDir dir;
    dir.write("T.class", classEndingWith("T", [](ClassBuilder& b) { return Out().u2(b.utf8("Huge")).u4(100).u1(1).b; }));
    const auto early = runTessor({"T.class"}, dir.path);
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.err, "\n"); // the early format ends each listing so
}

TEST(AttributeLength, BytesLeftOverAfterAnEarlyAttributeArePassedOver) {
    // A SourceFile whose length holds three bytes more than its index, then a Signature: with
    // -m both are read, as in the class without the three bytes.
    auto build = [](bool extra) {
        ClassBuilder b = classWithMethods("L", {"run"});
        Out sourceFile;
        sourceFile.u2(b.utf8("SourceFile")).u4(extra ? 5 : 2).u2(b.utf8("L.java"));
        if (extra)
            sourceFile.u1(0x78).u1(0x79).u1(0x7A);
        b.attributes = {sourceFile.b, b.attribute("Signature", Out().u2(b.utf8("Ljava/lang/Object;")).b)};
        // A Code whose length holds a byte more than its structure.
        Bytes code = b.code(1, 1, {0xB1});
        if (extra) {
            code[5] += 1; // the low byte of its attribute_length
            code.push_back(0x55);
        }
        b.methods[0].attributes = {code};
        return b.build();
    };
    TempDir dir;
    dir.write("L.class", build(true));
    dir.write("Plain.class", build(false));
    for (const auto& format : {std::vector<std::string>{"-m"}, std::vector<std::string>{"-m", "-o", "jasmin"}}) {
        std::vector<std::string> extra = format, plain = format;
        extra.push_back("L.class");
        plain.push_back("Plain.class");
        const auto r = runTessor(extra, dir.path);
        EXPECT_EQ(r.status, 0) << format.back();
        EXPECT_EQ(r.err, "") << format.back();
        EXPECT_EQ(r.out, runTessor(plain, dir.path).out) << format.back();
        EXPECT_NE(r.out.find("Ljava/lang/Object;"), std::string::npos) << format.back();
    }
    const auto verbose = runTessor({"-m", "-v", "L.class"}, dir.path);
    EXPECT_NE(verbose.err.find("Ignoring 3 bytes at the end of attribute \"SourceFile\"\n"), std::string::npos)
        << verbose.err;
    EXPECT_NE(verbose.err.find("Ignoring 1 bytes at the end of attribute \"Code\"\n"), std::string::npos)
        << verbose.err;
    // JSON carries the left-over bytes as the attribute's trailing bytes.
    const std::string json = runTessor({"-m", "-o", "json", "L.class"}, dir.path).out;
    EXPECT_NE(json.find("\"utf8\":\"L.java\"}},\"trailing\":\"eHl6\",\"bytes\":null}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"attributes\":[]},\"trailing\":\"VQ==\",\"bytes\":null}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"utf8\":\"Ljava/lang/Object;\"}},\"trailing\":\"\",\"bytes\":null}"), std::string::npos);
    // Without -m the early reader takes the three bytes for the next attribute, as it always did.
    const auto early = runTessor({"L.class"}, dir.path);
    EXPECT_EQ(early.out.find("Ljava/lang/Object;"), std::string::npos);
}

TEST(AttributeLength, NoObjectOfAFailingClassInAnArchive) {
    // Two good entries, an entry whose deflate data is damaged and a class whose last attribute
    // runs past its end: two objects, an error line for each of the others.
    const Bytes broken = classEndingWith("C", [](ClassBuilder& b) { return Out().u2(b.utf8("Huge")).u4(100).u1(1).b; });
    std::vector<testing_support::ZipMember> members = {
        {"A.class", simpleClass("A")}, {"B.class", simpleClass("B"), true}, {"C.class", broken}, {"D.class", simpleClass("D")}};
    testing_support::ZipLayout layout;
    Bytes jar = testing_support::writeZip(members, {}, &layout);
    jar[layout.data[1]] = 0x07; // a block type that deflate does not have
    TempDir dir;
    dir.write("a.jar", jar);
    const auto r = runTessor({"-m", "-o", "json", "a.jar"}, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines(r.out), 2) << r.out;
    EXPECT_EQ(r.out.rfind("{\"schema_version\":2,\"source\":\"a.jar!/A.class\"", 0), 0u);
    EXPECT_NE(r.out.find("\n{\"schema_version\":2,\"source\":\"a.jar!/D.class\""), std::string::npos);
    EXPECT_NE(r.err.find("Error: Unexpected EOF \"a.jar!/C.class\"\n"), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err), 2) << r.err;
    EXPECT_EQ(r.err, runTessor({"-m", "a.jar"}, dir.path).err);
}

} // namespace
} // namespace cli_tests
