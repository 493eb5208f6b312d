// Reading class files into the model: the sections in file order, the six attributes,
// skipped ones, and the status code of every kind of broken input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <unistd.h>

#include "base/options.h"
#include "base/streams.h"
#include "reader/later_records.h"
#include "support/model.h"

using namespace testing_support;
using namespace tessor;

namespace {

// A class with one method that has Code (with a line table and an unknown attribute
// nested in it) and Exceptions, a field with a ConstantValue, and a SourceFile.
struct Sample {
    ClassBuilder b;
    Bytes bytes;
    // Each builder call that returns a pool index also adds the entry, so the pool fills in the
    // order of these lines. build() comes last because bytes is its result, and later changes to b
    // would not reach it.
    Sample() {
        b.thisClass = b.cls("Sample");
        b.superClass = b.cls("java/lang/Object");
        b.interfaces = {b.cls("java/lang/Runnable")};
        unsigned five = b.integer(5);
        // The unknown attribute stands before the ConstantValue on purpose: the test then sees
        // that skipping it leaves slot 0 empty and still puts the known one in slot 1.
        b.fields.push_back({0x18, b.utf8("LIMIT"), b.utf8("I"), {b.attribute("Synthetic", {}), b.constantValue(five)}});
        Bytes code = {0x04, 0xAC}; // iconst_1 ireturn
        b.methods.push_back(
            {0x01, b.utf8("one"), b.utf8("()I"),
             {b.code(1, 1, code, {{0, 1, 1, 0}}, {b.lineNumbers({{0, 7}}), b.attribute("Odd", {1, 2, 3})}),
              b.exceptions({b.cls("java/io/IOException")})}});
        b.attributes = {b.sourceFile("Sample.java")};
        bytes = b.build();
    }
};

TEST(Reader, BuildsTheWholeModel) {
    Sample s;
    // Starting at -1, a status that was not written cannot pass for the 0 of success.
    int status = -1;
    Model m = readModel(s.bytes, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->magic, 0xCAFEBABEu);
    EXPECT_EQ(m->major_version, 45);
    EXPECT_EQ(m->minor_version, 3);
    // The vector has a place for the unused index 0 too, so its size equals the count and pool
    // indices subscript it directly, with no shift by one.
    EXPECT_EQ(m->constant_pool.size(), m->constant_pool_count);
    EXPECT_EQ(m->interfaces.size(), 1u);
    ASSERT_EQ(m->fields.size(), 1u);
    ASSERT_EQ(m->fields[0].attributes.size(), 2u);
    EXPECT_FALSE(m->fields[0].attributes[0]) << "unknown attribute leaves an empty slot";
    ASSERT_TRUE(m->fields[0].attributes[1]);
    ASSERT_EQ(m->methods.size(), 1u);
    const auto* code = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->code_length, 2u);
    EXPECT_EQ(std::vector<u1>(code->code.begin(), code->code.end()), (std::vector<u1>{0x04, 0xAC}));
    ASSERT_EQ(code->exception_table().size(), 1u);
    EXPECT_EQ(code->exception_table()[0].handler_pc, 1);
    // The nested list follows the same rule as the field's: the line table fills slot 0, and the
    // unknown "Odd" with its three bytes keeps slot 1 but leaves it empty.
    ASSERT_EQ(code->attributes.size(), 2u);
    EXPECT_TRUE(code->attributes[0]);
    EXPECT_FALSE(code->attributes[1]);
    const auto* ex = findAttributeBody<ExceptionsAttribute>(m->methods[0].attributes, AttributeKind::Exceptions);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->exception_index_table().size(), 1u);
    EXPECT_NE(findAttributeBody<SourceFileAttribute>(m->attributes, AttributeKind::SourceFile), nullptr);
}

TEST(Reader, EmptyClassHasNoArrays) {
    ClassBuilder b;
    int status = -1;
    Model m = readModel(b.build(), &status);
    ASSERT_EQ(status, 0);
    // constant_pool_count is one more than the highest index, so a pool without entries has the
    // count 1 and the vector holds just the unused slot 0.
    EXPECT_EQ(m->constant_pool.size(), 1u);
    EXPECT_TRUE(m->interfaces.empty());
    EXPECT_TRUE(m->fields.empty());
    EXPECT_TRUE(m->methods.empty());
    EXPECT_TRUE(m->attributes.empty());
}

