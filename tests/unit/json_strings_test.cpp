// JSON strings and digests as JSON lines write them: every text, at every length and with the
// bytes that need escapes at every place, is one I-JSON string that decodes to the text; names
// from outside the class stay UTF-8; base64 of every length of tail; both rounds of SHA-256.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "../../fuzz/json_syntax.h"
#include "base/out.h"
#include "json/json_writer.h"
#include "json/sha256.h"

namespace {

using namespace tessor;

// What write puts on a JSON writer of a buffer of cap bytes (a small one takes the slow path).
template <typename Write>
std::string written(Write write, std::size_t cap = 4096) {
    std::string into;
    std::vector<char> buffer(cap);
    Writer w = bufferedWriter(-1, buffer.data(), cap, &into);
    JsonOut j{w, {}, true};
    write(j);
    flush(w);
    return into;
}

// The JSON string of a text of printable ASCII and the bytes that need escapes, as RFC 8259
// asks for it (the escapes this writer uses).
std::string expectedString(const std::string& text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"')
            s += "\\\"";
        else if (c == '\\')
            s += "\\\\";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else if (c == 1)
            s += "\\u0001";
        else
            s += c;
    }
    return s + "\"";
}

// Texts of every length up to 40 with one byte that needs an escape at every place: the fast
// paths look at pieces of 16, 8 and 4 bytes, which overlap for most lengths.
TEST(JsonStrings, EscapesAtEveryPlaceOfEveryLength) {
    for (char special : {'"', '\\', '\n', '\t', '\1'})
        for (std::size_t n = 1; n <= 40; ++n)
            for (std::size_t at = 0; at < n; ++at)
                for (std::size_t cap : {std::size_t{4096}, std::size_t{8}}) {
                    std::string text(n, 'a');
                    for (std::size_t i = 0; i < n; ++i)
                        text[i] = static_cast<char>('a' + i % 26);
                    text[at] = special;
                    const std::string json = written([&](JsonOut& j) { valueText(j, text); }, cap);
                    ASSERT_EQ(json, expectedString(text)) << "length " << n << " at " << at << " cap " << cap;
                    ASSERT_TRUE(fuzz_support::jsonSyntax(json));
                }
}

// Every string is I-JSON: no surrogate is written, neither escaped nor as bytes.
TEST(JsonStrings, NoSurrogateEscapedOrNot) {
    const std::vector<std::string> texts = {
        "\xED\xA0\x80",                     // U+D800
        "\xED\xB0\x80",                     // U+DC00
        "\xED\xBF\xBF",                     // U+DFFF
        "a\xED\xB0\x80" "b\xED\xA0\x80",    // low, high, between letters
        "\xED\xA0\x80\xED\xA0\x80\xED\xB0\x80", // a high one alone, then a pair
    };
    for (const std::string& t : texts) {
        bool exact = true;
        const std::string json = written([&](JsonOut& j) { exact = valueText(j, t); });
        EXPECT_FALSE(exact) << json;
        EXPECT_EQ(json.find("\\ud"), std::string::npos) << json;
        EXPECT_EQ(json.find("\xED"), std::string::npos) << json;
        EXPECT_NE(json.find("\xEF\xBF\xBD"), std::string::npos) << json;
        EXPECT_TRUE(fuzz_support::jsonSyntax(json));
    }
    EXPECT_EQ(written([](JsonOut& j) { valueText(j, "\xED\xA0\x80\xED\xA0\x80\xED\xB0\x80"); }),
              "\"\xEF\xBF\xBD\xF0\x90\x80\x80\"");
    // Line ends that some readers of lines take for their own are escaped.
    EXPECT_EQ(written([](JsonOut& j) { valueText(j, "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9"); }), "\"\\u0085\\u2028\\u2029\"");
}

// A file or entry name is no text of the class: UTF-8 stays, any other byte is the character of
// its value (C0 and C1, which begin no UTF-8 character, among them), so the string is UTF-8.
TEST(JsonStrings, NamesFromOutsideStayUtf8) {
    struct Case {
        std::string name, json;
    } cases[] = {
        {"\xC0\xC1.class", "\"\xC3\x80\xC3\x81.class\""},
        {"a\xC3\xA9\xFF", "\"a\xC3\xA9\xC3\xBF\""},
        {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""}, // a surrogate's bytes are no UTF-8
        {"q\"\n", "\"q\\\"\\n\""},
    };
    for (const Case& c : cases) {
        const std::string json = written([&](JsonOut& j) { valueName(j, c.name); });
        EXPECT_EQ(json, c.json);
        EXPECT_TRUE(fuzz_support::jsonSyntax(json)) << json;
    }
}

TEST(JsonStrings, Base64OfEveryTail) {
    struct Case {
        std::string bytes, base64;
    } cases[] = {{"", "\"\""}, {"A", "\"QQ==\""}, {"AB", "\"QUI=\""}, {"ABC", "\"QUJD\""}, {"ABCDE", "\"QUJDREU=\""},
                 {std::string("\xFF\xFE\x00\x01", 4), "\"//4AAQ==\""}};
    for (const Case& c : cases) {
        const std::span<const u1> bytes{reinterpret_cast<const u1*>(c.bytes.data()), c.bytes.size()};
        EXPECT_EQ(written([&](JsonOut& j) { valueBase64(j, bytes); }), c.base64);
    }
}

std::string hex(const std::array<u1, 32>& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (u1 b : d) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Both rounds, the processor's instructions where it has them and the portable ones, at every
// length where the padding changes shape.
TEST(JsonStrings, Sha256BothRounds) {
    struct Case {
        std::size_t n;
        const char* digest;
    } cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {3, "ce562c676ea7aba9812f54db146b0096011bf3e423edfb0a6f8fb2b02674a801"},
        {55, "16fa57a0a3423a715d594516339f36189d6b5f93754a9714fef202616a9fabfe"},
        {56, "c37b44e5f1b18554b36966f4f8e08bfbf3164c4b6c10374d12d89850892073c5"},
        {63, "bbba992d2c85af960fb2987a1fd05e0aa82a3db3c740dd8982a9e273b75e36a3"},
        {64, "66bd4633ed6f71c4ecfa4763bf7ba1c8ec7612de9aa6c0578a7b675207c71e0b"},
        {119, "a3ed307b730fa77c07531300c6e4a282330011d4d4caf6bb7b63ae05950f4b66"},
        {120, "8e3b15d9fea7472655aa069620b7f8c2e55ee1499f763200a7515fe826e99d20"},
        {1000, "095ecb62e30793ab4b954cd6a0586d0cc91f7ea5b1332694d8da780e98676d78"},
    };
    for (const Case& c : cases) {
        std::vector<u1> bytes(c.n);
        for (std::size_t i = 0; i < c.n; ++i)
            bytes[i] = static_cast<u1>(i * 7 + 1);
        EXPECT_EQ(hex(sha256(bytes, Sha256Rounds::Portable)), c.digest) << c.n;
        EXPECT_EQ(hex(sha256(bytes, Sha256Rounds::Best)), c.digest) << c.n;
    }
}

} // namespace
