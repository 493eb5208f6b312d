// Names, strings, descriptors, flag words and constants as the listings print them, and the
// composition of their lines and lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

#include "base/lines.h"
#include "base/options.h"
#include "jasmin/shlater_jasmin.h"
#include "listing/constants.h"
#include "listing/later.h"
#include "render/constant_text.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "render/joined.h"
#include "render/lltoa.h"
#include "render/names.h"
#include "support/model.h"

using namespace testing_support;
using namespace tessor;

namespace {

// Feeds small hand-made inputs to the printers of names, descriptors, flag words, constants and
// numbers, and compares what they write with literal text. A printer under test runs inside a
// lambda given to a capture helper, which hands it an output and returns the written characters as
// a string. Tests that need a constant pool first add entries to a builder and keep the returned
// indexes, then build and read the class, and only then print by index. Several helpers take the
// notation from the global options at the moment of the call, so those expectations depend on the
// options in force.
std::string utf8(const std::string& text, bool abbreviate) {
    return captured([&](Writer& out) {
        // The length is passed along, so a zero byte inside the text need not end it. The cast to
        // u2 limits a case to 65535 bytes; a longer one would be cut to its length modulo 65536.
        // The bytes go in as unsigned so that those above 0x7F don't become negative.
        _showUtf8(out, (options & OPT_MODERN) != 0, reinterpret_cast<const u1*>(text.data()), static_cast<u2>(text.size()),
                  abbreviate ? 1 : 0);
    });
}

struct Utf8Case {
    std::string bytes;
    bool abbreviate;
    std::string printed;
};
// GoogleTest finds this by argument-dependent lookup and uses it when it describes a parameter.
// Without it the struct would be shown as a dump of its object bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

// Empty because TEST_P only needs a fixture that carries the parameter. The plain TESTs of the
// same suite name don't use this class; the parameterized ones are registered under
// "Texts/Utf8Rendering", so the two groups don't clash.
class Utf8Rendering : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Rendering, PrintsEscapedAscii) {
    EXPECT_EQ(utf8(GetParam().bytes, GetParam().abbreviate), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Rendering,
    ::testing::Values(
        Utf8Case{"", true, ""}, Utf8Case{"", false, ""},
        Utf8Case{"java/lang/String", true, "String"}, Utf8Case{"java/lang/String", false, "java/lang/String"},
        Utf8Case{"java/lang/reflect/Method", true, "reflect.Method"},
        Utf8Case{"java/awt/image/ColorModel", true, "image.ColorModel"},
        Utf8Case{"java/util/", true, ""},
        Utf8Case{"java/awt/java/io/File", true, "File"},
        Utf8Case{"java/io/java/awt/Frame", true, "java.awt.Frame"},
        Utf8Case{"mypkg/sub/Thing", true, "mypkg.sub.Thing"}, Utf8Case{"mypkg/sub/Thing", false, "mypkg/sub/Thing"},
        Utf8Case{"a\tb\nc\"d\\e/f", false, "a\\tb\\nc\\\"d\\\\e/f"},
        Utf8Case{"\b\f\r'", false, "\\b\\f\\r\\'"},
        Utf8Case{std::string("\x01\x7f", 2), false, std::string("\x01\x7f", 2)},
        Utf8Case{"\xC0\x80", false, "\\000"}, Utf8Case{"\xC3\xA9", false, "\\351"},
        Utf8Case{"\xC3\xBF", false, "\\377"}, Utf8Case{"\xC4\x80", false, "\\u0100"}, Utf8Case{"\xE4\xB8\xAD", false, "\\u4E2D"},
        Utf8Case{"\xC1\x81", false, "\\101"},
        // A form by the bits it holds, whatever its other bytes: of three bytes always as
        // "\uXXXX", of two with a byte that continues nothing after the first.
        Utf8Case{"\xE0\x81\x81", false, "\\u0041"}, Utf8Case{"\xC3\x41", false, "\\301"},
        Utf8Case{"\xF0\x9F\x98\x80", false, ""},
        Utf8Case{"\x80" "A\xBF" "B\xF0" "C\xFF", false, "ABC"},
        // A multi-byte character cut short by the end of the text ends it.
        Utf8Case{"ab\xC3", false, "ab"}, Utf8Case{"ab\xE4\xB8", false, "ab"}));

// Plain bytes go out many at a time: every length up to past two groups of sixteen, with
// one byte that needs a look of its own at every place (or none), in both notations and with
// the abbreviation switch on and off, comes out as byte by byte. All the texts go out in one
// run, so that some meet a buffer too full to take them whole.
TEST(Utf8Rendering, EveryPlaceInTextsOfEveryLength) {
    struct Special {
        std::string bytes;
        std::string early; // printed in the early notation
        std::string today; // and with -m, where control characters are escaped
    };
    // The empty entry stands for a text without any special byte, so purely plain runs are covered
    // by the same loops. The two forms differ only for the control characters 0x01 and 0x7F; a
    // newline has its short escape in both.
    const Special specials[] = {
        {"/", "/", "/"},
        {"\"", "\\\"", "\\\""},
        {"'", "\\'", "\\'"},
        {"\\", "\\\\", "\\\\"},
        {"\n", "\\n", "\\n"},
        {"\x01", "\x01", "\\001"},
        {"\x7f", "\x7f", "\\177"},
        {"\xC3\xA9", "\\351", "\\351"},
        {"\xE4\xB8\xAD", "\\u4E2D", "\\u4E2D"},
        {"", "", ""},
    };
    // The notation is passed as an argument here, so both are tested without touching the global
    // options.
    for (const bool today : {false, true}) {
        // Declared outside the lambda because the same loops that print also append the expected
        // form, which keeps the two texts in step.
        std::string expected;
        const std::string printed = captured([&](Writer& out) {
            // The place runs up to and including the length, so the special byte also comes after
            // the last plain one. Lengths 0 to 40 give 861 places; with ten specials and both
            // switch values that is 17220 texts for each notation.
            for (const bool abbreviate : {true, false})
                for (std::size_t length = 0; length <= 40; ++length)
                    for (std::size_t at = 0; at <= length; ++at)
                        for (const Special& sp : specials) {
                            // Letters stand before the special byte and digits after it, each
                            // chosen by its position, so a lost, repeated or swapped stretch shows
                            // up in the comparison.
                            std::string before, after;
                            for (std::size_t i = 0; i < at; ++i)
                                before += static_cast<char>('a' + i % 26);
                            for (std::size_t i = at; i < length; ++i)
                                after += static_cast<char>('0' + i % 10);
                            // The leading x keeps the text from being empty and from starting with
                            // a package prefix, so abbreviation can only change the slash.
                            const std::string text = "x" + before + sp.bytes + after;
                            _showUtf8(out, today, reinterpret_cast<const u1*>(text.data()), text.size(), abbreviate ? 1 : 0);
                            // A slash is the one special whose form depends on abbreviation. The
                            // conditional yields a temporary string, since one branch is a
                            // literal, and binding it to the const reference keeps it alive until
                            // the end of the loop body.
                            const std::string& form = sp.bytes == "/" && abbreviate ? "." : today ? sp.today : sp.early;
                            expected += "x" + before + form + after;
                        }
        });
        SCOPED_TRACE(today ? "today's notation" : "early notation");
        // Guards the test itself: if the loops were trimmed to 131072 bytes or fewer, this would
        // fail instead of quietly leaving the full-buffer case untried.
        EXPECT_GT(printed.size(), std::size_t{1} << 17); // past one buffer
        EXPECT_EQ(printed, expected);
    }
}

TEST(Utf8Rendering, ZeroByteEndsAWholeText) {
    // This entry point gets no length and must stop at the first zero. The second zero bounds a
    // scan that misses the first one, which would then print the c and fail the comparison.
    const u1 text[] = {'a', 'b', 0, 'c', 0};
    EXPECT_EQ(captured([&](Writer& out) { showUtf8(out, false, text, 0); }), "ab");
}

// A model whose pool holds the given descriptor texts at indexes 1, 2, ...
struct Pool {
    // Entries have to be added before load(), which builds the class from what the builder holds
    // at that moment.
    ClassBuilder b;
    Model model;
    // The model stays in the struct, so a reference taken from *load() can be used as long as the
    // Pool lives and load() is not called again.
    Model& load() {
        model = readModel(b.build());
        return model;
    }
};

struct DescriptorCase {
    std::string descriptor;
    std::string result;
    // Compared only when the descriptor starts with '('; for other descriptors it is left empty
    // and not looked at.
    std::string args;
};
void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.descriptor); }

