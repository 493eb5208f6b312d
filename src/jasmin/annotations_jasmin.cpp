// Annotations in the assembler listing. The assembler reads element values of every kind but
// an array inside an array, and an array as a default; a value whose constant has another
// kind than its tag says cannot be written either. An attribute with such a value is lost as
// a whole, named by its loss comment. Each body is walked in file order by the reader's walker:
// once to find what cannot be written, once more to write it.
#include "jasmin/annotations_jasmin.h"

#include <cstdint>

#include "base/out.h"
#include "jasmin/constants.h"
#include "jasmin/losses_jasmin.h"
#include "reader/annotation_records.h"

namespace tessor {

namespace {

// Where an element value stands: as the value of a named pair, as an element of an array, or
// as an annotation default. The assembler writes a name in front of an array that is not a
// pair's value, so such an array cannot be written.
enum class Place { Pair, ArrayElement, Default };

u1 constantTagOf(u1 elementTag) {
    switch (elementTag) {
    case 'B':
    case 'C':
    case 'I':
    case 'S':
    case 'Z': return CONSTANT_Integer;
    case 'J': return CONSTANT_Long;
    case 'F': return CONSTANT_Float;
    case 'D': return CONSTANT_Double;
    default: return CONSTANT_Empty;
    }
}

// A name that the assembler reads back as the class holds it: a Utf8 constant with no zero
// byte in it (a text is written up to its first one).
bool isWholeUtf8(const PrinterContext& cx, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cx.cf, index, CONSTANT_Utf8);
    return e != nullptr && e->text_length == e->length;
}

// The first reason, in file order, why a value the walker hands over cannot be written; empty
// while there is none. The place of each value is the one its pair, its array or the start of
// the walk gave it.
struct Problems {
    const PrinterContext& cx;
    Place next;
    std::string_view first = {};

    void note(bool fine, std::string_view why) {
        if (!fine && first.empty())
            first = why;
    }
    void value(const ElementValue& v) {
        const Place place = next;
        switch (v.tag) {
        case 's': note(isText_jasmin(cx, v.const_value_index), "a string that is not a text"); break;
        case 'e':
            note(isWholeUtf8(cx, v.enum_const_value.type_name_index) &&
                     isWholeUtf8(cx, v.enum_const_value.const_name_index),
                 "an enum constant without its names");
            break;
        case 'c': note(isText_jasmin(cx, v.class_info_index), "a class that is not a text"); break;
        case '@': break;
        case '[':
            note(place != Place::ArrayElement, "an array inside an array");
            note(place != Place::Default, "an array value");
            break;
        default:
            note(poolTag(cx.cf, v.const_value_index) == constantTagOf(v.tag), "a value of another constant kind");
            break;
        }
    }
    void element(u2) { next = Place::ArrayElement; }
    void endValue(const ElementValue&) {}
    void annotation(const Annotation&) {}
    void pair(u2, u2) { next = Place::Pair; }
    void endAnnotation(const Annotation&) {}
};

// Why the element value at in, standing at place, cannot be written, or empty.
std::string_view elementProblem(const PrinterContext& cx, StoredBytes& in, Place place) {
    Problems problems{cx, place};
    walkElementValue(in, 1, problems);
    return problems.first;
}

std::string_view annotationProblem(const PrinterContext& cx, StoredBytes& in) {
    Problems problems{cx, Place::Pair};
    walkAnnotation(in, 1, problems);
    return problems.first;
}

// The first problem of count annotations from in, or empty.
std::string_view annotationsProblem(const PrinterContext& cx, StoredBytes& in, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::string_view why = annotationProblem(cx, in); !why.empty())
            return why;
    return "";
}

std::string_view elementKind(u1 tag) {
    switch (tag) {
    case 'B': return ".byte_kind";
    case 'C': return ".char_kind";
    case 'D': return ".doub_kind";
    case 'F': return ".float_kind";
    case 'I': return ".int_kind";
    case 'J': return ".long_kind";
    case 'S': return ".short_kind";
    case 'Z': return ".bool_kind";
    case 's': return ".str_kind";
    case 'e': return ".enum_kind";
    case 'c': return ".cls_kind";
    case '@': return ".ann_kind";
    default: return ".arr_kind";
    }
}

