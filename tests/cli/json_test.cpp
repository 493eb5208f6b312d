// -o json (with -m): one JSON object per class on one line, every byte of the class in it;
// the usage error without -m; texts exactly or with their bytes; what the reader passes over
// (unknown attributes, bytes after a structure or after the class) carried as bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;
using testing_support::TempDir;

// The JSON lines of the classes named, as tessor -m -o json writes them.
testing_support::RunResult jsonOf(const std::vector<std::pair<std::string, Bytes>>& classes,
                                  std::vector<std::string> options = {}) {
    TempDir dir;
    std::vector<std::string> args = {"-m", "-o", "json"};
    args.insert(args.end(), options.begin(), options.end());
    for (const auto& [name, bytes] : classes) {
        dir.write(name, bytes);
        args.push_back(name);
    }
    return runTessor(args, dir.path);
}

// text with the JSON string of one source name replaced by another's.
std::string replaceSource(std::string text, const std::string& from, const std::string& to) {
    const std::string key = "\"source\":\"";
    const std::size_t at = text.find(key + from + "\"");
    if (at != std::string::npos)
        text.replace(at + key.size(), from.size(), to);
    return text;
}

// One object whole: every key in its place, the pool entries raw and resolved.
TEST(JsonLines, OneObjectALine) {
    const auto r = jsonOf({{"A.class", simpleClass("A", {"run"})}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"schema_version\":2,\"source\":\"A.class\",\"size\":73,"
              "\"sha256\":\"1137bb5e33d39898cf4636a8cbf69bec31966937226f85089bf2f583cfca1985\","
              "\"magic\":3405691582,\"minor_version\":3,\"major_version\":45,\"constant_pool_count\":7,"
              "\"constant_pool\":[{\"index\":1,\"tag\":1,\"kind\":\"Utf8\",\"value\":\"A\",\"raw\":null},"
              "{\"index\":2,\"tag\":7,\"kind\":\"Class\",\"name\":{\"index\":1,\"kind\":\"Utf8\",\"utf8\":\"A\"}},"
              "{\"index\":3,\"tag\":1,\"kind\":\"Utf8\",\"value\":\"java/lang/Object\",\"raw\":null},"
              "{\"index\":4,\"tag\":7,\"kind\":\"Class\",\"name\":{\"index\":3,\"kind\":\"Utf8\",\"utf8\":\"java/lang/Object\"}},"
              "{\"index\":5,\"tag\":1,\"kind\":\"Utf8\",\"value\":\"()V\",\"raw\":null},"
              "{\"index\":6,\"tag\":1,\"kind\":\"Utf8\",\"value\":\"run\",\"raw\":null}],"
              "\"access_flags\":1,\"this_class\":{\"index\":2,\"kind\":\"Class\",\"class\":\"A\"},"
              "\"super_class\":{\"index\":4,\"kind\":\"Class\",\"class\":\"java/lang/Object\"},\"interfaces\":[],"
              "\"fields\":[],\"methods\":[{\"access_flags\":1,\"name\":{\"index\":6,\"kind\":\"Utf8\",\"utf8\":\"run\"},"
              "\"descriptor\":{\"index\":5,\"kind\":\"Utf8\",\"utf8\":\"()V\"},\"attributes\":[]}],"
              "\"attributes\":[],\"trailing\":\"\"}\n");
}

// Without -m the word names no format, as before; with it the order of the options is free.
TEST(JsonLines, OnlyWithModernMode) {
    TempDir dir;
    dir.write("A.class", simpleClass("A"));
    const auto plain = runTessor({"-o", "json", "A.class"}, dir.path);
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, kUsage);
    const auto before = runTessor({"-o", "json", "-m", "A.class"}, dir.path);
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(before.out.rfind("{\"schema_version\":2,", 0), 0u);
    EXPECT_EQ(before.out.find('\n'), before.out.size() - 1);
    // A later -o takes the format back to a listing.
    const auto listing = runTessor({"-m", "-o", "json", "-o", "default", "A.class"}, dir.path);
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.out.rfind("Major version: 45", 0), 0u);
}