class Descriptors : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptors, ResultTypeAndParameters) {
    Pool p;
    unsigned d = p.b.utf8(GetParam().descriptor);
    const ClassFile& cf = *p.load();
    EXPECT_EQ(captured([&](Writer& out) { showDescriptorNoArgs(out, (options & OPT_MODERN) != 0, cf, static_cast<u2>(d)); }), GetParam().result);
    // Indexing is valid for the empty descriptor too: a std::string gives a zero character at its
    // own size, so that case simply skips the parameters.
    if (GetParam().descriptor[0] == '(') {
        EXPECT_EQ(captured([&](Writer& out) { showDescriptorArgs(out, (options & OPT_MODERN) != 0, cf, static_cast<u2>(d)); }), GetParam().args);
    }
}

// In "(I[JLjava/lang/String;)V" the result is what follows ')', and the parameters come out as
// "int,long[],String". An unknown letter as result makes the descriptor print unchanged, as for
// "(I)Q", while one among the parameters leaves an empty place between its commas, as in
// "int,,int". Void drops its array brackets. With no ')' there is no result to find, so "(II"
// prints whole as the result, yet its parameters are still listed.
INSTANTIATE_TEST_SUITE_P(
    Types, Descriptors,
    ::testing::Values(DescriptorCase{"I", "int", ""}, DescriptorCase{"[[I", "int[][]", ""},
                      DescriptorCase{"Ljava/lang/String;", "String", ""},
                      DescriptorCase{"[Ljava/lang/Object;", "Object[]", ""},
                      DescriptorCase{"Lmypkg/Thing;", "mypkg.Thing", ""},
                      DescriptorCase{"Ljava/util/Vector;", "Vector", ""},
                      DescriptorCase{"(I[JLjava/lang/String;)V", "void", "int,long[],String"},
                      DescriptorCase{"()[[Ljava/util/Hashtable;", "Hashtable[][]", ""},
                      DescriptorCase{"[V", "void", ""}, DescriptorCase{"Q", "Q", ""},
                      DescriptorCase{"(I)Q", "(I)Q", "int"}, DescriptorCase{"(IQI)V", "void", "int,,int"},
                      DescriptorCase{"(BCDFJSZ)Z", "boolean", "byte,char,double,float,long,short,boolean"},
                      // Scans end with the text.
                      DescriptorCase{"(II", "(II", "int,int"}, DescriptorCase{"[L", "[]", ""},
                      DescriptorCase{"(Ljava/lang/String", "(Ljava/lang/String", "String"},
                      DescriptorCase{"", "", ""}, DescriptorCase{"(", "(", ""}));

