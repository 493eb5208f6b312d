// The annotation attributes of later class files (-m): reading every kind of element value,
// nesting, every type-annotation target and type path, parameter annotations and defaults
// into the model; the status of broken input; and their sections in the default listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "listing/later.h"
#include "reader/annotation_records.h"
#include "support/element_values.h"
#include "support/model.h"
#include "support/run.h"

using namespace testing_support;
using namespace tessor;

namespace {

// A class whose class attributes are the given ones, built from b.
Bytes classWith(ClassBuilder& b, const std::vector<Bytes>& attributes) {
    // The attributes were built from b beforehand and hold indexes into its pool, so they must
    // come from this same builder. They are assigned, not appended, which lets a test build
    // several classes from one builder in turn.
    b.major = 61;
    b.minor = 0;
    b.thisClass = b.cls("Sample");
    b.superClass = b.cls("java/lang/Object");
    b.attributes = attributes;
    return b.build();
}

// Reads bytes with -m and returns the model; status receives the reader's code.
Model readModern(const Bytes& bytes, int* status) {
    // The scope ends with the function, so the option holds for the read alone and the checks that
    // follow run under the caller's options.
    OptionScope modern(OPT_MODERN);
    return readModel(bytes, status);
}

// The first class attribute of the model, which every test here puts first.
const Attribute& firstAttribute(const Model& m) {
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // reference. Callers therefore make sure that the read succeeded before they come here.
    EXPECT_FALSE(m->attributes.empty());
    EXPECT_TRUE(m->attributes[0]);
    return *m->attributes[0];
}

// An array value nested depth levels deep (the innermost holding one int constant).
Bytes nestedArrays(int depth, unsigned intIndex) {
    // The constant itself counts as level 1, so depth 1 gives the bare constant, depth 3 an array
    // in an array around it, and depth 1024 has 1023 arrays.
    Bytes v = constValue('I', intIndex);
    for (int i = 1; i < depth; ++i)
        v = arrayValue({v});
    return v;
}

// An annotation value nested depth levels deep, through annotations with one element each.
Bytes nestedAnnotations(int depth, unsigned type, unsigned name, unsigned intIndex) {
    // Counted as in nestedArrays: the constant is level 1 and each turn wraps one annotation
    // around it. Every level uses the same type and name index, so the pool does not grow with the
    // depth.
    Bytes v = constValue('I', intIndex);
    for (int i = 1; i < depth; ++i)
        v = annotationValue(annotation(type, {{name, v}}));
    return v;
}

// The head of the element value at in, read with the decoder that the printers use.
ElementValue headAt(StoredBytes& in) {
    // Leaves in just behind the head. For an array that is its first value, for a nested
    // annotation its type index, so the caller goes on reading from the same cursor.
    ElementValue v;
    EXPECT_EQ(readElementValueHead(in, v), STATUS_OK);
    return v;
}

// Walks one annotation with one element for each tag, using the decoders step by step, and ends by
// comparing the cursor with the end of the attribute. A decoder that takes a byte too many or too
// few for some tag is caught there, even where a case has no check of its own.
TEST(Annotations, EveryElementKindIsRead) {
    // The value is a function and not ready bytes, because its pool indexes are valid only in the
    // builder that the loop creates for the case.
    struct Case {
        char tag;
        std::function<Bytes(ClassBuilder&)> value;
        // Checks the value's head and reads what follows it from in.
        std::function<void(const ClassFile&, const ElementValue&, StoredBytes&)> check;
    };
    // A null check means that the tag and the final cursor position are enough for that kind. The
    // nested kinds must have a check, since it also reads the contents that the head leaves
    // unread.
    const std::vector<Case> cases = {
        {'B', [](ClassBuilder& b) { return constValue('B', b.integer(1)); },
         [](const ClassFile& cf, const ElementValue& v, StoredBytes&) { EXPECT_EQ(poolTag(cf, v.const_value_index), CONSTANT_Integer); }},
        {'C', [](ClassBuilder& b) { return constValue('C', b.integer('x')); }, nullptr},
        {'D', [](ClassBuilder& b) { return constValue('D', b.doubleValue(1.5)); },
         [](const ClassFile& cf, const ElementValue& v, StoredBytes&) { EXPECT_EQ(poolTag(cf, v.const_value_index), CONSTANT_Double); }},
        {'F', [](ClassBuilder& b) { return constValue('F', b.floating(2.5f)); }, nullptr},
        {'I', [](ClassBuilder& b) { return constValue('I', b.integer(-3)); }, nullptr},
        {'J', [](ClassBuilder& b) { return constValue('J', b.longValue(4)); }, nullptr},
        {'S', [](ClassBuilder& b) { return constValue('S', b.integer(5)); }, nullptr},
        {'Z', [](ClassBuilder& b) { return constValue('Z', b.integer(1)); }, nullptr},
        {'s', [](ClassBuilder& b) { return constValue('s', b.utf8("text")); },
         [](const ClassFile& cf, const ElementValue& v, StoredBytes&) { EXPECT_EQ(poolString(cf, v.const_value_index), "text"); }},
        {'e', [](ClassBuilder& b) { return enumValue(b.utf8("Ljava/lang/annotation/RetentionPolicy;"), b.utf8("RUNTIME")); },
         [](const ClassFile& cf, const ElementValue& v, StoredBytes&) {
             EXPECT_EQ(poolString(cf, v.enum_const_value.type_name_index), "Ljava/lang/annotation/RetentionPolicy;");
             EXPECT_EQ(poolString(cf, v.enum_const_value.const_name_index), "RUNTIME");
         }},
        {'c', [](ClassBuilder& b) { return classValue(b.utf8("[Ljava/lang/String;")); },
         [](const ClassFile& cf, const ElementValue& v, StoredBytes&) { EXPECT_EQ(poolString(cf, v.class_info_index), "[Ljava/lang/String;"); }},
        {'@', [](ClassBuilder& b) { return annotationValue(annotation(b.utf8("LInner;"), {{b.utf8("v"), constValue('I', b.integer(9))}})); },
         [](const ClassFile& cf, const ElementValue&, StoredBytes& in) {
             // The head of an '@' value is its tag alone, so an ordinary annotation head follows.
             // An ASSERT that fails in here leaves only this lambda; the test goes on with the
             // checks after it.
             Annotation inner;
             ASSERT_EQ(readAnnotationHead(in, inner), STATUS_OK);
             EXPECT_EQ(poolString(cf, inner.type_index), "LInner;");
             ASSERT_EQ(inner.num_element_value_pairs, 1);
             // The annotation head stops before its pairs, so each name index is read by hand
             // ahead of its value.
             u2 name;
             get_unsigned_word(in, &name);
             EXPECT_EQ(poolString(cf, name), "v");
             EXPECT_EQ(headAt(in).tag, 'I');
         }},
        {'[', [](ClassBuilder& b) { return arrayValue({constValue('I', b.integer(1)), constValue('s', b.utf8("a"))}); },
         [](const ClassFile&, const ElementValue& v, StoredBytes& in) {
             // The two values are constants without contents of their own, so reading both heads
             // uses up the array and brings the cursor to the end of the attribute.
             ASSERT_EQ(v.num_values, 2);
             EXPECT_EQ(headAt(in).tag, 'I');
             EXPECT_EQ(headAt(in).tag, 's');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.tag));
        ClassBuilder b;
        const unsigned type = b.utf8("LAll;");
        const unsigned name = b.utf8("element");
        Bytes body = annotationList({annotation(type, {{name, c.value(b)}})});
        // The status starts at -1, so a reader that never sets it cannot pass for one that
        // succeeded.
        int status = -1;
        Model m = readModern(classWith(b, {b.attribute("RuntimeVisibleAnnotations", body)}), &status);
        ASSERT_EQ(status, 0);
        const Attribute& a = firstAttribute(m);
        EXPECT_EQ(a.kind, AttributeKind::RuntimeVisibleAnnotations);
        const auto* anns = attributeBody<AnnotationsAttribute>(a);
        ASSERT_NE(anns, nullptr);
        ASSERT_EQ(anns->num_annotations(), 1);
        // The cursor starts behind the count of annotations, at the first annotation's type index.
        StoredBytes in = anns->annotations();
        Annotation an;
        ASSERT_EQ(readAnnotationHead(in, an), STATUS_OK);
        EXPECT_EQ(an.type_index, type);
        ASSERT_EQ(an.num_element_value_pairs, 1);
        // This name index has to be taken off the cursor first; otherwise headAt would take its
        // high byte for the tag.
        u2 pairName;
        get_unsigned_word(in, &pairName);
        EXPECT_EQ(pairName, name);
        const ElementValue v = headAt(in);
        EXPECT_EQ(v.tag, static_cast<u1>(c.tag));
        if (c.check)
            c.check(*m, v, in);
        // The stored bytes are the body's, to the last one.
        EXPECT_EQ(in.at, anns->bytes + a.attribute_length);
        // Compares as many bytes as body holds, which shows that the attribute is kept as stored,
        // count included, and not rebuilt from decoded values.
        EXPECT_TRUE(std::equal(body.begin(), body.end(), anns->bytes));
        // The one attribute given is the one attribute read: nothing is split off or added.
        ASSERT_EQ(m->attributes.size(), 1u);
    }
}

// Two annotations of the same type stay two entries, and a list with count 0 still gives an
// attribute with a body. The SourceFile attribute at the end can be found only if the reader
// stopped exactly where each list ends.
TEST(Annotations, VisibleAndInvisibleKindsAndEmptyLists) {
    ClassBuilder b;
    const unsigned type = b.utf8("LA;");
    Bytes bytes = classWith(b, {b.attribute("RuntimeInvisibleAnnotations", annotationList({annotation(type, {}), annotation(type, {})})),
                                b.attribute("RuntimeVisibleAnnotations", annotationList({})), b.sourceFile("S.java")});
    int status = -1;
    Model m = readModern(bytes, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(m->attributes.size(), 3u);
    EXPECT_EQ(m->attributes[0]->kind, AttributeKind::RuntimeInvisibleAnnotations);
    EXPECT_EQ(attributeBody<AnnotationsAttribute>(*m->attributes[0])->num_annotations(), 2);
    EXPECT_EQ(m->attributes[1]->kind, AttributeKind::RuntimeVisibleAnnotations);
    EXPECT_EQ(attributeBody<AnnotationsAttribute>(*m->attributes[1])->num_annotations(), 0);
    EXPECT_NE(findAttributeBody<SourceFileAttribute>(m->attributes, AttributeKind::SourceFile), nullptr);
}

TEST(Annotations, ParameterAnnotations) {
    for (const char* kind : {"RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations"}) {
        SCOPED_TRACE(kind);
        ClassBuilder b;
        const unsigned type = b.utf8("LP;");
        const unsigned other = b.utf8("LQ;");
        // The number of parameters is one byte here, while each parameter's list starts with a
        // two-byte count. The empty middle list shows that a parameter without annotations keeps
        // its place.
        Out body;
        body.u1(3).raw(annotationList({annotation(type, {})})).raw(annotationList({})).raw(
            annotationList({annotation(other, {}), annotation(type, {})}));
        int status = -1;
        Model m = readModern(classWith(b, {b.attribute(kind, body.b)}), &status);
        ASSERT_EQ(status, 0);
        const auto* p = attributeBody<ParameterAnnotationsAttribute>(firstAttribute(m));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->num_parameters(), 3);
        // Each parameter: its count, then the types of its annotations.
        std::vector<std::vector<unsigned>> types;
        // The three lists follow each other without separators, so a count read wrongly for one
        // parameter would shift the ones after it.
        StoredBytes in = p->parameter_annotations();
        for (int i = 0; i < 3; ++i) {
            u2 count;
            get_unsigned_word(in, &count);
            types.emplace_back();
            for (u2 k = 0; k < count; ++k) {
                // These annotations have no pairs, so the head is the whole annotation and the
                // next one follows directly.
                Annotation an;
                readAnnotationHead(in, an);
                types.back().push_back(an.type_index);
            }
        }
        EXPECT_EQ(types, (std::vector<std::vector<unsigned>>{{type}, {}, {other, type}}));
        // The cursor is measured from the stored bytes, which begin with the parameter count, so
        // the full body size is the right distance.
        EXPECT_EQ(in.at, p->bytes + body.b.size());
    }
}

// This attribute holds a single element value with no count in front, so the cursor starts at the
// value's own tag. The body is 11 bytes: 3 for the array head, 5 for the enum constant and 3 for
// the class.
TEST(Annotations, AnnotationDefault) {
    ClassBuilder b;
    Bytes value = arrayValue({enumValue(b.utf8("LE;"), b.utf8("A")), classValue(b.utf8("V"))});
    int status = -1;
    Model m = readModern(classWith(b, {b.attribute("AnnotationDefault", value)}), &status);
    ASSERT_EQ(status, 0);
    const auto* d = attributeBody<AnnotationDefaultAttribute>(firstAttribute(m));
    ASSERT_NE(d, nullptr);
    StoredBytes in = d->default_value();
    const ElementValue array = headAt(in);
    EXPECT_EQ(array.tag, '[');
    // Asserted before the two reads below, which rely on there being two values to read.
    ASSERT_EQ(array.num_values, 2);
    EXPECT_EQ(headAt(in).tag, 'e');
    EXPECT_EQ(headAt(in).tag, 'c');
    EXPECT_EQ(in.at, d->bytes + value.size());
}

// Target info bytes of every target type, and what the reader must make of them (given the
// head and the localvar table's entries).
struct TargetCase {
    // The check gets the local variable table apart from the head, because the table's entries are
    // read one by one and are not part of TypeAnnotation. For other targets the table is empty.
    u1 target_type;
    Bytes info;
    std::function<void(const TypeAnnotation&, const std::vector<LocalvarTargetEntry>&)> check;
};

// The order of the rows is shared with the expected texts of
// AnnotationSections.EveryTargetAndTypePath, which pairs them by index. A new row needs its text
// at the same place there.
std::vector<TargetCase> targetCases() {
    using Table = std::vector<LocalvarTargetEntry>;
    auto typeParameter = [](const TypeAnnotation& ta, const Table&) { EXPECT_EQ(ta.target_info.type_parameter_index, 2); };
    // The two numbers differ so that exchanged fields would show; the same holds for the offset
    // and index of a type argument.
    auto bound = [](const TypeAnnotation& ta, const Table&) {
        EXPECT_EQ(ta.target_info.type_parameter_index, 1);
        EXPECT_EQ(ta.target_info.bound_index, 3);
    };
    // Targets without info bytes have no field to look at. That nothing was consumed for them
    // shows in the caller, where the path length must come next.
    auto none = [](const TypeAnnotation&, const Table& table) { EXPECT_TRUE(table.empty()); };
    auto localvar = [](const TypeAnnotation& ta, const Table& table) {
        // The sizes are asserted first, because the lines after them index into the table.
        ASSERT_EQ(ta.target_info.table_length, 2);
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(table[0].start_pc, 3);
        EXPECT_EQ(table[0].length, 62);
        EXPECT_EQ(table[0].index, 5);
        EXPECT_EQ(table[1].index, 6);
    };
    // The two bytes 0x12 and 0x34 differ, so a read in the wrong byte order would give 0x3412
    // instead.
    auto offset = [](const TypeAnnotation& ta, const Table&) { EXPECT_EQ(ta.target_info.offset, 0x1234); };
    auto typeArgument = [](const TypeAnnotation& ta, const Table&) {
        EXPECT_EQ(ta.target_info.offset, 14);
        EXPECT_EQ(ta.target_info.type_argument_index, 1);
    };
    // A count of 2, then two entries of start, length and index: {3, 62, 5} and {0, 1, 6}.
    const Bytes localvarInfo = Out().u2(2).u2(3).u2(62).u2(5).u2(0).u2(1).u2(6).b;
    return {
        {0x00, {2}, typeParameter},
        {0x01, {2}, typeParameter},
        {0x10, {0xFF, 0xFF}, [](const TypeAnnotation& ta, const Table&) { EXPECT_EQ(ta.target_info.supertype_index, 65535); }},
        {0x11, {1, 3}, bound},
        {0x12, {1, 3}, bound},
        {0x13, {}, none},
        {0x14, {}, none},
        {0x15, {}, none},
        {0x16, {4}, [](const TypeAnnotation& ta, const Table&) { EXPECT_EQ(ta.target_info.formal_parameter_index, 4); }},
        {0x17, {0, 7}, [](const TypeAnnotation& ta, const Table&) { EXPECT_EQ(ta.target_info.throws_type_index, 7); }},
        {0x40, localvarInfo, localvar},
        {0x41, localvarInfo, localvar},
        {0x42, {0, 9}, [](const TypeAnnotation& ta, const Table&) { EXPECT_EQ(ta.target_info.exception_table_index, 9); }},
        {0x43, {0x12, 0x34}, offset},
        {0x44, {0x12, 0x34}, offset},
        {0x45, {0x12, 0x34}, offset},
        {0x46, {0x12, 0x34}, offset},
        {0x47, {0, 14, 1}, typeArgument},
        {0x48, {0, 14, 1}, typeArgument},
        {0x49, {0, 14, 1}, typeArgument},
        {0x4A, {0, 14, 1}, typeArgument},
        {0x4B, {0, 14, 1}, typeArgument},
    };
}

// A type annotation of the given target with a path of every kind and one element.
Bytes typeAnnotation(u1 target, const Bytes& info, unsigned type, unsigned name, unsigned value) {
    // The order is fixed by the format: target type, target info, type path, then the annotation
    // from its type index on. The length of the info depends on the target type, so a wrong
    // pairing of the two shifts everything after it.
    Out o;
    o.u1(target).raw(info);
    // The first byte is the number of entries; each entry is a kind and an index. Only the last
    // kind has an index other than 0, so the readers can check both bytes with a simple rule.
    o.u1(4).u1(0).u1(0).u1(1).u1(0).u1(2).u1(0).u1(3).u1(1); // ARRAY, INNER_TYPE, WILDCARD, TYPE_ARGUMENT(1)
    o.raw(annotation(type, {{name, constValue('I', value)}}));
    return o.b;
}

// Reads each target under both attribute names, piece by piece: head, table if there is one, path,
// annotation. The info has a different length for different targets, so the path and the
// annotation come out right only if the target type led to the right length.
TEST(Annotations, EveryTargetTypeAndTypePath) {
    for (const TargetCase& c : targetCases()) {
        SCOPED_TRACE(static_cast<int>(c.target_type));
        for (const char* kind : {"RuntimeVisibleTypeAnnotations", "RuntimeInvisibleTypeAnnotations"}) {
            ClassBuilder b;
            const unsigned type = b.utf8("LTA;");
            const unsigned name = b.utf8("value");
            Out body;
            body.u2(1).raw(typeAnnotation(c.target_type, c.info, type, name, b.integer(5)));
            int status = -1;
            Model m = readModern(classWith(b, {b.attribute(kind, body.b), b.sourceFile("S.java")}), &status);
            ASSERT_EQ(status, 0);
            const auto* t = attributeBody<TypeAnnotationsAttribute>(firstAttribute(m));
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->num_annotations(), 1);
            // As with plain annotations, the two-byte count lies before the cursor, which starts
            // at the first target type.
            StoredBytes in = t->annotations();
            TypeAnnotation ta;
            // The head covers the target type and the fixed part of its info. For a local variable
            // target it ends with table_length, and the entries are still to be read.
            ASSERT_EQ(readTypeAnnotationHead(in, ta), STATUS_OK);
            EXPECT_EQ(ta.target_type, c.target_type);
            EXPECT_NE(targetInfoKind(ta.target_type), TargetInfoKind::Unknown);
            std::vector<LocalvarTargetEntry> table;
            // The table lies between the head and the path, so it must be read here even by a
            // caller that has no use for it. Without this the first byte of an entry would be
            // taken for the path length.
            if (targetInfoKind(ta.target_type) == TargetInfoKind::Localvar)
                for (u2 i = 0; i < ta.target_info.table_length; ++i)
                    readLocalvarTargetEntry(in, table.emplace_back());
            c.check(ta, table);
            u1 path_length;
            // The path length is one byte and belongs to neither the head nor the entries.
            get_unsigned_byte(in, &path_length);
            ASSERT_EQ(path_length, 4);
            // The path was written with the kinds 0 to 3 in order, so the position is also the
            // expected kind, and only position 3 has index 1.
            for (u1 k = 0; k < 4; ++k) {
                TypePathEntry e;
                ASSERT_EQ(readTypePathEntry(in, e), STATUS_OK);
                EXPECT_EQ(e.type_path_kind, k);
                EXPECT_EQ(e.type_argument_index, k == 3 ? 1 : 0);
            }
            // From here the bytes are those of an ordinary annotation, read with the same head
            // decoder.
            Annotation an;
            readAnnotationHead(in, an);
            EXPECT_EQ(an.type_index, type);
            ASSERT_EQ(an.num_element_value_pairs, 1);
            u2 pairName;
            get_unsigned_word(in, &pairName);
            EXPECT_EQ(headAt(in).tag, 'I');
            // Head, table, path and annotation together must use up the whole body, the leading
            // count included.
            EXPECT_EQ(in.at, t->bytes + body.b.size());
            EXPECT_NE(findAttributeBody<SourceFileAttribute>(m->attributes, AttributeKind::SourceFile), nullptr)
                << "the attribute after it is read from where the structure ends";
        }
    }
}