TEST(Reader, LongAndDoubleTakeTwoSlots) {
    ClassBuilder b;
    b.utf8("a");
    b.utf8("b");
    b.utf8("c");
    b.utf8("d");
    unsigned l = b.longValue(-2);
    unsigned d = b.doubleValue(1.5);
    // The four texts take indices 1 to 4, the Long 5 and 6, the Double 7 and 8. With slot 0 that
    // makes the nine places expected below.
    ASSERT_EQ(l, 5u);
    ASSERT_EQ(d, 7u);
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->constant_pool.size(), 9u);
    EXPECT_EQ(m->constant_pool[5].tag, 5);
    // The second slot of an eight-byte constant stays in the vector with tag 0. Without it, the
    // index of every later entry would be off by one.
    EXPECT_EQ(m->constant_pool[6].tag, 0);
    EXPECT_EQ(m->constant_pool[7].tag, 6);
    EXPECT_EQ(m->constant_pool[8].tag, 0);
    // The value is the high word followed by the low word: -2 is 0xFFFFFFFF and 0xFFFFFFFE, joined
    // as unsigned 64 bits.
    EXPECT_EQ(m->constant_pool[5].value, 0xFFFFFFFFFFFFFFFEull);
}

TEST(Reader, LongInTheLastSlotEndsThePool) {
    // A pool count of 2 with a Long at index 1: the pool read ends after it.
    Out o;
    o.u4(0xCAFEBABE).u2(0).u2(45).u2(2).u1(5).u4(0).u4(7);
    // The seven words after the pool are access flags 1, this_class, super_class and the four
    // counts, all zero but the first.
    o.u2(1).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0);
    int status = -1;
    Model m = readModel(o.b, &status);
    ASSERT_EQ(status, 0);
    // The Long's second slot would be index 2, which the count of 2 does not cover, so the pool
    // must not grow for it.
    EXPECT_EQ(m->constant_pool.size(), 2u);
    // Reading the flags as 1 proves that the reader went on directly behind the Long's eight bytes
    // and looked for no further entry.
    EXPECT_EQ(m->access_flags, 1);
}

TEST(Reader, PoolCountZeroOrOneReadsNoEntries) {
    for (unsigned count : {0u, 1u}) {
        Out o;
        // The flags word 0x21 follows the count directly. If a count of 0 were lowered by one and
        // wrapped round, these words would be taken for pool entries.
        o.u4(0xCAFEBABE).u2(0).u2(45).u2(count).u2(0x21).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0);
        int status = -1;
        Model m = readModel(o.b, &status);
        ASSERT_EQ(status, 0) << count;
        EXPECT_EQ(m->constant_pool.size(), count);
        EXPECT_EQ(m->access_flags, 0x21);
    }
}

TEST(Reader, TextOfLengthZeroAndBytesAfterTheClass) {
    ClassBuilder b;
    unsigned empty = b.utf8("");
    Bytes bytes = b.build();
    // One stray byte behind a complete class: the reader stops after the last class attribute and
    // does not ask for the end of input.
    bytes.push_back(0x99);
    Model m = readModel(bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->constant_pool[empty].length, 0);
    // Even a text of length 0 needs a bytes pointer that can be read, with a zero byte where the
    // text ends.
    EXPECT_EQ(m->constant_pool[empty].bytes[0], 0);
}

TEST(Reader, AttributeLengthIsNotUsedForKnownKinds) {
    // A SourceFile whose length says 4: two body bytes are read, the next attribute follows.
    ClassBuilder b;
    unsigned name = b.utf8("SourceFile"), file = b.utf8("A.java");
    Out first;
    // The body is a single word, but the length claims 4. A reader that went by the length would
    // swallow two bytes of the next attribute, its name index, and lose its place.
    first.u2(name).u4(4).u2(file);
    b.attributes = {first.b, b.sourceFile("B.java")};
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->attributes.size(), 2u);
    EXPECT_TRUE(m->attributes[0] && m->attributes[1]);
}