// Element values and annotations as the walker hands them over: ".elem KIND "name" value" for
// each value (the name of its pair, or the empty name of an array element or a default;
// prefix, the annotation default's directive, in front of the first), ".annotation" blocks
// for annotations, each nested value closed by its ".end" line.
struct Elements {
    const PrinterContext& cx;
    JasminLines& lines;
    std::string_view prefix = ""; // never null data: it is written as it stands
    u2 name = 0;

    void value(const ElementValue& v) {
        Writer& out = cx.out;
        lines.begin();
        text(out, prefix);
        prefix = "";
        text(out, ".elem ");
        text(out, elementKind(v.tag));
        character(out, ' ');
        if (name != 0)
            showQuoted_jasmin(cx, name);
        else
            text(out, "\"\"");
        const ConstantPoolEntry* c = poolEntry(cx.cf, v.const_value_index);
        switch (v.tag) {
        case 'B':
        case 'C':
        case 'I':
        case 'S':
        case 'Z':
            character(out, ' ');
            signedNumber(out, static_cast<std::int32_t>(static_cast<u4>(c->value)));
            return;
        case 'J':
            character(out, ' ');
            signedNumber(out, static_cast<std::int64_t>(c->value));
            return;
        case 'F':
        case 'D':
            character(out, ' ');
            showConstant_jasmin(cx, v.const_value_index);
            return;
        case 's':
            character(out, ' ');
            showQuoted_jasmin(cx, v.const_value_index);
            return;
        case 'e':
            character(out, ' ');
            showQuoted_jasmin(cx, v.enum_const_value.type_name_index);
            character(out, ' ');
            showQuoted_jasmin(cx, v.enum_const_value.const_name_index);
            return;
        case 'c':
            character(out, ' ');
            showQuoted_jasmin(cx, v.class_info_index);
            return;
        default: return; // an annotation or an array: what it holds follows
        }
    }
    void element(u2) { name = 0; }
    void endValue(const ElementValue& v) {
        if (v.tag != '@' && v.tag != '[')
            return;
        lines.begin();
        text(cx.out, v.tag == '@' ? ".end .annot_elem" : ".end .arr_elem");
    }
    void annotation(const Annotation& a) {
        lines.begin();
        text(cx.out, ".annotation ");
        showQuoted_jasmin(cx, a.type_index);
    }
    void pair(u2, u2 n) { name = n; }
    void endAnnotation(const Annotation&) {
        lines.begin();
        text(cx.out, ".end .annotation");
    }
};

// count annotations from in, as one block.
void showAnnotationBlock(const PrinterContext& cx, JasminLines& lines, bool visible, StoredBytes& in,
                         std::size_t count) {
                             Writer& out = cx.out;
    lines.begin();
    text(out, visible ? ".runtime_visible_annotation" : ".runtime_invisible_annotation");
    Elements elements{cx, lines};
    for (std::size_t i = 0; i < count; ++i)
        walkAnnotation(in, 1, elements);
    lines.begin();
    text(out, ".end .annotation_attr");
}

// Why an annotations attribute cannot be written on its owner, or empty: the owner's
// obstacle, an empty list on a method (the assembler reads none), or one of its values.
std::string_view annotationsAttributeProblem(const PrinterContext& cx, const AnnotationsAttribute& t, bool method,
                                             std::string_view obstacle) {
    if (!obstacle.empty())
        return obstacle;
    if (method && t.num_annotations() == 0)
        return "no annotations";
    StoredBytes in = t.annotations();
    return annotationsProblem(cx, in, t.num_annotations());
}