// Puts the limit between 1024 and 1025 levels, for both ways of nesting. The constant counts as a
// level, so the deepest accepted value has 1023 arrays or annotations around it.
TEST(Annotations, NestingUpTo1024LevelsIsRead) {
    struct Case {
        const char* what;
        int depth;
        bool annotations;
        int status;
    };
    // Depth 1025 must end the read with code 8, and not with 7 or 4: the input is neither
    // malformed nor cut short, only nested too deeply.
    const Case cases[] = {
        {"arrays, 1024 levels", 1024, false, 0},
        {"arrays, 1025 levels", 1025, false, 8},
        {"annotations, 1024 levels", 1024, true, 0},
        {"annotations, 1025 levels", 1025, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassBuilder b;
        const unsigned type = b.utf8("LN;");
        const unsigned name = b.utf8("v");
        const unsigned one = b.integer(1);
        // The value is built once and used under both attribute names, so the two reads differ
        // only in what surrounds it.
        Bytes value = c.annotations ? nestedAnnotations(c.depth, type, name, one) : nestedArrays(c.depth, one);
        for (const char* kind : {"RuntimeVisibleAnnotations", "AnnotationDefault"}) {
            SCOPED_TRACE(kind);
            // The default holds the value itself; the other attribute has an annotation around it.
            // Both expect the same status, so that outer annotation does not count as a level of
            // the value.
            Bytes body = std::string(kind) == "AnnotationDefault" ? value : annotationList({annotation(type, {{name, value}})});
            int status = -1;
            Model m = readModern(classWith(b, {b.attribute(kind, body)}), &status);
            EXPECT_EQ(status, c.status);
            // A failed read must give no model at all, not one that is partly filled.
            EXPECT_EQ(static_cast<bool>(m), c.status == 0);
        }
    }
}

// Two codes are kept apart: 7 for a tag, target type or path kind that is not known, 4 for input
// that ends too early. Each case is chosen so that just one of them can apply first.
TEST(Annotations, BrokenInputEndsTheRead) {
    ClassBuilder b;
    const unsigned type = b.utf8("LA;");
    const unsigned name = b.utf8("v");
    const unsigned one = b.integer(1);
    // Its 17 bytes are 2 for the count, 4 for the annotation head, 2 for the name, 3 for the array
    // head and 3 for each constant. The loop at the end cuts it at each of these bytes.
    const Bytes good = annotationList({annotation(type, {{name, arrayValue({constValue('I', one), constValue('I', one)})}})});
    struct Case {
        const char* what;
        const char* kind;
        Bytes body;
        int status;
    };
    // The bad spot is often placed behind good data, so that the reader must get that far. The
    // path of two entries has (3,0) and then (4,0): the first is accepted and the kind 4 ends the
    // read. The path that claims 200 entries has a single byte after its length.
    const std::vector<Case> cases = {
        {"unknown element tag", "RuntimeVisibleAnnotations", annotationList({annotation(type, {{name, constValue('X', one)}})}), 7},
        {"unknown tag inside an array", "AnnotationDefault", arrayValue({constValue('I', one), constValue('q', one)}), 7},
        {"unknown target type", "RuntimeVisibleTypeAnnotations", Out().u2(1).u1(0x18).u1(0).raw(annotation(type, {})).b, 7},
        {"num_annotations 65535 in a short file", "RuntimeVisibleAnnotations", Out().u2(65535).raw(annotation(type, {})).b, 4},
        {"num_values 65535 in a short file", "AnnotationDefault", Out().u1('[').u2(65535).raw(constValue('I', one)).b, 4},
        {"localvar table cut short", "RuntimeInvisibleTypeAnnotations", Out().u2(1).u1(0x40).u2(3).u2(0).b, 4},
        {"type path cut short", "RuntimeVisibleTypeAnnotations", Out().u2(1).u1(0x13).u1(200).u1(0).b, 4},
        {"unknown type path kind", "RuntimeVisibleTypeAnnotations", Out().u2(1).u1(0x13).u1(2).u1(3).u1(0).u1(4).u1(0).raw(annotation(type, {})).b, 7},
        {"parameters cut short", "RuntimeVisibleParameterAnnotations", Out().u1(255).u2(0).b, 4},
    };
    // The cases share the builder whose indexes their bodies were made with, and classWith
    // replaces the attributes each time, so one case's broken body does not stay in the next
    // class.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The broken attribute is the file's last structure: whatever it lacks is end of input.
        int status = -1;
        Model m = readModern(classWith(b, {b.attribute(c.kind, c.body)}), &status);
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(m);
    }
    // Every prefix of a good attribute is end of input (code 4), never a crash.
    Bytes whole = classWith(b, {b.attribute("RuntimeVisibleAnnotations", good)});
    // The first cut leaves the attribute's header whole and none of its body, the last one lacks a
    // single byte. This works because the class attributes end the file and this is the only one,
    // so its body is the file's tail.
    for (std::size_t cut = whole.size() - good.size(); cut < whole.size(); ++cut) {
        int status = -1;
        Model m = readModern(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), &status);
        EXPECT_EQ(status, 4) << "cut at " << cut;
    }
}

