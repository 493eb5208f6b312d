// The default listing's sections of annotation attributes. An annotation prints on one line
// in source notation: "@" and its type, then "(name=value,...)" when it has elements. The
// bodies are walked in file order as the reader stored them, by the reader's own walkers,
// whose nesting bound the reader has checked.
#include <cstdint>
#include <string_view>

#include "base/out.h"
#include "listing/constants.h"
#include "listing/later.h"
#include "reader/annotation_records.h"
#include "render/constant_text.h"
#include "render/descriptors.h"
#include "render/names.h"
#include "view/mutf8.h"

namespace tessor {

namespace {

// The value of the Integer constant at index, or false when there is none.
bool integerConstant(const ListingContext& cx, u2 index, std::int32_t* value) {
    const ConstantPoolEntry* e = poolEntryOfKind(cx.cf, index, CONSTANT_Integer);
    if (e == nullptr)
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(e->value));
    return true;
}

// A char value as a one-character name prints: its stored (modified UTF-8) form, escaped.
void showCharLiteral(const ListingContext& cx, std::uint16_t c) {
    Writer& out = cx.out;
    char bytes[4];
    const std::size_t n = encodeUtf8(c, bytes, true);
    character(out, '\'');
    _showUtf8(out, cx.mode.modern, reinterpret_cast<const u1*>(bytes), n, 0);
    character(out, '\'');
}

// An Integer constant with a prefix for its kind: (byte) and (short) as casts, a char as a
// literal, a boolean as a word.
void showIntegerValue(const ListingContext& cx, u1 tag, u2 index) {
    Writer& out = cx.out;
    std::int32_t v;
    if (!integerConstant(cx, index, &v))
        return;
    switch (tag) {
    case 'B': text(out, "(byte)"); break;
    case 'S': text(out, "(short)"); break;
    case 'C': showCharLiteral(cx, static_cast<std::uint16_t>(v)); return;
    case 'Z': text(out, v != 0 ? "true" : "false"); return;
    default: break;
    }
    signedNumber(out, v);
}

// A long, float or double constant with the letter of its kind: "4L", "2.5f", "NaNd".
void showSuffixed(const ListingContext& cx, u2 index, u1 tag, void (*show)(const PrinterContext&, u2), char suffix) {
    if (poolEntryOfKind(cx.cf, index, tag) == nullptr)
        return;
    show(cx, index);
    character(cx.out, suffix);
}

// Element values and annotations in source notation, as the walker hands them over: "@T" and
// "(name=value,...)" when the annotation has elements, arrays in braces. A type annotation's
// target and path come first (typeAnnotation, localvar, typePath, pathStep), then a blank and
// its annotation.
struct SourceNotation {
    const ListingContext& cx;
    bool pathOpen = false;       // " location=[" written, its "]" not yet
    bool afterTarget = false;    // a type annotation's target written: its annotation follows

