// javap's encoding of class-file texts in the C locale, its two escapings of strings and its
// quoting of names, as javap 25 writes them (observed on the JDK's classes and the fixtures).
#include <gtest/gtest.h>

#include "javap/text.h"

namespace {

using tessor::javap::Text;

std::string shown(void (*f)(Text&, std::string_view), std::string_view stored) {
    Text t;
    f(t, stored);
    return t.s;
}

TEST(JavapText, StoredTextsAsJavapWritesThem) {
    struct Case {
        std::string stored, shown, pool, quoted;
    };
    const std::vector<Case> cases = {
        {"plain", "plain", "plain", "\"plain\""},
        {"a\"b'c\\d", "a\"b'c\\d", "a\\\"b\\'c\\\\d", "\"a\\\"b'c\\\\d\""},
        {"t\tn\nr\rb\bf\f", "t\tn\nr\rb\bf\f", "t\\tn\\nr\\rb\\bf\\f", "\"t\\tn\\nr\\rb\\bf\\f\""},
        {"\x01\x7f", "\x01\x7f", "\\u0001\\u007f", "\"\\u0001\\u007f\""},
        // é (two bytes), 中 (three), U+0000 (C0 80), and U+1F600 as its two surrogates.
        {"\xc3\xa9", "?", "?", "\"\\u00e9\""},
        {"\xe4\xb8\xad", "?", "?", "\"\\u4e2d\""},
        {"\xc0\x80", std::string(1, '\0'), "\\u0000", "\"\\u0000\""}, // the encoder writes U+0000 as it is
        {"\xed\xa0\xbd\xed\xb8\x80", "?", "?", "\"\\ud83d\\ude00\""},
        {"\xc2\x85", "?", "\\u0085", "\"\\u0085\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(shown(tessor::javap::appendShown, c.stored), c.shown);
        EXPECT_EQ(shown(tessor::javap::appendPoolString, c.stored), c.pool);
        Text q;
        tessor::javap::appendQuoted(q, c.stored, '"');
        EXPECT_EQ(q.s, c.quoted);
    }
    Text both;
    tessor::javap::appendQuoted(both, "it's", '"', true);
    EXPECT_EQ(both.s, "\"it\\'s\"");
}

TEST(JavapText, NamesBetweenQuotes) {
    struct Case {
        std::string stored;
        bool className;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"<init>", false, "\"<init>\""},       {"run", false, "run"},
        {"lambda$run$0", false, "lambda$run$0"}, {"a/b", false, "\"a/b\""},
        {"java/lang/Object", true, "java/lang/Object"}, {"[I", true, "\"[I\""},
        {"p/package-info", true, "\"p/package-info\""}, {"", false, "\"\""},
        {"p//Q", true, "p//Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Text t;
        tessor::javap::appendCheckedName(t, c.stored, c.className);
        EXPECT_EQ(t.s, c.shown);
    }
}

TEST(JavapText, ColumnsAndLineEnds) {
    Text t;
    t << "  this_class: #14";
    t.tabTo(42);
    t << "// T   ";
    t.endLine();
    t << std::string(50, 'x');
    t.tabTo(42);
    t << "//";
    t.endLine();
    EXPECT_EQ(t.s, "  this_class: #14" + std::string(25, ' ') + "// T\n" + std::string(50, 'x') + " //\n");
}

} // namespace