// Without the option a skipped attribute leaves an empty entry in the model, so the list keeps its
// length and SourceFile is still found at index 3. Bodies that would end a read with -m must not
// change the status here.
TEST(Annotations, SkippedWithoutModernOption) {
    ClassBuilder b;
    const unsigned type = b.utf8("LA;");
    // Broken bodies too: without -m they are not looked into.
    Bytes bytes = classWith(b, {b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(type, {})})),
                                b.attribute("AnnotationDefault", {'X', 0, 0}),
                                b.attribute("RuntimeVisibleTypeAnnotations", Out().u2(1).u1(0x18).b),
                                b.sourceFile("S.java")});
    // All option bits are cleared, so the result does not depend on what ran before.
    OptionScope early(0);
    int status = -1;
    Model m = readModel(bytes, &status);
    ASSERT_EQ(status, 0);
    // Asserted before the entries are looked at by index.
    ASSERT_EQ(m->attributes.size(), 4u);
    EXPECT_FALSE(m->attributes[0]);
    EXPECT_FALSE(m->attributes[1]);
    EXPECT_FALSE(m->attributes[2]);
    EXPECT_TRUE(m->attributes[3]);
}

// Without -m the listings of a class are the same whether or not its members and the class
// carry annotation attributes, broken ones included: they are skipped unread.
TEST(Annotations, ListingsWithoutModernOptionIgnoreThem) {
    // Builds the same class with or without annotation attributes on the field, the method, its
    // code and the class itself. Several of them are malformed on purpose, so a listing that
    // looked into one would fail or differ.
    auto sample = [](bool annotated) {
        ClassBuilder b;
        const unsigned type = b.utf8("LA;");
        std::vector<Bytes> memberAttributes;
        if (annotated)
            memberAttributes = {b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(type, {})})),
                                b.attribute("RuntimeInvisibleParameterAnnotations", {1, 0, 0}),
                                b.attribute("AnnotationDefault", {'?', 1, 2, 3})};
        // The index of the attribute list is shared: field and method carry the same bytes, so the
        // same broken default value is met in both places.
        b.fields.push_back({0x0001, b.utf8("f"), b.utf8("I"), memberAttributes});
        Bytes code = {0xB1}; // return
        std::vector<Bytes> codeAttributes;
        // Target type 0x99 is not a known one, and the attribute sits inside the code attribute,
        // which has a list of attributes of its own.
        if (annotated)
            codeAttributes = {b.attribute("RuntimeVisibleTypeAnnotations", Out().u2(1).u1(0x99).b)};
        // A copy, because the code attribute is added for the method only and must not reach the
        // field.
        std::vector<Bytes> methodAttributes = memberAttributes;
        methodAttributes.push_back(b.code(0, 1, code, {}, codeAttributes));
        b.methods.push_back({0x0001, b.utf8("m"), b.utf8("()V"), methodAttributes});
        std::vector<Bytes> classAttributes = {b.sourceFile("S.java")};
        // Added behind SourceFile, so the reader has a good attribute before the one it skips.
        if (annotated)
            classAttributes.push_back(b.attribute("RuntimeInvisibleTypeAnnotations", Out().u2(1).u1(0x13).u1(0).b));
        return classWith(b, classAttributes);
    };
    OptionScope keep(options);
    // The default listing, the one with two -n options, -f and the assembler format each take
    // their own way through the class, so each is compared separately.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"-n", "lvt", "-n", "lnt"}, {"-f"}, {"-o", "jasmin"}}) {
        SCOPED_TRACE(args.empty() ? std::string("default") : args[0]);
        const std::string plain = listInProcess(sample(false), args);
        // Guards the comparison below: two empty or failed listings would be equal as well.
        EXPECT_NE(plain.find("m()"), std::string::npos) << plain;
        EXPECT_EQ(listInProcess(sample(true), args), plain);
    }
    // The counter-check: the same class must fail with -m. Otherwise equal listings could simply
    // mean that the attributes were harmless.
    int status = -1;
    readModern(sample(true), &status);
    EXPECT_EQ(status, 7) << "with -m the broken element value is read";
}