// Standard input and a directory are read as for the listings: the object names its source as
// the -v lines do ("-", the path below the directory).
TEST(JsonLines, StandardInputAndDirectories) {
    TempDir dir;
    const Bytes a = simpleClass("A");
    dir.write("A.class", a);
    const auto fromStdin = runTessor({"-m", "-o", "json", "-"}, dir.path, std::string(a.begin(), a.end()));
    EXPECT_EQ(fromStdin.status, 0);
    EXPECT_EQ(fromStdin.out, replaceSource(jsonOf({{"A.class", a}}).out, "A.class", "-"));
    std::filesystem::create_directories(dir.path + "/d/p");
    dir.write("d/p/B.class", simpleClass("B"));
    const auto fromDirectory = runTessor({"-m", "-o", "json", "d"}, dir.path);
    EXPECT_EQ(fromDirectory.status, 0);
    EXPECT_EQ(fromDirectory.out.rfind("{\"schema_version\":2,\"source\":\"d/p/B.class\",", 0), 0u);
}

// A class with one Utf8 entry of the given stored bytes, and the JSON of that entry.
std::string utf8Entry(const Bytes& stored) {
    ClassBuilder b = classWithMethods("T");
    Out e;
    e.u1(1).u2(static_cast<unsigned>(stored.size())).raw(stored);
    const unsigned index = b.raw(e.b);
    const std::string out = jsonOf({{"T.class", b.build()}}).out;
    const std::string head = "{\"index\":" + std::to_string(index) + ",\"tag\":1,";
    const std::size_t at = out.find(head);
    if (at == std::string::npos)
        return "(no entry)";
    return out.substr(at, out.find('}', at) + 1 - at);
}

// Texts: decoded, escaped as JSON asks; where the text alone would not store the same bytes
// again (no modified UTF-8, not its one encoding, or a unit that is no character), the raw
// bytes beside it.
TEST(JsonLines, TextsExactOrWithTheirBytes) {
    struct Case {
        Bytes stored;
        std::string value, raw;
    } cases[] = {
        {{'a', '"', '\\', '/'}, "a\\\"\\\\/", "null"},
        {{'\n', '\t', 0x01, 0x7F}, "\\n\\t\\u0001\\u007f", "null"},
        {{0xC0, 0x80}, "\\u0000", "null"},                                     // U+0000 as stored
        {{0xC3, 0xB6}, "\xC3\xB6", "null"},                                    // U+00F6
        {{0xE2, 0x80, 0xA8}, "\\u2028", "null"},                               // a line separator
        {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, "\xF0\x9F\x98\x80", "null"},  // U+1F600 as its surrogates
        {{0xC2, 0x85}, "\\u0085", "null"},                                     // the next-line control
        // A surrogate that is half of no pair is no character: I-JSON has U+FFFD in its place.
        {{0xED, 0xA0, 0xBD}, "\xEF\xBF\xBD", "\"7aC9\""},                         // a high one alone
        {{0xED, 0xB8, 0x80}, "\xEF\xBF\xBD", "\"7biA\""},                         // a low one alone
        {{0xED, 0xB3, 0xBF}, "\xEF\xBF\xBD", "\"7bO/\""},                         // U+DCFF
        {{0xED, 0xA0, 0xBD, 'a'}, "\xEF\xBF\xBD" "a", "\"7aC9YQ==\""},             // a high one before a letter
        {{0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD}, "\xEF\xBF\xBD\xEF\xBF\xBD", "\"7biA7aC9\""}, // low before high
        {{0x00}, "\xEF\xBF\xBD", "\"AA==\""},                               // a zero byte
        {{0xC1, 0x81, 'b'}, "\xEF\xBF\xBD\xEF\xBF\xBD" "b", "\"wYFi\""},     // 'A' in two bytes
        {{'x', 0xF0, 0x9F}, "x\xEF\xBF\xBD\xEF\xBF\xBD", "\"ePCf\""},        // standard UTF-8
    };
    for (const Case& c : cases)
        EXPECT_NE(utf8Entry(c.stored).find("\"value\":\"" + c.value + "\",\"raw\":" + c.raw + "}"), std::string::npos)
            << utf8Entry(c.stored);
}