TEST(Reader, UnnamedAttributesAreSkipped) {
    // Name index 0, beyond the pool, and naming a number: all skipped by their length.
    ClassBuilder b;
    // This index lies inside the pool but names an Integer, so it tests the tag check and not the
    // range check.
    unsigned number = b.integer(1);
    for (unsigned index : {0u, 999u, number}) {
        Out a;
        a.u2(index).u4(3).u1(1).u1(2).u1(3);
        b.attributes.push_back(a.b);
    }
    // A known attribute behind the three unnamed ones shows that each skip consumed exactly its
    // nine bytes: two of name index, four of length and three of body.
    b.attributes.push_back(b.sourceFile("S.java"));
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->attributes.size(), 4u);
    EXPECT_FALSE(m->attributes[0] || m->attributes[1] || m->attributes[2]);
    EXPECT_TRUE(m->attributes[3]);
}

TEST(Reader, NameWithZeroByteMatchesItsPrefixOnly) {
    ClassBuilder b;
    Out code;
    // The explicit length 6 keeps the zero byte and the x in the string; a plain literal would end
    // at "Code". The body length 12 is stack 2, locals 2, code length 4, exception count 2 and
    // attribute count 2.
    code.u2(b.utf8(std::string("Code\0x", 6))).u4(12).u2(1).u2(1).u4(0).u2(0).u2(0);
    Out almost;
    almost.u2(b.utf8("Codes")).u4(0);
    b.methods.push_back({0, b.utf8("m"), b.utf8("()V"), {almost.b, code.b}});
    Model m = readModel(b.build());
    ASSERT_TRUE(m);
    // "Codes" merely begins with a known name and is skipped, whereas the name with the zero byte
    // is compared up to that byte and counts as "Code".
    EXPECT_FALSE(m->methods[0].attributes[0]);
    EXPECT_TRUE(m->methods[0].attributes[1]);
}

TEST(Reader, UnknownLastAttributeMayRunPastTheEnd) {
    ClassBuilder b;
    Out a;
    // The length claims 4294967295 bytes and one is there. As the last attribute of the class it
    // has nothing behind it to read, so a skip that runs past the end goes unnoticed and the
    // status stays 0.
    a.u2(b.utf8("Huge")).u4(0xFFFFFFFF).u1(1);
    b.attributes = {a.b};
    int status = -1;
    Model m = readModel(b.build(), &status);
    EXPECT_EQ(status, 0);
}

// A nest of Code attributes, depth deep, each holding the next.
Bytes nestedCode(ClassBuilder& b, int depth) {
    // One pool entry serves all levels, so the pool stays the same size at any depth.
    unsigned name = b.utf8("Code");
    Bytes inner;
    // The nest grows from the inside out: each round wraps the bytes so far in one more Code. For
    // depth 2 the inner attribute is 6 + 12 = 18 bytes, and the outer one has length 12 + 18 = 30.
    for (int i = 0; i < depth; ++i) {
        Out o;
        o.u2(name).u4(static_cast<std::uint32_t>(12 + inner.size() + (i ? 0 : 0)));
        // Stack, locals, a code length of 0, no exceptions, then the attribute count: 0 for the
        // innermost Code, 1 for each one around it.
        o.u2(1).u2(1).u4(0).u2(0).u2(inner.empty() ? 0 : 1).raw(inner);
        inner = o.b;
    }
    return inner;
}

TEST(Reader, CodeNestingIsLimited) {
    // The same limit whether the outer Code is kept (a method's) or released (a field's).
    for (bool onField : {false, true})
        for (int depth : {1024, 1025}) {
            ClassBuilder b;
            Bytes nest = nestedCode(b, depth);
            (onField ? b.fields : b.methods).push_back({0, b.utf8("m"), b.utf8("()V"), {nest}});
            int status = -1;
            Model m = readModel(b.build(), &status);
            // 1024 levels still read with status 0; one more gives 8, the status of nesting too
            // deep. Testing both neighbours pins the limit exactly.
            EXPECT_EQ(status, depth <= 1024 ? 0 : 8) << depth << (onField ? " on a field" : "");
        }
}

// Where a Code attribute stands, and whether the model keeps it: only a method's first Code
// is ever listed, so every other one is read and then leaves its slot empty.
struct CodePlace {
    std::string name;
    // True reads the class with OPT_MODERN set, which the Record case uses.
    bool modern;
    // The pointer leads into the model passed in, so it must not be used after that model is gone.
    std::function<const AttributeSlot*(const ClassFile&)> slot; // the slot of the Code in question
    bool kept;
};