// Why a parameter annotations attribute cannot be written, or empty.
std::string_view parameterAnnotationsProblem(const PrinterContext& cx, const ParameterAnnotationsAttribute& t) {
    if (t.num_parameters() == 0)
        return "no parameters";
    StoredBytes in = t.parameter_annotations();
    for (u1 p = 0; p < t.num_parameters(); ++p) {
        u2 count;
        get_unsigned_word(in, &count);
        if (std::string_view why = annotationsProblem(cx, in, count); !why.empty())
            return why;
    }
    return "";
}

bool isVisible(AttributeKind kind) {
    return kind == AttributeKind::RuntimeVisibleAnnotations || kind == AttributeKind::RuntimeVisibleParameterAnnotations;
}

} // namespace

void showAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute* a, bool method,
                            std::string_view obstacle) {
                                Writer& out = cx.out;
    if (a == nullptr)
        return;
    const auto* t = attributeBody<AnnotationsAttribute>(*a);
    if (t == nullptr)
        return;
    const std::string_view why = annotationsAttributeProblem(cx, *t, method, obstacle);
    if (!why.empty()) {
        showAttributeLoss_jasmin(cx, lines, *a);
        text(out, ", ");
        text(out, why);
        return;
    }
    StoredBytes in = t->annotations();
    showAnnotationBlock(cx, lines, isVisible(a->kind), in, t->num_annotations());
}

void showParameterAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute* a) {
    Writer& out = cx.out;
    const auto* t = a != nullptr ? attributeBody<ParameterAnnotationsAttribute>(*a) : nullptr;
    if (t == nullptr)
        return;
    const std::string_view why = parameterAnnotationsProblem(cx, *t);
    if (!why.empty()) {
        showAttributeLoss_jasmin(cx, lines, *a);
        text(out, ", ");
        text(out, why);
        return;
    }
    const bool visible = isVisible(a->kind);
    lines.begin();
    text(out, visible ? ".param .runtime_visible_annotation" : ".param .runtime_invisible_annotation");
    StoredBytes in = t->parameter_annotations();
    for (u1 p = 0; p < t->num_parameters(); ++p) {
        u2 count;
        get_unsigned_word(in, &count);
        showAnnotationBlock(cx, lines, visible, in, count);
    }
    lines.begin();
    text(out, ".end .param");
}

void showAnnotationDefault_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute* a) {
    Writer& out = cx.out;
    if (a == nullptr)
        return;
    if (const auto* t = attributeBody<AnnotationDefaultAttribute>(*a)) {
        StoredBytes check = t->default_value();
        std::string_view why = elementProblem(cx, check, Place::Default);
        if (!why.empty()) {
            showAttributeLoss_jasmin(cx, lines, *a);
            text(out, ", ");
            text(out, why);
        } else {
            StoredBytes in = t->default_value();
            Elements elements{cx, lines, ".annotation_default "};
            walkElementValue(in, 1, elements);
            lines.begin();
            text(out, ".end .annotation_default");
        }
    }
}

bool writesAnnotations_jasmin(const PrinterContext& cx, std::span<const AttributeSlot> slots, bool method) {
    for (AttributeKind kind : {AttributeKind::RuntimeVisibleAnnotations, AttributeKind::RuntimeInvisibleAnnotations}) {
        const Attribute* a = findAttributeOfKind(slots, kind);
        const auto* t = a != nullptr ? attributeBody<AnnotationsAttribute>(*a) : nullptr;
        if (t != nullptr && annotationsAttributeProblem(cx, *t, method, "").empty())
            return true;
    }
    if (!method)
        return false;
    for (AttributeKind kind :
         {AttributeKind::RuntimeVisibleParameterAnnotations, AttributeKind::RuntimeInvisibleParameterAnnotations}) {
        const Attribute* a = findAttributeOfKind(slots, kind);
        const auto* t = a != nullptr ? attributeBody<ParameterAnnotationsAttribute>(*a) : nullptr;
        if (t != nullptr && parameterAnnotationsProblem(cx, *t).empty())
            return true;
    }
    return false;
}

} // namespace tessor