TEST(Descriptors, IndexWithoutTextPrintsNothing) {
    Pool p;
    // A number as the only added entry gives the loop a slot that exists but holds no text.
    p.b.integer(7);
    const ClassFile& cf = *p.load();
    // Index 0 is reserved by the class file format, and 500 lies far beyond the one entry added.
    for (u2 index : {0, 1, 2, 500}) {
        EXPECT_EQ(captured([&](Writer& out) { showDescriptorNoArgs(out, (options & OPT_MODERN) != 0, cf, index); }), "");
        EXPECT_EQ(captured([&](Writer& out) { showDescriptorArgs(out, (options & OPT_MODERN) != 0, cf, index); }), "");
    }
}

TEST(AccessFlags, WordsInFixedOrder) {
    // The order follows the table of words, and each word brings its own trailing blank, so no
    // flags give an empty string. 0x0411 is 0x0400 + 0x0010 + 0x0001, printed as "public final
    // abstract ". The interface bit 0x0200 has no word here, which is why 0xFFFF doesn't list it
    // either.
    const std::pair<u2, std::string> cases[] = {
        {0, ""},
        {0x0009, "public static "},
        {0x0411, "public final abstract "},
        {0x0200, ""},
        {0x0021, "public synchronized "},
        {0xFFFF, "public private protected static final synchronized volatile transient native abstract "},
    };
    for (const auto& [flags, words] : cases)
        EXPECT_EQ(captured([&](Writer& out) { showAccessFlags(out, flags); }), words) << flags;
}