// The section that showAnnotationAttribute prints for the first class attribute of bytes.
std::string sectionOf(const Bytes& bytes, int indent = 0) {
    // Nonzero status is reported here, but the function must still return a string, so the fixed
    // text below stands in for the section and makes the caller's comparison fail too.
    int status = -1;
    Model m = readModern(bytes, &status);
    EXPECT_EQ(status, 0);
    if (!m)
        return "(not read)";
    // The section is printed through the listing's own context, so the text compared is what the
    // printer writes, with no line end after the last line.
    return printed(*m, [&](const ListingContext& cx) {
        SectionLines lines{cx.out, true}; // after an open line: the section begins with its line end
        showAnnotationAttribute(cx, firstAttribute(m), lines, indent);
    });
}

// One annotation LA; with the element v = value, as a RuntimeVisibleAnnotations section.
std::string elementText(const std::function<Bytes(ClassBuilder&)>& value) {
    // One builder serves both the annotation and its value, since the value's indexes must point
    // into the same pool as the class that is read.
    ClassBuilder b;
    const unsigned type = b.utf8("LA;");
    const unsigned name = b.utf8("v");
    Bytes body = annotationList({annotation(type, {{name, value(b)}})});
    return sectionOf(classWith(b, {b.attribute("RuntimeVisibleAnnotations", body)}));
}