// What the reader passes over is carried as bytes: an unknown attribute whole, bytes a later
// attribute's length holds after its structure, bytes after the class.
TEST(JsonLines, PassedOverBytesKept) {
    ClassBuilder b = classWithMethods("P");
    b.attributes.push_back(b.attribute("Custom", {1, 2, 3}));
    Out signature;
    signature.u2(b.utf8("LP;")).u1(0xAB);
    b.attributes.push_back(b.attribute("Signature", signature.b));
    Bytes cls = b.build();
    cls.push_back(0xFE);
    const std::string out = jsonOf({{"P.class", cls}}).out;
    EXPECT_NE(out.find("\"length\":3,\"kind\":null,\"decoded\":null,\"trailing\":null,\"bytes\":\"AQID\"}"),
              std::string::npos);
    EXPECT_NE(out.find("\"length\":3,\"kind\":\"Signature\",\"decoded\":{\"signature\":{\"index\":"), std::string::npos);
    EXPECT_NE(out.find("\"utf8\":\"LP;\"}},\"trailing\":\"qw==\",\"bytes\":null}"), std::string::npos);
    EXPECT_NE(out.find(",\"trailing\":\"/g==\"}\n"), std::string::npos);
    // Two bytes after the class: base64 with one '='.
    Bytes two = simpleClass("Q");
    two.push_back('A');
    two.push_back('B');
    EXPECT_NE(jsonOf({{"Q.class", two}}).out.find(",\"trailing\":\"QUI=\"}\n"), std::string::npos);
}

// A file name is given as UTF-8 whatever its bytes: C0 and C1, which begin no UTF-8 character,
// stand for the characters of their values.
TEST(JsonLines, SourceNamesAreUtf8) {
    const auto r = jsonOf({{"\xC0\xC1.class", simpleClass("A")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("{\"schema_version\":2,\"source\":\"\xC3\x80\xC3\x81.class\",", 0), 0u) << r.out;
}

// Numbers exact: int as a number, long, float and double as Java writes them and their bits.
TEST(JsonLines, NumbersExact) {
    ClassBuilder b = classWithMethods("N");
    b.integer(-5);
    b.longValue(-9007199254740993LL);
    b.floatBits(0x7FC00001);
    b.doubleValue(0.1);
    const std::string out = jsonOf({{"N.class", b.build()}}).out;
    for (const char* want : {"\"kind\":\"Integer\",\"value\":-5}",
                             "\"kind\":\"Long\",\"value\":\"-9007199254740993\",\"bits\":\"ffdfffffffffffff\"}",
                             "\"kind\":\"Float\",\"value\":\"NaN\",\"bits\":\"7fc00001\"}",
                             "\"kind\":\"Double\",\"value\":\"0.1\",\"bits\":\"3fb999999999999a\"}"})
        EXPECT_NE(out.find(want), std::string::npos) << want;
}

// A broken class gets its error line and no object; the run goes on with the next one. With -d
// each object is a file of its own, ".class" replaced by ".json".
TEST(JsonLines, ErrorsAndFiles) {
    // Cut short in a number, in a text; not a class: the same lines as the listing's.
    const Bytes whole = simpleClass("B");
    for (std::size_t length : {std::size_t{11}, std::size_t{20}, std::size_t{3}}) {
        Bytes broken(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        if (length == 3)
            broken = {'n', 'o', 't'};
        const auto r = jsonOf({{"B.class", broken}, {"A.class", simpleClass("A")}});
        TempDir dir;
        dir.write("B.class", broken);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, runTessor({"-m", "B.class"}, dir.path).err);
        EXPECT_NE(r.err, "");
        EXPECT_EQ(r.out.rfind("{\"schema_version\":2,\"source\":\"A.class\",", 0), 0u);
    }

    TempDir dir;
    dir.write("A.class", simpleClass("A", {"one", "two"}));
    // -v: the progress line and a dot a method, as the listings write them.
    EXPECT_EQ(runTessor({"-m", "-v", "-o", "json", "A.class"}, dir.path).err,
              runTessor({"-m", "-v", "A.class"}, dir.path).err);
    EXPECT_EQ(runTessor({"-m", "-v", "A.class"}, dir.path).err, "Disassembling \"A.class\"..\n");
    const auto toFiles = runTessor({"-m", "-o", "json", "-d", "out", "A.class"}, dir.path);
    EXPECT_EQ(toFiles.status, 0);
    EXPECT_EQ(toFiles.out, "");
    std::ifstream file(dir.path + "/out/A.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), runTessor({"-m", "-o", "json", "A.class"}, dir.path).out);
}

} // namespace
} // namespace cli_tests