TEST(Reader, OnlyAMethodsFirstCodeIsKept) {
    ClassBuilder b;
    const Bytes code = b.code(1, 1, {0xB1}, {{0, 1, 0, 0}}, {b.lineNumbers({{0, 3}})});
    const Bytes holder = b.code(1, 1, {0xB1}, {}, {code, b.lineNumbers({{0, 4}})});
    Out component; // a Record with one component holding a Code
    // The 8 fixed bytes are the component count, then the component's name, descriptor and
    // attribute count, two bytes each; the Code attribute follows them.
    component.u2(b.utf8("Record")).u4(static_cast<std::uint32_t>(8 + code.size())).u2(1);
    component.u2(b.utf8("x")).u2(b.utf8("I")).u2(1).raw(code);
    b.major = 61;
    b.fields.push_back({0, b.utf8("f"), b.utf8("I"), {code}});
    // "Odd" takes slot 0, so the kept Code stands in slot 1: what matters is the first Code, not
    // the first attribute. The identical one in slot 2 must come out empty.
    b.methods.push_back({0, b.utf8("m"), b.utf8("()V"), {b.attribute("Odd", {}), code, code}});
    b.methods.push_back({0, b.utf8("n"), b.utf8("()V"), {holder}});
    b.attributes = {code, component.b};
    const Bytes bytes = b.build();
    auto method = [](std::size_t m, std::size_t i) {
        // Captured by value, because m and i are gone by the time the returned function is called.
        return [=](const ClassFile& cf) { return &cf.methods[m].attributes[i]; };
    };
    const std::vector<CodePlace> places = {
        {"a method's first Code", false, method(0, 1), true},
        {"a method's second Code", false, method(0, 2), false},
        {"a Code on a field", false, [](const ClassFile& cf) { return &cf.fields[0].attributes[0]; }, false},
        {"a Code on the class", false, [](const ClassFile& cf) { return &cf.attributes[0]; }, false},
        {"a Code in a Code",
         false,
         [](const ClassFile& cf) {
             // This reaches the inner slot through the outer Code, which is the method's first and
             // therefore kept; were it released, the lookup would give no body to go through.
             return &findAttributeBody<CodeAttribute>(cf.methods[1].attributes, AttributeKind::Code)->attributes[0];
         },
         false},
        {"a record component's Code",
         true,
         [](const ClassFile& cf) {
             const auto* r = findAttributeBody<RecordAttribute>(cf.attributes, AttributeKind::Record);
             return &r->components()[0].attributes()[0];
         },
         false},
    };
    for (const CodePlace& p : places) {
        // The scope must stand before readModel so that the model is read under this case's
        // options; it lasts until the end of the round.
        const OptionScope scope(p.modern ? (OPT_LVT | OPT_LNT | OPT_MODERN) : (OPT_LVT | OPT_LNT));
        int status = -1;
        Model m = readModel(bytes, &status);
        ASSERT_EQ(status, 0) << p.name;
        const AttributeSlot slot = *p.slot(*m);
        // An empty slot is the expected result for five of the six places, and status 0 above
        // shows that releasing a Code is not an error.
        EXPECT_EQ(slot != nullptr, p.kept) << p.name;
        if (slot != nullptr) {
            const auto* c = attributeBody<CodeAttribute>(*slot);
            ASSERT_NE(c, nullptr) << p.name;
            EXPECT_EQ(c->code.size(), c->code_length) << p.name;
            ASSERT_EQ(c->exception_table().size(), 1u) << p.name;
            EXPECT_EQ(c->exception_table()[0].end_pc, 1) << p.name;
        }
        // The lists around a released Code go on after it as before.
        const auto* outer = findAttributeBody<CodeAttribute>(m->methods[1].attributes, AttributeKind::Code);
        ASSERT_NE(outer, nullptr);
        ASSERT_EQ(outer->attributes.size(), 2u);
        const auto* lines = attributeBody<LineNumberTableAttribute>(*outer->attributes[1]);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->line_number_table()[0].line_number, 4);
    }
}