// Each value is printed inside the same annotation, so the rows differ only in the text after
// "v=". The rows cover suffixes and casts for numbers, escapes for characters, shortened class
// names, nesting and references that do not resolve.
TEST(AnnotationSections, ElementValuesInSourceNotation) {
    struct Case {
        std::function<Bytes(ClassBuilder&)> value;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {[](ClassBuilder& b) { return constValue('B', b.integer(-2)); }, "(byte)-2"},
        {[](ClassBuilder& b) { return constValue('S', b.integer(-4)); }, "(short)-4"},
        {[](ClassBuilder& b) { return constValue('I', b.integer(-1)); }, "-1"},
        {[](ClassBuilder& b) { return constValue('J', b.longValue(INT64_MIN)); }, "-9223372036854775808L"},
        {[](ClassBuilder& b) { return constValue('F', b.floating(7.5f)); }, "7.5f"},
        {[](ClassBuilder& b) { return constValue('F', b.floatBits(0x7FC00000)); }, "NaNf"},
        {[](ClassBuilder& b) { return constValue('F', b.floatBits(0xFF800000)); }, "-Inff"},
        {[](ClassBuilder& b) { return constValue('D', b.doubleValue(8.25)); }, "8.25d"},
        {[](ClassBuilder& b) { return constValue('D', b.doubleValue(-1.0 / 0.0)); }, "-Infd"},
        {[](ClassBuilder& b) { return constValue('Z', b.integer(0)); }, "false"},
        {[](ClassBuilder& b) { return constValue('Z', b.integer(5)); }, "true"},
        {[](ClassBuilder& b) { return constValue('C', b.integer('x')); }, "'x'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer('\'')); }, "'\\''"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0xE9)); }, "'\\351'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0)); }, "'\\000'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0x100)); }, "'\\u0100'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0x4E2D)); }, "'\\u4E2D'"},
        // Each side of the boundaries between the one-, two- and three-byte stored forms.
        {[](ClassBuilder& b) { return constValue('C', b.integer(0x7F)); }, "'\x7F'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0x80)); }, "'\\200'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0x7FF)); }, "'\\u07FF'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0x800)); }, "'\\u0800'"},
        {[](ClassBuilder& b) { return constValue('C', b.integer(0xFFFF)); }, "'\\uFFFF'"},
        {[](ClassBuilder& b) { return constValue('s', b.utf8("eight\n\"nine\"")); }, "\"eight\\n\\\"nine\\\"\""},
        {[](ClassBuilder& b) { return constValue('s', b.utf8("")); }, "\"\""},
        {[](ClassBuilder& b) { return enumValue(b.utf8("Ljava/lang/annotation/ElementType;"), b.utf8("FIELD")); },
         "annotation.ElementType.FIELD"},
        {[](ClassBuilder& b) { return classValue(b.utf8("[Ljava/lang/String;")); }, "String[].class"},
        {[](ClassBuilder& b) { return classValue(b.utf8("V")); }, "void.class"},
        {[](ClassBuilder& b) { return classValue(b.utf8("Ljava/util/Map$Entry;")); }, "Map$Entry.class"},
        {[](ClassBuilder& b) { return classValue(b.utf8("I")); }, "int.class"},
        {[](ClassBuilder& b) { return annotationValue(annotation(b.utf8("Lm/Ann$Hidden;"), {})); }, "@m.Ann$Hidden"},
        {[](ClassBuilder& b) {
             // Two elements are joined by a comma without a space, and the empty array keeps its
             // braces.
             return annotationValue(annotation(b.utf8("LH;"), {{b.utf8("a"), constValue('I', b.integer(9))},
                                                              {b.utf8("b"), arrayValue({})}}));
         },
         "@H(a=9,b={})"},
        {[](ClassBuilder&) { return arrayValue({}); }, "{}"},
        {[](ClassBuilder& b) {
             // The constant is added before the nested calls use it. The row mixes a filled array,
             // an empty one and a string, to show that commas separate the values at each level
             // and do not follow the last.
             const unsigned one = b.integer(1);
             return arrayValue({arrayValue({constValue('I', one)}), arrayValue({}), constValue('s', b.utf8("x"))});
         },
         "{{1},{},\"x\"}"},
        // References that name no constant of the right kind print nothing.
        {[](ClassBuilder& b) { return constValue('I', b.utf8("not a number")); }, ""},
        {[](ClassBuilder& b) { return constValue('J', b.integer(1)); }, ""},
        {[](ClassBuilder& b) { return constValue('s', b.integer(1)); }, ""},
        {[](ClassBuilder&) { return constValue('C', 999); }, ""},
        {[](ClassBuilder& b) { return enumValue(0, b.utf8("X")); }, ".X"},
        {[](ClassBuilder&) { return classValue(999); }, ".class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The name, the parentheses and "v=" are expected in every row, also where the value
        // prints nothing: a reference that does not resolve gives "@A(v=)" and not a missing
        // element.
        EXPECT_EQ(elementText(c.value), std::string("\nRuntimeVisibleAnnotations:\n  0: @A(v=") + c.shown + ")");
    }
}