TEST(FlagWords, EachTableAndMask) {
    const struct {
        // The masked values below are ints put into a u2 by brace initialization, which compiles
        // only while the masks are constant expressions.
        u2 flags;
        FlagWords words;
        // Decides on which side of each word the blank goes: After suits words in front of a
        // declaration, Before suits words that follow a name.
        FlagBlank blank;
        std::string_view printed;
    } cases[] = {
        {0xFFFF, member_flag_words, FlagBlank::After,
         "public private protected static final synchronized volatile transient native interface abstract strictfp "
         "synthetic annotation enum "},
        {0xFFFF & LATER_WORD_BITS, member_flag_words, FlagBlank::After, "strictfp annotation enum "},
        {0xFFFF & INNER_CLASS_WORD_BITS, member_flag_words, FlagBlank::After,
         "public private protected static final synchronized volatile transient native abstract synthetic annotation "
         "enum "},
        {0xFFFF & ASSEMBLER_WORD_BITS, member_flag_words, FlagBlank::After,
         "public private protected static final synchronized volatile transient native interface abstract strictfp "
         "annotation enum "},
        {0x9010, parameter_flag_words, FlagBlank::Before, " final synthetic mandated"},
        {0x8000, parameter_flag_words, FlagBlank::Before, " mandated"},
        {0xFFFF, module_flag_words, FlagBlank::After, "open synthetic mandated "},
        {0xFFFF & EXPORTS_WORD_BITS, module_flag_words, FlagBlank::After, "synthetic mandated "},
        {0xFFFF, requires_flag_words, FlagBlank::After, "transitive static synthetic mandated "},
        {0x0000, requires_flag_words, FlagBlank::After, ""},
    };
    // The masks are applied by the caller, in the table above; the printer itself writes every
    // word whose bit is still set. 0x9010 is 0x8000 + 0x1000 + 0x0010 and gives " final synthetic
    // mandated", lowest bit first.
    for (const auto& c : cases)
        EXPECT_EQ(captured([&](Writer& out) { showFlagWords(out, c.flags, c.words, c.blank); }), c.printed) << c.flags;
}

// A line at the composer's indentation, one two blanks deep, one at its own again, then the end.
TEST(Lines, PrefixesAfterAnOpenLine) {
    // Each case holds whether a line is already open at the start, the composer's indentation, and
    // the whole output. An open line adds just the first line end.
    const std::tuple<bool, int, std::string_view> cases[] = {
        {false, 0, "a\n  b\nc\n"},
        {true, 0, "\na\n  b\nc\n"},
        {false, 4, "    a\n  b\n    c\n"},
    };
    for (const auto& [open, indent, printed] : cases)
        EXPECT_EQ(captured([&](Writer& out) {
                      Lines lines{out, open, indent};
                      // Ends a line only if one is open, then writes the composer's own
                      // indentation.
                      lines.begin();
                      character(out, 'a');
                      // The depth given here replaces the composer's indentation rather than
                      // adding to it: with an indentation of 4, b still stands after two blanks,
                      // and the next begin() goes back to four.
                      lines.newLine(2);
                      character(out, 'b');
                      lines.begin();
                      character(out, 'c');
                      // Ends the last line. Without this call the output would stop right after
                      // the c.
                      lines.close();
                  }),
                  printed);
    EXPECT_EQ(captured([](Writer& out) { Lines{out, false}.close(); }), "") << "no line, no line end";
}