// The tables of the early kinds are records of one list, whose empty ones share one record.
struct TableCase {
    std::string name;
    // The builder comes in as a parameter because making a table may also add pool entries, which
    // must land in the same class.
    std::function<Bytes(ClassBuilder&, std::size_t)> make; // a table of n entries
    AttributeKind kind;
    // The numbers come back flat, in file order, so one comparison with words() covers all fields
    // of all entries.
    std::function<std::vector<unsigned>(const Attribute&)> entries; // every number of the entries
};

TEST(Reader, EarlyTablesKeepTheirEntries) {
    // Consecutive numbers from 100 on: two entries of two words give 100, 101, 102, 103. As no
    // number repeats, a swapped field or a shifted entry shows up. The largest here, 100 + 1499,
    // still fits a two-byte field.
    auto words = [](std::size_t n, std::size_t per) {
        std::vector<unsigned> w;
        for (std::size_t i = 0; i < n * per; ++i)
            w.push_back(static_cast<unsigned>(100 + i));
        return w;
    };
    // The make functions hold words by reference, so it has to outlive this list.
    const std::vector<TableCase> cases = {
        {"Exceptions",
         [&](ClassBuilder& b, std::size_t n) {
             std::vector<unsigned> w = words(n, 1);
             return b.exceptions(w);
         },
         AttributeKind::Exceptions,
         [](const Attribute& a) {
             const auto& t = *attributeBody<ExceptionsAttribute>(a);
             EXPECT_EQ(t.exception_index_table().size(), t.number_of_exceptions);
             return std::vector<unsigned>(t.exception_index_table().begin(), t.exception_index_table().end());
         }},
        {"LineNumberTable",
         [&](ClassBuilder& b, std::size_t n) {
             std::vector<unsigned> w = words(n, 2);
             std::vector<std::pair<unsigned, unsigned>> e;
             for (std::size_t i = 0; i < n; ++i)
                 e.push_back({w[2 * i], w[2 * i + 1]});
             return b.lineNumbers(e);
         },
         AttributeKind::LineNumberTable,
         [](const Attribute& a) {
             const auto& t = *attributeBody<LineNumberTableAttribute>(a);
             EXPECT_EQ(t.line_number_table().size(), t.line_number_table_length);
             std::vector<unsigned> w;
             for (const LineNumberTableEntry& e : t.line_number_table())
                 w.insert(w.end(), {e.start_pc, e.line_number});
             return w;
         }},
        {"LocalVariableTable",
         [&](ClassBuilder& b, std::size_t n) {
             std::vector<unsigned> w = words(n, 5);
             std::vector<std::vector<unsigned>> e;
             // Entry i is the slice of five words from 5 * i: entry 1 gets 105 to 109.
             for (std::size_t i = 0; i < n; ++i)
                 e.emplace_back(w.begin() + static_cast<long>(5 * i), w.begin() + static_cast<long>(5 * i + 5));
             return b.localVariables(e);
         },
         AttributeKind::LocalVariableTable,
         [](const Attribute& a) {
             const auto& t = *attributeBody<LocalVariableTableAttribute>(a);
             EXPECT_EQ(t.local_variable_table().size(), t.local_variable_table_length);
             std::vector<unsigned> w;
             for (const LocalVariableTableEntry& e : t.local_variable_table())
                 w.insert(w.end(), {e.start_pc, e.length, e.name_index, e.descriptor_index, e.index});
             return w;
         }},
    };
    for (const TableCase& c : cases) {
        ClassBuilder b;
        // Two empty tables with filled ones between them test the sharing, and 300 entries need a
        // count that does not fit in one byte.
        const std::vector<std::size_t> sizes = {0, 1, 3, 0, 300};
        std::vector<Bytes> tables;
        for (std::size_t n : sizes)
            tables.push_back(c.make(b, n));
        b.methods.push_back({0, b.utf8("m"), b.utf8("()V"), tables});
        int status = -1;
        Model m = readModel(b.build(), &status);
        ASSERT_EQ(status, 0) << c.name;
        const std::vector<AttributeSlot>& slots = m->methods[0].attributes;
        ASSERT_EQ(slots.size(), sizes.size()) << c.name;
        std::size_t per = c.kind == AttributeKind::Exceptions ? 1 : c.kind == AttributeKind::LineNumberTable ? 2 : 5;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            ASSERT_TRUE(slots[i] && slots[i]->kind == c.kind) << c.name << i;
            EXPECT_EQ(c.entries(*slots[i]), words(sizes[i], per)) << c.name << " table " << i;
        }
        // Slots 0 and 3 are the two empty tables. The check is on the address of the record, not
        // its contents, while the filled tables in slots 1 and 2 must have records of their own.
        EXPECT_EQ(slots[0]->body.record, slots[3]->body.record) << c.name << ": empty tables share one record";
        EXPECT_NE(slots[1]->body.record, slots[2]->body.record) << c.name;
    }
}