// The assembler listing (-m -o jasmin) of the annotation LA; with the element v = value on a
// class: its .elem lines, or the loss of the attribute.
std::string assemblerLines(const std::function<Bytes(ClassBuilder&)>& value) {
    // Works like elementText, but goes through a whole in-process run, because the lines wanted
    // belong to the complete listing of a class.
    ClassBuilder b;
    const unsigned type = b.utf8("LA;");
    const unsigned name = b.utf8("v");
    Bytes body = annotationList({annotation(type, {{name, value(b)}})});
    // The format alone is not enough: without -m the attribute would be skipped unread and there
    // would be neither an .elem line nor a loss to report.
    const std::string listing = listInProcess(classWith(b, {b.attribute("RuntimeVisibleAnnotations", body)}), {"-m", "-o", "jasmin"});
    std::string lines;
    std::size_t start = 0;
    // Splits the listing into lines. A last line without a line end is taken up to the end of the
    // text; start then becomes one more than the size and the loop stops.
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(start, end - start);
        // Both prefixes are matched at the very start of the line, and everything else in the
        // listing is dropped, so the expected texts do not depend on the rest of the class.
        if (line.starts_with(".elem") || line.starts_with("; lost: RuntimeVisibleAnnotations"))
            lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

// What the assembler reads back into the same class, and what it would not: a char of any
// code (every length of its stored form) is written as its number; an enum constant whose
// names are not both Utf8 texts that the listing can write whole is lost with its attribute,
// never written with an empty or cut name.
TEST(AnnotationSections, AssemblerListingWritesCharsAndEnumNamesOrLosesThem) {
    // The whole attribute is given up for one bad enum constant, so the expected text is this
    // single line and contains no .elem line.
    const std::string lost = "; lost: RuntimeVisibleAnnotations, 1 annotation, an enum constant without its names\n";
    struct Case {
        const char* what;
        std::function<Bytes(ClassBuilder&)> value;
        std::string lines;
    };
    // The code is captured by value, because the returned function is called long after charValue
    // has returned.
    auto charValue = [](std::int32_t c) { return [c](ClassBuilder& b) { return constValue('C', b.integer(c)); }; };
    // Takes functions for the two names, so a row can use an index that is no text: 0, one outside
    // the pool, or one of another constant kind. They are copied into the result, which outlives
    // the parameters.
    auto enumOf = [](std::function<unsigned(ClassBuilder&)> type, std::function<unsigned(ClassBuilder&)> name) {
        return [=](ClassBuilder& b) {
            // The type is added to the pool before the name. As two arguments of one call they
            // could be evaluated in either order, and the pool would vary with the compiler.
            const unsigned t = type(b);
            return enumValue(t, name(b));
        };
    };
    // Takes a std::string, which knows its length, so a text with a zero byte inside reaches the
    // pool whole.
    auto text = [](const std::string& s) { return [s](ClassBuilder& b) { return b.utf8(s); }; };
    // An empty name is still a Utf8 text and is written as "", so emptiness alone does not lose
    // the attribute. The texts with a zero byte are given with their length 4, as a plain literal
    // would end at the zero. One of them begins with it, the other has it after "ON".
    const std::vector<Case> cases = {
        {"U+0000", charValue(0), ".elem .char_kind \"v\" 0\n"},
        {"U+007F", charValue(0x7F), ".elem .char_kind \"v\" 127\n"},
        {"U+0080", charValue(0x80), ".elem .char_kind \"v\" 128\n"},
        {"U+07FF", charValue(0x7FF), ".elem .char_kind \"v\" 2047\n"},
        {"U+0800", charValue(0x800), ".elem .char_kind \"v\" 2048\n"},
        {"U+FFFF", charValue(0xFFFF), ".elem .char_kind \"v\" 65535\n"},
        {"enum of two texts", enumOf(text("LE;"), text("ONE")), ".elem .enum_kind \"v\" \"LE;\" \"ONE\"\n"},
        {"enum named by an empty text", enumOf(text("LE;"), text("")), ".elem .enum_kind \"v\" \"LE;\" \"\"\n"},
        {"enum type index 0", enumOf([](ClassBuilder&) { return 0u; }, text("ONE")), lost},
        {"enum type outside the pool", enumOf([](ClassBuilder&) { return 999u; }, text("ONE")), lost},
        {"enum type an Integer", enumOf([](ClassBuilder& b) { return b.integer(1); }, text("ONE")), lost},
        {"enum name a Class", enumOf(text("LE;"), [](ClassBuilder& b) { return b.cls("ONE"); }), lost},
        {"enum type a zero byte first", enumOf(text(std::string("\0LE;", 4)), text("ONE")), lost},
        {"enum name cut by a zero byte", enumOf(text("LE;"), text(std::string("ON\0E", 4))), lost},
        {"enum name a Unicode constant", enumOf(text("LE;"), [](ClassBuilder& b) { return b.unicode({'O', 'N', 'E'}); }),
         lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assemblerLines(c.value), c.lines);
    }
}

// Each annotation has its index in front, and the elements stay in the order in which they are
// stored. Parentheses appear only where there are elements: @Deprecated has none.
TEST(AnnotationSections, AnnotationListsAtTheirIndentation) {
    ClassBuilder b;
    const unsigned a = b.utf8("Lm/A;");
    const unsigned d = b.utf8("Ljava/lang/Deprecated;");
    const unsigned x = b.utf8("x");
    const unsigned y = b.utf8("y");
    Bytes body = annotationList({annotation(a, {{x, constValue('I', b.integer(1))}, {y, constValue('Z', b.integer(1))}}),
                                 annotation(d, {})});
    Bytes bytes = classWith(b, {b.attribute("RuntimeInvisibleAnnotations", body)});
    EXPECT_EQ(sectionOf(bytes, 0), "\nRuntimeInvisibleAnnotations:\n  0: @m.A(x=1,y=true)\n  1: @Deprecated");
    // The indentation moves the heading and the entries alike: with 8 the heading starts at column
    // 8 and the entries two further, at 10.
    EXPECT_EQ(sectionOf(bytes, 8),
              "\n        RuntimeInvisibleAnnotations:\n          0: @m.A(x=1,y=true)\n          1: @Deprecated");
    // An empty list leaves the heading by itself, without an entry or a line end after it.
    ClassBuilder e;
    EXPECT_EQ(sectionOf(classWith(e, {e.attribute("RuntimeVisibleAnnotations", annotationList({}))})),
              "\nRuntimeVisibleAnnotations:");
}

TEST(AnnotationSections, ParameterAnnotationsOneLinePerParameter) {
    ClassBuilder b;
    const unsigned a = b.utf8("LA;");
    const unsigned h = b.utf8("LH;");
    const unsigned v = b.utf8("value");
    // The count byte says 3 and the three lists follow, with one, no and two annotations, so the
    // lines for each of these cases are seen in one section.
    Out body;
    body.u1(3)
        .raw(annotationList({annotation(a, {{v, constValue('I', b.integer(5))}})}))
        .raw(annotationList({}))
        .raw(annotationList({annotation(a, {}), annotation(h, {})}));
    // A parameter without annotations still has its line, so the numbers match the positions.
    // Annotations of one parameter are separated by a space, where elements are separated by a
    // comma.
    EXPECT_EQ(sectionOf(classWith(b, {b.attribute("RuntimeVisibleParameterAnnotations", body.b)}), 4),
              "\n    RuntimeVisibleParameterAnnotations: number_of_parameters = 3"
              "\n      parameter 0: @A(value=5)"
              "\n      parameter 1:"
              "\n      parameter 2: @A @H");
    // With a count of 0 the body is that one byte, and the heading line is all that is printed.
    ClassBuilder e;
    EXPECT_EQ(sectionOf(classWith(e, {e.attribute("RuntimeInvisibleParameterAnnotations", {0})})),
              "\nRuntimeInvisibleParameterAnnotations: number_of_parameters = 0");
}

// Prints each target from the same bytes that the reading test uses, followed by a path and an
// annotation. Numbers are shown in decimal, so the offset 0x1234 appears as 4660.
TEST(AnnotationSections, EveryTargetAndTypePath) {
    // One text for each row of targetCases, in the same order.
    const char* const shown[] = {
        "CLASS_TYPE_PARAMETER param_index=2",
        "METHOD_TYPE_PARAMETER param_index=2",
        "CLASS_EXTENDS type_index=65535",
        "CLASS_TYPE_PARAMETER_BOUND param_index=1 bound_index=3",
        "METHOD_TYPE_PARAMETER_BOUND param_index=1 bound_index=3",
        "FIELD",
        "METHOD_RETURN",
        "METHOD_RECEIVER",
        "METHOD_FORMAL_PARAMETER param_index=4",
        "THROWS type_index=7",
        "LOCAL_VARIABLE {start_pc=3,length=62,index=5},{start_pc=0,length=1,index=6}",
        "RESOURCE_VARIABLE {start_pc=3,length=62,index=5},{start_pc=0,length=1,index=6}",
        "EXCEPTION_PARAMETER exception_index=9",
        "INSTANCEOF offset=4660",
        "NEW offset=4660",
        "CONSTRUCTOR_REFERENCE offset=4660",
        "METHOD_REFERENCE offset=4660",
        "CAST offset=14 type_index=1",
        "CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT offset=14 type_index=1",
        "METHOD_INVOCATION_TYPE_ARGUMENT offset=14 type_index=1",
        "CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT offset=14 type_index=1",
        "METHOD_REFERENCE_TYPE_ARGUMENT offset=14 type_index=1",
    };
    const std::vector<TargetCase> cases = targetCases();
    // The loop uses one index for both lists, so a row added to only one of them must stop the
    // test here.
    ASSERT_EQ(cases.size(), std::size(shown));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        ClassBuilder b;
        const unsigned type = b.utf8("Lm/TA;");
        const unsigned name = b.utf8("value");
        const unsigned five = b.integer(5);
        // Two annotations: one with a path of every kind, one with an empty path and no elements.
        Out body;
        body.u2(2).raw(typeAnnotation(cases[i].target_type, cases[i].info, type, name, five));
        // Written by hand, since typeAnnotation always adds a path and an element. The path length
        // 0 must leave out the whole location part, and the annotation without elements its
        // parentheses.
        body.u1(cases[i].target_type).raw(cases[i].info).u1(0).raw(annotation(type, {}));
        EXPECT_EQ(sectionOf(classWith(b, {b.attribute("RuntimeInvisibleTypeAnnotations", body.b)})),
                  std::string("\nRuntimeInvisibleTypeAnnotations:\n  0: ") + shown[i] +
                      " location=[ARRAY,INNER_TYPE,WILDCARD,TYPE_ARGUMENT(1)] @m.TA(value=5)\n  1: " + shown[i] +
                      " @m.TA");
    }
    // A local variable target with an empty table.
    ClassBuilder b;
    const unsigned type = b.utf8("LT;");
    // The table length is 0 and the path length follows directly, so the target's name stands
    // without any braces behind it.
    Bytes body = Out().u2(1).u1(0x40).u2(0).u1(0).raw(annotation(type, {})).b;
    EXPECT_EQ(sectionOf(classWith(b, {b.attribute("RuntimeVisibleTypeAnnotations", body)})),
              "\nRuntimeVisibleTypeAnnotations:\n  0: LOCAL_VARIABLE @T");
}