    void value(const ElementValue& v) {
        Writer& out = cx.out;
        switch (v.tag) {
        case 'B':
        case 'C':
        case 'I':
        case 'S':
        case 'Z': showIntegerValue(cx, v.tag, v.const_value_index); break;
        case 'J': showSuffixed(cx, v.const_value_index, CONSTANT_Long, showConstantLong, 'L'); break;
        case 'F': showSuffixed(cx, v.const_value_index, CONSTANT_Float, showConstantFloat, 'f'); break;
        case 'D': showSuffixed(cx, v.const_value_index, CONSTANT_Double, showConstantDouble, 'd'); break;
        case 's':
            if (poolString(cx.cf, v.const_value_index).data() != nullptr) {
                character(out, '"');
                showConstantUtf8(cx, v.const_value_index, 0);
                character(out, '"');
            }
            break;
        case 'e':
            showDescriptorNoArgs(out, cx.mode.modern, cx.cf, v.enum_const_value.type_name_index);
            character(out, '.');
            showConstantUtf8(cx, v.enum_const_value.const_name_index, 0);
            break;
        case 'c':
            showDescriptorNoArgs(out, cx.mode.modern, cx.cf, v.class_info_index);
            text(out, ".class");
            break;
        case '[': character(out, '{'); break;
        default: break; // an annotation value: annotation() writes it
        }
    }
    void element(u2 k) {
        if (k > 0)
            character(cx.out, ',');
    }
    void endValue(const ElementValue& v) {
        if (v.tag == '[')
            character(cx.out, '}');
    }
    void annotation(const Annotation& an) {
        Writer& out = cx.out;
        if (afterTarget) {
            if (pathOpen)
                character(out, ']');
            character(out, ' ');
            pathOpen = afterTarget = false;
        }
        character(out, '@');
        showDescriptorNoArgs(out, cx.mode.modern, cx.cf, an.type_index);
        if (an.num_element_value_pairs != 0)
            character(out, '(');
    }
    void pair(u2 k, u2 name) {
        Writer& out = cx.out;
        if (k > 0)
            character(out, ',');
        showConstantUtf8(cx, name, 0);
        character(out, '=');
    }
    void endAnnotation(const Annotation& an) {
        if (an.num_element_value_pairs != 0)
            character(cx.out, ')');
    }

    void typeAnnotation(const TypeAnnotation& ta);
    // The entries of a localvar target: " {start_pc=8,length=196,index=3},{...}".
    void localvar(u2 k, const LocalvarTargetEntry& e) {
        Writer& out = cx.out;
        character(out, k == 0 ? ' ' : ',');
        text(out, "{start_pc=");
        decimal(out, e.start_pc);
        text(out, ",length=");
        decimal(out, e.length);
        text(out, ",index=");
        decimal(out, e.index);
        character(out, '}');
    }
    // " location=[ARRAY,TYPE_ARGUMENT(0)]", nothing for an empty path.
    void typePath(u1 length) {
        if (length != 0)
            text(cx.out, " location=[");
        pathOpen = length != 0;
    }
    void pathStep(u1 k, const TypePathEntry& e) {
        Writer& out = cx.out;
        if (k > 0)
            character(out, ',');
        switch (e.type_path_kind) {
        case TYPE_PATH_ARRAY: text(out, "ARRAY"); break;
        case TYPE_PATH_INNER_TYPE: text(out, "INNER_TYPE"); break;
        case TYPE_PATH_WILDCARD: text(out, "WILDCARD"); break;
        default:
            text(out, "TYPE_ARGUMENT(");
            decimal(out, e.type_argument_index);
            character(out, ')');
            break;
        }
    }
};

// "  N: " at the start of entry N of a section whose header is at indent.
void entryIndex(const ListingContext& cx, SectionLines& lines, int indent, std::size_t i) {
    Writer& out = cx.out;
    lines.newLine(indent + 2);
    decimal(out, i);
    text(out, ": ");
}

const struct {
    u1 type;
    std::string_view name;
} targetNames[] = {
    {0x00, "CLASS_TYPE_PARAMETER"},
    {0x01, "METHOD_TYPE_PARAMETER"},
    {0x10, "CLASS_EXTENDS"},
    {0x11, "CLASS_TYPE_PARAMETER_BOUND"},
    {0x12, "METHOD_TYPE_PARAMETER_BOUND"},
    {0x13, "FIELD"},
    {0x14, "METHOD_RETURN"},
    {0x15, "METHOD_RECEIVER"},
    {0x16, "METHOD_FORMAL_PARAMETER"},
    {0x17, "THROWS"},
    {0x40, "LOCAL_VARIABLE"},
    {0x41, "RESOURCE_VARIABLE"},
    {0x42, "EXCEPTION_PARAMETER"},
    {0x43, "INSTANCEOF"},
    {0x44, "NEW"},
    {0x45, "CONSTRUCTOR_REFERENCE"},
    {0x46, "METHOD_REFERENCE"},
    {0x47, "CAST"},
    {0x48, "CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT"},
    {0x49, "METHOD_INVOCATION_TYPE_ARGUMENT"},
    {0x4A, "CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT"},
    {0x4B, "METHOD_REFERENCE_TYPE_ARGUMENT"},
};

void showNumberField(const ListingContext& cx, std::string_view name, std::uint64_t v) {
    Writer& out = cx.out;
    character(out, ' ');
    text(out, name);
    character(out, '=');
    decimal(out, v);
}

// The target's name and its target_info: "LOCAL_VARIABLE {start_pc=8,length=196,index=3}"
// (the table's entries follow through localvar).
void SourceNotation::typeAnnotation(const TypeAnnotation& ta) {
    for (const auto& target : targetNames)
        if (target.type == ta.target_type)
            text(cx.out, target.name);
    afterTarget = true;
    const TargetInfo& t = ta.target_info;
    switch (targetInfoKind(ta.target_type)) {
    case TargetInfoKind::TypeParameter: showNumberField(cx, "param_index", t.type_parameter_index); break;
    case TargetInfoKind::Supertype: showNumberField(cx, "type_index", t.supertype_index); break;
    case TargetInfoKind::TypeParameterBound:
        showNumberField(cx, "param_index", t.type_parameter_index);
        showNumberField(cx, "bound_index", t.bound_index);
        break;
    case TargetInfoKind::FormalParameter: showNumberField(cx, "param_index", t.formal_parameter_index); break;
    case TargetInfoKind::Throws: showNumberField(cx, "type_index", t.throws_type_index); break;
    case TargetInfoKind::Catch: showNumberField(cx, "exception_index", t.exception_table_index); break;
    case TargetInfoKind::Offset: showNumberField(cx, "offset", t.offset); break;
    case TargetInfoKind::TypeArgument:
        showNumberField(cx, "offset", t.offset);
        showNumberField(cx, "type_index", t.type_argument_index);
        break;
    case TargetInfoKind::Localvar:
    case TargetInfoKind::Empty:
    case TargetInfoKind::Unknown: break;
    }
}

} // namespace