struct BrokenCase {
    std::string name;
    std::function<Bytes()> make;
    int status;
    std::string errors; // what the reader writes to standard error
};

// keep must not exceed the size of b, since the end iterator is computed from it unchecked.
Bytes truncated(const Bytes& b, std::size_t keep) { return Bytes(b.begin(), b.begin() + static_cast<long>(keep)); }

std::vector<BrokenCase> brokenCases() {
    return {
        {"empty", [] { return Bytes{}; }, 4, ""},
        {"three bytes", [] { return Bytes{0xCA, 0xFE, 0xBA}; }, 4, ""},
        {"bad magic", [] { return Bytes{0xCA, 0xFE, 0xBA, 0xBF, 0, 0}; }, 5, ""},
        {"tag 0",
         [] {
             Out o;
             o.u4(0xCAFEBABE).u2(0).u2(45).u2(3).u1(0);
             return o.b;
         },
         6, ""},
        {"tag 13",
         [] {
             Out o;
             // The count of 3 asks for entries 1 and 2. The valid text "A" comes first, so the bad
             // tag is met in the middle of the pool.
             o.u4(0xCAFEBABE).u2(0).u2(45).u2(3).u1(1).u2(1).raw("A").u1(13);
             return o.b;
         },
         6, ""},
        {"end inside a text",
         [] {
             Out o;
             // The text claims ten bytes and has four. The position reported is the end of the
             // file: 10 bytes of header, 1 of tag, 2 of length and 4 of text make 17.
             o.u4(0xCAFEBABE).u2(0).u2(45).u2(2).u1(1).u2(10).raw("abcd");
             return o.b;
         },
         7, "ftell(fp) = 17\n"},
        {"end inside a text length",
         [] {
             Out o;
             // Only half of the length word is there. Input that ends inside a number gives 4,
             // while input that ends inside a run of bytes, as in the case above, gives 7.
             o.u4(0xCAFEBABE).u2(0).u2(45).u2(2).u1(1).u1(0);
             return o.b;
         },
         4, ""},
        {"end inside code bytes",
         [] {
             ClassBuilder b;
             b.methods.push_back({0, b.utf8("m"), b.utf8("()V"), {b.code(1, 1, Bytes(10, 0))}});
             Bytes all = b.build();
             // Of the 14 bytes dropped, six stand behind the code array: its exception count, its
             // attribute count and the class attribute count. The other eight come off the array,
             // which keeps two of its ten bytes.
             return truncated(all, all.size() - 2 - 2 - 2 - 2 - 6); // cut inside the code array
         },
         7, ""},
        {"code length 4 GiB in a short file",
         [] {
             ClassBuilder b;
             Out code;
             code.u2(b.utf8("Code")).u4(100).u2(1).u2(1).u4(0xFFFFFFFF).u1(0xB1);
             b.methods.push_back({0, b.utf8("m"), b.utf8("()V"), {code.b}});
             Bytes all = b.build();
             return truncated(all, all.size() - 2); // drop the class attribute count
         },
         7, ""},
        {"end inside the code bytes of a method's second Code",
         [] {
             ClassBuilder b;
             // The first Code is complete, so the input ends inside the second, which the model
             // would not keep. Its bytes must be checked all the same.
             b.methods.push_back({0, b.utf8("m"), b.utf8("()V"), {b.code(1, 1, {0xB1}), b.code(1, 1, Bytes(10, 0))}});
             Bytes all = b.build();
             return truncated(all, all.size() - 2 - 2 - 2 - 2 - 6);
         },
         7, ""},
        {"line table in a field's Code shorter than its count",
         [] {
             ClassBuilder b;
             Out lnt;
             // The count says 3, and the length 14 agrees with it (2 + 3 * 4), but only two
             // entries follow.
             lnt.u2(b.utf8("LineNumberTable")).u4(14).u2(3).u2(0).u2(1).u2(1).u2(2);
             Bytes code = b.code(1, 1, {0xB1});
             // Cuts off the Code's own attribute count of 0 so that a count of 1 and the short
             // table can take its place. The Code's length field is left as it was, which does no
             // harm because known kinds are not read by their length.
             code.resize(code.size() - 2);
             Out o;
             o.raw(code).u2(1).raw(lnt.b);
             b.fields.push_back({0, b.utf8("f"), b.utf8("I"), {o.b}});
             return b.build();
         },
         4, ""},
        {"line table shorter than its count",
         [] {
             ClassBuilder b;
             Out lnt;
             lnt.u2(b.utf8("LineNumberTable")).u4(14).u2(3).u2(0).u2(1).u2(1).u2(2);
             b.attributes = {lnt.b};
             return b.build();
         },
         4, ""},
        {"third of five methods ends early",
         [] {
             ClassBuilder b;
             unsigned n = b.utf8("m"), d = b.utf8("()V");
             for (int i = 0; i < 5; ++i)
                 b.methods.push_back({0, n, d, {b.sourceFile("x")}});
             Bytes all = b.build();
             // header 10 + pool + 10 before methods_count; each method is 8 + 8 bytes.
             std::size_t methodsAt = all.size() - 2 - 5 * 16;
             // Keeps two whole methods and 9 bytes of the third: its 8 fixed bytes and half of the
             // attribute's name index, so the end falls inside a word.
             return truncated(all, methodsAt + 2 * 16 + 9);
         },
         4, ""},
        {"65535 methods claiming 65535 attributes",
         [] {
             Out o;
             o.u4(0xCAFEBABE).u2(0).u2(45).u2(1).u2(0).u2(0).u2(0).u2(0).u2(0).u2(65535);
             // The one method present claims 65535 attributes, and the input ends after 30 bytes
             // in all. Both counts are mere claims, and the first attribute's name already fails
             // with 4.
             o.u2(0).u2(0).u2(0).u2(65535);
             return o.b;
         },
         4, ""},
    };
}