TEST(Joined, SeparatorBeforeEveryItemButTheFirst) {
    // The callback gets no item number, so a caller with differing items has to advance its own
    // position. Counts 0 and 1 are the cases where no separator may appear.
    const std::pair<std::size_t, std::string_view> commas[] = {{0, ""}, {1, "x"}, {3, "x,x,x"}};
    for (const auto& [count, printed] : commas)
        EXPECT_EQ(captured([&](Writer& out) { showJoined(out, count, [&] { character(out, 'x'); }); }), printed) << count;
    EXPECT_EQ(captured([](Writer& out) {
                  // The separator remembers whether an item has gone before, so one object must
                  // serve the whole list; made anew inside the loop, it would print "abc" with
                  // nothing between.
                  Separator lines{",\n "};
                  for (char c : {'a', 'b', 'c'}) {
                      // Called before the item, not after it, so the last item needs no special
                      // treatment and no separator trails.
                      lines.next(out);
                      character(out, c);
                  }
              }),
              "a,\n b,\n c");
}

// Numbers as printf's "%*u" writes them, at every width the listings give and past it, each
// number of digits, and enough of them that some meet a buffer too full to take them whole.
TEST(Numbers, UnsignedAsPrintfWritesThem) {
    // Pairs such as 9 and 10 or 99 and 100 sit on either side of a change in digit count. The last
    // value is the largest of 64 bits and has 20 digits, more than any width used below.
    const std::uint64_t values[] = {0,     7,      9,      10,      42,         99,          100,
                                    999,   1000,   9999,   10000,   65535,      99999,       100000,
                                    123456, 4294967295ULL, 12345678901ULL, 18446744073709551615ULL};
    std::string expected;
    const std::string printed = captured([&](Writer& out) {
        // One round prints 14 widths times 18 values, 252 numbers; the rounds repeat that only to
        // gain volume.
        for (int round = 0; round < 100; ++round)
            for (int width = -1; width <= 12; ++width)
                for (std::uint64_t v : values) {
                    decimal(out, v, width);
                    // Marks where each number ends, so a blank too many or too few can't be made
                    // up for by its neighbour.
                    character(out, '|');
                    char s[48];
                    // The cast is needed because std::uint64_t may be unsigned long, while the
                    // format reads an unsigned long long. The longest result, 20 digits with the
                    // bar and the end zero, takes 22 of the 48 bytes.
                    std::snprintf(s, sizeof s, "%*llu|", width, static_cast<unsigned long long>(v));
                    expected += s;
                }
    });
    EXPECT_GT(printed.size(), std::size_t{1} << 17); // past one buffer
    EXPECT_EQ(printed, expected);
}

