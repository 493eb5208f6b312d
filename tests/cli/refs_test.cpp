// -o refs (with -m): one tab-separated row per reference, the header once per run (and in
// each file under -d), texts decoded and escaped so that every row is nine fields.
#include <gtest/gtest.h>


#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::readFile;
using testing_support::runTessor;
using testing_support::TempDir;

const std::string kHeader = "source\tclass\tmember\tpc\topcode\tkind\towner\tname\tdescriptor\n";

// A class whose one method loads a string of every kind of character, a field and a number,
// calls a method, and loads an index outside the pool; its field has a constant.
Bytes referencing(const std::string& name) {
    ClassBuilder b = classWithMethods(name);
    const unsigned text = b.raw({1, 0, 22, 'a', '\t', 'b', '\n', 'c', '\r', 'd', '\\', 'e', 0xC3, 0xA9, 0xED, 0xA0, 0x80,
                                 0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80, 0xC0, 0x80});
    const unsigned str = b.raw({8, static_cast<std::uint8_t>(text >> 8), static_cast<std::uint8_t>(text)});
    const unsigned out = b.fieldref("java/lang/System", "out", "Ljava/io/PrintStream;");
    const unsigned println = b.methodref("java/io/PrintStream", "println", "(Ljava/lang/String;)V");
    const unsigned big = b.longValue(-5);
    Member m;
    m.flags = 0x0009;
    m.name = b.utf8("main");
    m.descriptor = b.utf8("([Ljava/lang/String;)V");
    m.attributes.push_back(b.code(3, 1,
                                  {0xB2, static_cast<std::uint8_t>(out >> 8), static_cast<std::uint8_t>(out),  // getstatic
                                   0x12, static_cast<std::uint8_t>(str),                                      // ldc
                                   0xB6, static_cast<std::uint8_t>(println >> 8), static_cast<std::uint8_t>(println),
                                   0x14, static_cast<std::uint8_t>(big >> 8), static_cast<std::uint8_t>(big), // ldc2_w
                                   0x58,                                                                      // pop2
                                   0x12, 0xFF,                                                                // ldc #255
                                   0x57, 0xB1}));
    b.methods.push_back(m);
    Member f;
    f.flags = 0x0018;
    f.name = b.utf8("LIMIT");
    f.descriptor = b.utf8("I");
    f.attributes.push_back(b.constantValue(b.integer(-2147483647 - 1)));
    b.fields.push_back(f);
    b.major = 52;
    b.minor = 0;
    return b.build();
}

std::string rowsOf(const std::string& source, const std::string& cls) {
    const std::string head = source + "\t" + cls + "\t";
    return head + "LIMIT:I\t\t\tInteger\t\t\t-2147483648\n" +
           head + "main:([Ljava/lang/String;)V\t0\tgetstatic\tFieldref\tjava/lang/System\tout\tLjava/io/PrintStream;\n" +
           head + "main:([Ljava/lang/String;)V\t3\tldc\tString\t\t\ta\\tb\\nc\\rd\\\\e\xC3\xA9\xEF\xBF\xBD\xF0\x90\x80\x80" + std::string(1, '\0') + "\n" +
           head + "main:([Ljava/lang/String;)V\t5\tinvokevirtual\tMethodref\tjava/io/PrintStream\tprintln\t(Ljava/lang/String;)V\n" +
           head + "main:([Ljava/lang/String;)V\t8\tldc2_w\tLong\t\t\t-5\n" +
           head + "main:([Ljava/lang/String;)V\t12\tldc\t\t\t\t\n";
}

TEST(Refs, RowsOfEveryKindDecodedAndEscaped) {
    TempDir dir;
    dir.write("T.class", referencing("p/T"));
    dir.write("U.class", referencing("p/U\tV"));
    const auto r = runTessor({"-m", "-o", "refs", "T.class", "U.class"}, dir.path);
    EXPECT_EQ(r.out, kHeader + rowsOf("T.class", "p/T") + rowsOf("U.class", "p/U\\tV"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The source is a name of the file system or of an archive, in UTF-8 (not the pool's modified
// form): a character beyond U+FFFF stands as it is, escapes as in every field, and a byte that
// is no UTF-8 is U+FFFD.
TEST(Refs, TheSourceIsTheNameAsUtf8) {
    TempDir dir;
    const std::string names[][2] = {{"\xF0\x9F\x98\x80.class", "\xF0\x9F\x98\x80.class"},
                                    {"\xC3\xA9\tx\\.class", "\xC3\xA9\\tx\\\\.class"},
                                    {"a\xFF\xED\xA0\x80.class", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.class"}};
    for (const auto& [file, source] : names) {
        SCOPED_TRACE(source);
        dir.write(file, referencing("p/T"));
        const auto r = runTessor({"-m", "-o", "refs", file}, dir.path);
        EXPECT_EQ(r.out, kHeader + rowsOf(source, "p/T"));
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Refs, OneFileForEachClassUnderDirWithItsHeader) {
    TempDir dir;
    dir.write("T.class", referencing("p/T"));
    dir.write("U.class", referencing("p/U"));
    ASSERT_EQ(runTessor({"-m", "-o", "refs", "-d", "out", "T.class", "U.class"}, dir.path).status, 0);
    EXPECT_EQ(readFile(dir.path + "/out/p/T.tsv"), kHeader + rowsOf("T.class", "p/T"));
    EXPECT_EQ(readFile(dir.path + "/out/p/U.tsv"), kHeader + rowsOf("U.class", "p/U"));
}

TEST(Refs, ValidWithModernModeOnlyAndNoRowsForAClassThatFails) {
    TempDir dir;
    dir.write("T.class", referencing("p/T"));
    Bytes cut = referencing("p/T");
    cut.resize(cut.size() - 3);
    dir.write("Cut.class", cut);
    const auto early = runTessor({"-o", "refs", "T.class"}, dir.path);
    EXPECT_EQ(early.out, "");
    EXPECT_EQ(early.err, kUsage);
    EXPECT_EQ(early.status, 1);
    const auto r = runTessor({"-m", "-o", "refs", "Cut.class", "T.class"}, dir.path);
    EXPECT_EQ(r.out, kHeader + rowsOf("T.class", "p/T"));
    EXPECT_EQ(r.err, "Error: Unexpected EOF \"Cut.class\"\n");
    EXPECT_EQ(r.status, 2);
}

} // namespace
} // namespace cli_tests