TEST(Reader, BrokenInputGivesItsStatus) {
    for (const BrokenCase& c : brokenCases()) {
        Bytes bytes = c.make();
        Input in;
        memoryInput(in, bytes.data(), bytes.size());
        // A made-up non-null pointer, not to be dereferenced: the null check below then proves
        // that a failing read itself clears the caller's pointer.
        ClassFile* cf = reinterpret_cast<ClassFile*>(1);
        std::string errors;
        err.capture = &errors;
        int status = readClassFile(in, rulesOfOptions(), &cf);
        // The capture points at a local string, so it has to be undone before that string goes out
        // of scope.
        err.capture = nullptr;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(cf, nullptr) << c.name;
        // A case with status 7 and no expected text leaves the output unchecked; with any other
        // status, an empty text means that nothing may be written.
        if (!c.errors.empty()) {
            EXPECT_EQ(errors, c.errors) << c.name;
        } else if (c.status != 7) {
            EXPECT_EQ(errors, "") << c.name;
        }
    }
}

TEST(Reader, VerboseNamesIgnoredAttributes) {
    ClassBuilder b;
    Out unnamed;
    // Name index 0 gives no name to print, so the message shows an empty pair of quotes.
    unnamed.u2(0).u4(0);
    b.attributes = {b.attribute("Deprecated", {}), unnamed.b};
    Bytes bytes = b.build();
    for (bool verbose : {false, true}) {
        const OptionScope scope(verbose ? (OPT_LVT | OPT_LNT | OPT_VERBOSE) : (OPT_LVT | OPT_LNT));
        Input in;
        memoryInput(in, bytes.data(), bytes.size());
        ClassFile* cf = nullptr;
        std::string errors;
        err.capture = &errors;
        EXPECT_EQ(readClassFile(in, rulesOfOptions(), &cf), 0);
        err.capture = nullptr;
        // readClassFile hands over a plain pointer that the caller has to free, unlike the Model
        // used elsewhere in these tests.
        freeClassFile(cf);
        EXPECT_EQ(errors, verbose ? "Ignoring attribute \"Deprecated\"\nIgnoring attribute \"\"\n" : "");
    }
}