TEST(Lltoa, RadixAndSign) {
    // Shared by all the calls, each of which overwrites the text before it, so a result has to be
    // compared before the next call.
    char buffer[66];
    EXPECT_STREQ(lltoa(0, buffer, 10), "0");
    EXPECT_STREQ(lltoa(-1, buffer, 10), "-1");
    EXPECT_STREQ(lltoa(std::numeric_limits<std::int64_t>::max(), buffer, 10), "9223372036854775807");
    // The smallest value has no positive counterpart in 64 bits, so plainly negating it would
    // overflow; its text must come out right all the same.
    EXPECT_STREQ(lltoa(std::numeric_limits<std::int64_t>::min(), buffer, 10), "-9223372036854775808");
    EXPECT_STREQ(lltoa(255, buffer, 16), "ff");
    // Only radix 10 gives -1 a minus sign; in radix 16 its 64 bits are read as unsigned, hence
    // sixteen f digits.
    EXPECT_STREQ(lltoa(-1, buffer, 16), "ffffffffffffffff");
    EXPECT_STREQ(lltoa(35, buffer, 36), "z");
    // Radixes run from 2 to 36, the digits 0 to 9 and a to z. The nearest value outside each end
    // must give a null pointer instead of text.
    EXPECT_EQ(lltoa(5, buffer, 1), nullptr);
    EXPECT_EQ(lltoa(5, buffer, 37), nullptr);
}

struct ConstantCase {
    std::string name;
    // Adds the constant, with whatever entries it refers to, and returns its index. It runs later,
    // against a builder made for this case alone.
    std::function<unsigned(ClassBuilder&)> add;
    std::string printed;
};

std::vector<ConstantCase> constantCases() {
    // The lambdas that use these two values capture by copy, because they are called after this
    // function has returned.
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    return {
        {"int zero", [](ClassBuilder& b) { return b.integer(0); }, "0"},
        {"int negative", [](ClassBuilder& b) { return b.integer(-5); }, "-5"},
        {"int all bits", [](ClassBuilder& b) { return b.integer(-1); }, "-1"},
        {"int max", [](ClassBuilder& b) { return b.integer(2147483647); }, "2147483647"},
        {"int min", [](ClassBuilder& b) { return b.integer(-2147483647 - 1); }, "-2147483648"},
        {"float one", [](ClassBuilder& b) { return b.floating(1.0f); }, "1"},
        {"float half", [](ClassBuilder& b) { return b.floating(0.5f); }, "0.5"},
        {"float tenth", [](ClassBuilder& b) { return b.floating(0.1f); }, "0.1"},
        {"float pi", [](ClassBuilder& b) { return b.floating(3.14159265f); }, "3.14159"},
        {"float 1e10", [](ClassBuilder& b) { return b.floating(1.0e10f); }, "1e+10"},
        {"float inf", [=](ClassBuilder& b) { return b.floating(finf); }, "Inf"},
        {"float -inf", [=](ClassBuilder& b) { return b.floating(-finf); }, "-Inf"},
        {"float nan", [=](ClassBuilder& b) { return b.floating(fnan); }, "NaN"},
        {"float negative nan", [](ClassBuilder& b) { return b.floatBits(0xFFC00001u); }, "NaN"},
        {"float -0", [](ClassBuilder& b) { return b.floating(-0.0f); }, "0"},
        {"double 2.5", [](ClassBuilder& b) { return b.doubleValue(2.5); }, "2.5"},
        {"double 123456", [](ClassBuilder& b) { return b.doubleValue(123456.0); }, "123456"},
        {"double 1234567", [](ClassBuilder& b) { return b.doubleValue(1234567.0); }, "1.23457e+06"},
        {"double 0.0001", [](ClassBuilder& b) { return b.doubleValue(0.0001); }, "0.0001"},
        {"double 0.00001", [](ClassBuilder& b) { return b.doubleValue(0.00001); }, "1e-05"},
        {"double -1e300", [](ClassBuilder& b) { return b.doubleValue(-1e300); }, "-1e+300"},
        {"double -0", [](ClassBuilder& b) { return b.doubleValue(-0.0); }, "0"},
        {"long zero", [](ClassBuilder& b) { return b.longValue(0); }, "0"},
        {"long -1", [](ClassBuilder& b) { return b.longValue(-1); }, "-1"},
        {"long max", [](ClassBuilder& b) { return b.longValue(9223372036854775807LL); }, "9223372036854775807"},
        {"long min", [](ClassBuilder& b) { return b.longValue(-9223372036854775807LL - 1); }, "-9223372036854775808"},
        {"string", [](ClassBuilder& b) { return b.string("say \"hi\"\n/x"); }, "\"say \\\"hi\\\"\\n/x\""},
        {"class", [](ClassBuilder& b) { return b.cls("java/util/Vector"); }, "Vector"},
        {"array class", [](ClassBuilder& b) { return b.cls("[[I"); }, "int[][]"},
        {"array of objects", [](ClassBuilder& b) { return b.cls("[Ljava/lang/String;"); }, "String[]"},
        {"package class", [](ClassBuilder& b) { return b.cls("mypkg/Thing"); }, "mypkg.Thing"},
        {"methodref", [](ClassBuilder& b) { return b.methodref("java/lang/Object", "<init>", "()V"); },
         "Object.<init>():void"},
        {"interface methodref",
         [](ClassBuilder& b) { return b.interfaceMethodref("java/util/Enumeration", "hasMoreElements", "()Z"); },
         "Enumeration.hasMoreElements():boolean"},
        {"fieldref", [](ClassBuilder& b) { return b.fieldref("java/lang/System", "out", "Ljava/io/PrintStream;"); },
         "System.out:PrintStream"},
        {"println", [](ClassBuilder& b) { return b.methodref("java/io/PrintStream", "println", "(Ljava/lang/String;)V"); },
         "PrintStream.println(String):void"},
        {"name and type", [](ClassBuilder& b) { return b.nameAndType("count", "I"); }, "count:int"},
        {"utf8", [](ClassBuilder& b) { return b.utf8("a/b"); }, "a/b"},
        {"unicode", [](ClassBuilder& b) { return b.unicode({0x00, 0xE9, 0x4E, 0x2D, 0x00, 0x2F, 0x00, 0x0A}); },
         "\\xE9\\u4E2D/\\n"},
        {"unicode zero char ends it", [](ClassBuilder& b) { return b.unicode({0x00, 0x41, 0x00, 0x00, 0x00, 0x42}); }, "A"},
        {"unicode lone last byte", [](ClassBuilder& b) { return b.unicode({0x00, 0x41, 0x42}); }, "A"},
    };
}