TEST(AnnotationSections, DefaultOnTheHeaderLine) {
    ClassBuilder b;
    const unsigned h = b.utf8("Lm/Ann$Hidden;");
    const unsigned v = b.utf8("value");
    // An array of two annotations, the shape of a default that holds repeated values. Both share
    // their type and name indexes and differ only in the number.
    Bytes value = arrayValue({annotationValue(annotation(h, {{v, constValue('I', b.integer(4))}})),
                              annotationValue(annotation(h, {{v, constValue('I', b.integer(5))}}))});
    // The value follows the heading on the same line, with no index before it, because this
    // attribute holds a single value and not a list.
    EXPECT_EQ(sectionOf(classWith(b, {b.attribute("AnnotationDefault", value)}), 0),
              "\nAnnotationDefault: {@m.Ann$Hidden(value=4),@m.Ann$Hidden(value=5)}");
}

// The reader accepts 1024 levels, so the printer must manage them as well. Depth 1025 is not tried
// here, since such input does not get as far as a model.
TEST(AnnotationSections, DeepestNestingPrints) {
    ClassBuilder b;
    const unsigned type = b.utf8("LN;");
    const unsigned name = b.utf8("v");
    const unsigned one = b.integer(1);
    std::string arrays = sectionOf(classWith(b, {b.attribute("AnnotationDefault", nestedArrays(1024, one))}));
    // The constant is level 1, which leaves 1023 arrays and as many pairs of braces.
    EXPECT_EQ(arrays, "\nAnnotationDefault: " + std::string(1023, '{') + "1" + std::string(1023, '}'));
    std::string annotations =
        sectionOf(classWith(b, {b.attribute("AnnotationDefault", nestedAnnotations(1024, type, name, one))}));
    std::string expected = "1";
    // Builds the text from the inside out, with the same bounds as nestedAnnotations, so both wrap
    // the constant 1023 times.
    for (int i = 1; i < 1024; ++i)
        expected = "@N(v=" + expected + ")";
    EXPECT_EQ(annotations, "\nAnnotationDefault: " + expected);
}

} // namespace