TEST(InputPrimitives, NumbersAndRuns) {
    const u1 bytes[] = {0x00, 0x01, 0xFF, 0xFF, 0xCA, 0xFE, 0xBA, 0xBE, 0x42};
    Input in;
    memoryInput(in, bytes, sizeof bytes);
    u2 w;
    u4 d;
    u1 b;
    ASSERT_EQ(get_unsigned_word(in, &w), 0);
    EXPECT_EQ(w, 1);
    ASSERT_EQ(get_unsigned_word(in, &w), 0);
    EXPECT_EQ(w, 65535);
    ASSERT_EQ(get_unsigned_dword(in, &d), 0);
    EXPECT_EQ(d, 0xCAFEBABEu);
    ASSERT_EQ(get_unsigned_byte(in, &b), 0);
    EXPECT_EQ(b, 0x42);
    EXPECT_EQ(get_unsigned_word(in, &w), 4);
    // All nine bytes are used up by now, yet a run of length 0 succeeds, even with a null target.
    EXPECT_EQ(get_bytes(in, nullptr, 0), 0);

    memoryInput(in, bytes, 3);
    EXPECT_EQ(get_unsigned_dword(in, &d), 4);

    memoryInput(in, bytes, 4);
    in.diagnostics = &err;
    u1 run[10];
    std::string errors;
    err.capture = &errors;
    // Ten bytes are asked for and four are there, so the position line names 4, the end of the
    // input.
    EXPECT_EQ(get_bytes(in, run, 10), 7);
    err.capture = nullptr;
    EXPECT_EQ(errors, "ftell(fp) = 4\n");
    // The bytes before the end were still delivered: run[3] is the fourth and last one.
    EXPECT_EQ(run[3], 0xFF);

    // Today's mode: the end of input is code 4, with no position line.
    memoryInput(in, bytes, 4);
    in.later = true;
    errors.clear();
    err.capture = &errors;
    EXPECT_EQ(get_bytes(in, run, 10), 4);
    err.capture = nullptr;
    EXPECT_EQ(errors, "");
}

// Every input over a descriptor reads into a buffer of its own: two files open at once, read
// by turns, each give their own bytes, past the first refill too.
TEST(InputPrimitives, EachInputOwnsItsBuffer) {
    // 1000 bytes more than one buffer holds, so each input has to refill at least once after its
    // first fill.
    const std::size_t size = Input::BUFFER_SIZE + 1000;
    std::vector<u1> a(size), b(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The two patterns differ at every index: their difference, 6 * i + 1, is odd and so
        // cannot be 0 modulo 256. A byte taken from the other file is therefore noticed.
        a[i] = static_cast<u1>(i * 7);
        b[i] = static_cast<u1>(i * 13 + 1);
    }
    // These are arrays, not pointers to literals, because mkstemp writes the chosen name over the
    // six X characters.
    char pathA[] = "/tmp/tessor-input-aXXXXXX", pathB[] = "/tmp/tessor-input-bXXXXXX";
    const int fa = ::mkstemp(pathA), fb = ::mkstemp(pathB);
    ASSERT_TRUE(fa >= 0 && fb >= 0);
    // Writing leaves the file offset at the end, which is why both descriptors are rewound before
    // an input is opened on them.
    ASSERT_EQ(::write(fa, a.data(), size), static_cast<ssize_t>(size));
    ASSERT_EQ(::write(fb, b.data(), size), static_cast<ssize_t>(size));
    ::lseek(fa, 0, SEEK_SET);
    ::lseek(fb, 0, SEEK_SET);
    Input inA, inB;
    openInput(inA, fa, false);
    openInput(inB, fb, false);
    std::vector<u1> gotA, gotB;
    // Taking one byte from each in turn keeps both buffers in use at once; if they shared one, a
    // refill for inB would overwrite bytes that inA has yet to give.
    for (std::size_t i = 0; i < size; ++i) {
        u1 x = 0, y = 0;
        ASSERT_EQ(get_unsigned_byte(inA, &x), 0);
        ASSERT_EQ(get_unsigned_byte(inB, &y), 0);
        gotA.push_back(x);
        gotB.push_back(y);
    }
    EXPECT_EQ(gotA, a);
    EXPECT_EQ(gotB, b);
    ::close(fa);
    ::close(fb);
    ::unlink(pathA);
    ::unlink(pathB);
}

} // namespace