TEST(Constants, EveryKindThroughShowConstant) {
    for (const ConstantCase& c : constantCases()) {
        ClassBuilder b;
        unsigned index = c.add(b);
        Model m = readModel(b.build());
        // Stops the whole test at the first class that can't be read, since the next line
        // dereferences the model.
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showConstant(cx, static_cast<u2>(index)); }), c.printed) << c.name;
    }
}

TEST(Constants, EmptySlotsAndBadReferencesPrintNothing) {
    ClassBuilder b;
    unsigned lng = b.longValue(1);     // its second slot holds no constant
    unsigned num = b.integer(3);
    // Tag 7 followed by a two-byte index, high byte first. The high byte is fixed at 0, so the
    // number's index must stay below 256.
    Bytes badClass = {7, 0, static_cast<std::uint8_t>(num)}; // a Class whose name is a number
    unsigned cls = b.raw(badClass);
    // Tag 10, a method reference whose class and name-and-type indexes both lead to the number.
    Bytes badRef = {10, 0, static_cast<std::uint8_t>(num), 0, static_cast<std::uint8_t>(num)};
    unsigned ref = b.raw(badRef);
    Model m = readModel(b.build());
    // Reading has to accept the wrongly linked entries; the checks below are about how they print.
    ASSERT_TRUE(m);
    const ClassFile& cf = *m;
    for (u2 i : {u2(0), static_cast<u2>(lng + 1), u2(999)})
        EXPECT_EQ(printed(cf, [&](const ListingContext& cx) { showConstant(cx, i); }), "") << i;
    // The two calls fail at different depths: the first entry is a class whose name isn't text,
    // the second isn't a class at all.
    EXPECT_EQ(printed(cf, [&](const ListingContext& cx) { showConstantClass(cx, static_cast<u2>(cls)); }), "");
    EXPECT_EQ(printed(cf, [&](const ListingContext& cx) { showConstantClass(cx, static_cast<u2>(num)); }), "");
    EXPECT_EQ(printed(cf, [&](const ListingContext& cx) { showConstantUtf8(cx, static_cast<u2>(num), 0); }), "");
    // The reference prints its separator; the name and type that is not one prints nothing.
    EXPECT_EQ(printed(cf, [&](const ListingContext& cx) { showConstant(cx, static_cast<u2>(ref)); }), ".");
}