void showAnnotationAttribute(const ListingContext& cx, const Attribute& a, SectionLines& lines, int indent) {
    Writer& out = cx.out;
    const std::size_t kind = static_cast<std::size_t>(a.kind);
    if (kind >= std::size(attribute_names))
        return;
    lines.newLine(indent);
    text(out, attribute_names[kind]);
    character(out, ':');
    SourceNotation show{cx};
    if (const auto* b = attributeBody<AnnotationsAttribute>(a)) {
        StoredBytes in = b->annotations();
        for (std::size_t i = 0; i < b->num_annotations(); ++i) {
            entryIndex(cx, lines, indent, i);
            walkAnnotation(in, 1, show);
        }
    } else if (const auto* p = attributeBody<ParameterAnnotationsAttribute>(a)) {
        text(out, " number_of_parameters = ");
        decimal(out, p->num_parameters());
        StoredBytes in = p->parameter_annotations();
        for (std::size_t i = 0; i < p->num_parameters(); ++i) {
            lines.newLine(indent + 2);
            text(out, "parameter ");
            decimal(out, i);
            character(out, ':');
            u2 count;
            get_unsigned_word(in, &count);
            for (u2 k = 0; k < count; ++k) {
                character(out, ' ');
                walkAnnotation(in, 1, show);
            }
        }
    } else if (const auto* t = attributeBody<TypeAnnotationsAttribute>(a)) {
        StoredBytes in = t->annotations();
        for (std::size_t i = 0; i < t->num_annotations(); ++i) {
            entryIndex(cx, lines, indent, i);
            walkTypeAnnotation(in, show);
        }
    } else if (const auto* d = attributeBody<AnnotationDefaultAttribute>(a)) {
        character(out, ' ');
        StoredBytes in = d->default_value();
        walkElementValue(in, 1, show);
    }
}

} // namespace tessor