// A pool entry of tag with u2 operands (a MethodHandle's kind byte goes in front by hand).
unsigned entry(ClassBuilder& b, std::uint8_t tag, std::initializer_list<unsigned> words, Bytes front = {}) {
    Out e;
    // The order matters: a method handle holds its kind byte between the tag and the index.
    e.u1(tag).raw(front);
    for (unsigned w : words)
        e.u2(w);
    return b.raw(e.b);
}

// Each part that a constant leads to and that cannot be reached prints nothing, while the
// text around it stays: a name and type that is not one leaves out its ":", one whose
// descriptor is no text keeps it. Texts end at their first zero byte. The printer of the
// resolved value and the entry point by index print alike. Later kinds are read in today's
// mode.
TEST(Constants, PartsThatCannotBeReached) {
    ClassBuilder b;
    const unsigned num = b.integer(3), owner = b.cls("A"), f = b.utf8("f"), type = b.utf8("(I)V");
    // The explicit length keeps the bytes after the zero; made from the literal alone, the string
    // would already end at "ab" and prove nothing.
    const unsigned zero = b.utf8(std::string("ab\0cd", 5));
    // One name and type is complete and one has a number where its descriptor belongs, so the
    // cases can tell a missing entry from a missing part.
    const unsigned goodType = b.nameAndType("g", "J"), noType = entry(b, 12, {f, num});
    const unsigned ref = b.fieldref("A", "f", "I");
    // Nested entry() calls run first, so an inner entry is in the pool and its index known before
    // the outer one is added. For tag 11 both names stop at the zero and the descriptor splits
    // around the colon: "ab.ab(int):void". Kind 6 prints by name, while 0 and 12 have none and
    // print as numbers. Tags 17 and 18 write their first operand after '#', then whatever can be
    // reached.
    const std::pair<unsigned, std::string> cases[] = {
        {entry(b, 9, {owner, noType}), "A.f:"},
        {entry(b, 10, {owner, num}), "A."},
        {entry(b, 9, {num, goodType}), ".g:long"},
        {entry(b, 11, {entry(b, 7, {zero}), entry(b, 12, {zero, type})}), "ab.ab(int):void"},
        {entry(b, 8, {zero}), "\"ab\""},
        {entry(b, 8, {num}), "\"\""},
        {entry(b, 15, {b.poolCount()}, {6}), "REF_invokeStatic "},
        {entry(b, 15, {ref}, {0}), "0 A.f:int"},
        {entry(b, 15, {goodType}, {12}), "12 "},
        {entry(b, 16, {type}), "(int):void"},
        {entry(b, 16, {num}), ":"},
        {entry(b, 17, {3, num}), "#3:"},
        {entry(b, 18, {7, noType}), "#7:f:"},
        {entry(b, 19, {zero}), "ab"},
    };
    // Called on the spot so that the option holds just for building and reading; the printing
    // below runs under the options that were in force before.
    Model m = [&] {
        const OptionScope modern(OPT_MODERN);
        return readModel(b.build());
    }();
    ASSERT_TRUE(m);
    for (const auto& [index, expected] : cases) {
        EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showConstant(cx, static_cast<u2>(index)); }), expected) << index;
        EXPECT_EQ(printed(*m, [&](const ListingContext& cx) { showConstant(cx, resolveConstant(*m, static_cast<u2>(index))); }),
                  expected)
            << index;
    }
}

} // namespace
