// The annotation attributes: annotations and their element values, parameter annotations,
// type annotations with their targets and type paths, and annotation defaults. Each body is
// kept as the bytes of the file, which the reader checks as it copies them (an element value
// is three bytes there, and would be several times that as a record), and is walked again
// through the decoders below, value by value in file order, by whoever prints it.
#pragma once
#include <cstddef>

#include "reader/body_bytes.h"
#include "reader/classfile.h"

namespace tessor {

// Element values nested inside element values (arrays within arrays, annotations within
// annotations) deeper than this fail the read with code 8; a pair's value is level 1.
constexpr int MAX_ELEMENT_NESTING = 1024;

// ---------------------------------------------------------------- the bodies

// RuntimeVisibleAnnotations and RuntimeInvisibleAnnotations (the attribute's kind tells
// which): num_annotations, then the annotations.
struct AnnotationsAttribute {
    const u1* bytes = nullptr;
    u2 num_annotations() const { return storedWord(bytes); }
    StoredBytes annotations() const { return {bytes + 2}; }
};

// RuntimeVisibleParameterAnnotations and RuntimeInvisibleParameterAnnotations: num_parameters,
// then for each parameter num_annotations and its annotations.
struct ParameterAnnotationsAttribute {
    const u1* bytes = nullptr;
    u1 num_parameters() const { return bytes[0]; }
    StoredBytes parameter_annotations() const { return {bytes + 1}; }
};

// RuntimeVisibleTypeAnnotations and RuntimeInvisibleTypeAnnotations: num_annotations, then
// the type annotations.
struct TypeAnnotationsAttribute {
    const u1* bytes = nullptr;
    u2 num_annotations() const { return storedWord(bytes); }
    StoredBytes annotations() const { return {bytes + 2}; }
};

// One element value.
struct AnnotationDefaultAttribute {
    const u1* bytes = nullptr;
    StoredBytes default_value() const { return {bytes}; }
};

// ---------------------------------------------------------------- element values and annotations

struct EnumConstValue {
    u2 type_name_index;
    u2 const_name_index;
};

// The head of one element value: its tag, and the numbers the tag says follow it
// (const_value_index for B C D F I J S Z s, enum_const_value for e, class_info_index for c,
// num_values for [). After the head come the annotation of an @ value, or the num_values
// element values of an array.
struct ElementValue {
    u1 tag = 0;
    union {
        u2 const_value_index = 0;
        EnumConstValue enum_const_value;
        u2 class_info_index;
        u2 num_values;
    };
};

// The head of an annotation: its type and the number of its element-value pairs, each of
// which follows as an element_name_index and an element value.
struct Annotation {
    u2 type_index = 0;
    u2 num_element_value_pairs = 0;
};

// Reads the head of an element value from in (the reader's input or stored bytes). A tag that
// names no kind of value leaves the rest of the body unreadable: code 7, as for bytes that
// cannot be had.
template <typename Source>
StatusCode readElementValueHead(Source& in, ElementValue& v) {
    if (StatusCode s = get_unsigned_byte(in, &v.tag); s != STATUS_OK)
        return s;
    switch (v.tag) {
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'I':
    case 'J':
    case 'S':
    case 'Z':
    case 's': return get_unsigned_word(in, &v.const_value_index);
    case 'e': {
        EnumConstValue e{};
        StatusCode s = get_unsigned_word(in, &e.type_name_index);
        if (s == STATUS_OK)
            s = get_unsigned_word(in, &e.const_name_index);
        v.enum_const_value = e;
        return s;
    }
    case 'c': return get_unsigned_word(in, &v.class_info_index);
    case '@': return STATUS_OK;
    case '[': return get_unsigned_word(in, &v.num_values);
    default: return STATUS_READ_ERROR;
    }
}

template <typename Source>
StatusCode readAnnotationHead(Source& in, Annotation& a) {
    if (StatusCode s = get_unsigned_word(in, &a.type_index); s != STATUS_OK)
        return s;
    return get_unsigned_word(in, &a.num_element_value_pairs);
}

// Walks one element value at nesting level (a pair's value is level 1) from in, handing its
// parts to visit in file order: visit.value(v) once its head is read; for an annotation
// value the annotation (walkAnnotation); for an array visit.element(k) before each of its
// values; then visit.endValue(v). Values nested deeper than MAX_ELEMENT_NESTING end the walk
// with code 8, so that neither a read nor a printer recurses without bound.
template <typename Source, typename Visit>
StatusCode walkElementValue(Source& in, int level, Visit& visit);

// One annotation whose element values stand at level: visit.annotation(a), then for each pair
// visit.pair(k, element_name_index) and its value, then visit.endAnnotation(a).
template <typename Source, typename Visit>
StatusCode walkAnnotation(Source& in, int level, Visit& visit) {
    Annotation a;
    if (StatusCode s = readAnnotationHead(in, a); s != STATUS_OK)
        return s;
    visit.annotation(a);
    for (u2 k = 0; k < a.num_element_value_pairs; ++k) {
        u2 name = 0;
        if (StatusCode s = get_unsigned_word(in, &name); s != STATUS_OK)
            return s;
        visit.pair(k, name);
        if (StatusCode s = walkElementValue(in, level, visit); s != STATUS_OK)
            return s;
    }
    visit.endAnnotation(a);
    return STATUS_OK;
}

template <typename Source, typename Visit>
StatusCode walkElementValue(Source& in, int level, Visit& visit) {
    if (level > MAX_ELEMENT_NESTING)
        return STATUS_NO_MEMORY;
    ElementValue v;
    if (StatusCode s = readElementValueHead(in, v); s != STATUS_OK)
        return s;
    visit.value(v);
    if (v.tag == '@') {
        if (StatusCode s = walkAnnotation(in, level + 1, visit); s != STATUS_OK)
            return s;
    } else if (v.tag == '[') {
        for (u2 k = 0; k < v.num_values; ++k) {
            visit.element(k);
            if (StatusCode s = walkElementValue(in, level + 1, visit); s != STATUS_OK)
                return s;
        }
    }
    visit.endValue(v);
    return STATUS_OK;
}

// A visitor of element values that looks at nothing: the reader's check.
struct IgnoreElementValues {
    void value(const ElementValue&) {}
    void element(u2) {}
    void endValue(const ElementValue&) {}
    void annotation(const Annotation&) {}
    void pair(u2, u2) {}
    void endAnnotation(const Annotation&) {}
};

// ---------------------------------------------------------------- type annotations

// The kinds of type annotation target, by target_type.
enum TargetType : u1 {
    TARGET_CLASS_TYPE_PARAMETER = 0x00,
    TARGET_METHOD_TYPE_PARAMETER = 0x01,
    TARGET_CLASS_EXTENDS = 0x10,
    TARGET_CLASS_TYPE_PARAMETER_BOUND = 0x11,
    TARGET_METHOD_TYPE_PARAMETER_BOUND = 0x12,
    TARGET_FIELD = 0x13,
    TARGET_METHOD_RETURN = 0x14,
    TARGET_METHOD_RECEIVER = 0x15,
    TARGET_METHOD_FORMAL_PARAMETER = 0x16,
    TARGET_THROWS = 0x17,
    TARGET_LOCAL_VARIABLE = 0x40,
    TARGET_RESOURCE_VARIABLE = 0x41,
    TARGET_EXCEPTION_PARAMETER = 0x42,
    TARGET_INSTANCEOF = 0x43,
    TARGET_NEW = 0x44,
    TARGET_CONSTRUCTOR_REFERENCE = 0x45,
    TARGET_METHOD_REFERENCE = 0x46,
    TARGET_CAST = 0x47,
    TARGET_CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT = 0x48,
    TARGET_METHOD_INVOCATION_TYPE_ARGUMENT = 0x49,
    TARGET_CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT = 0x4A,
    TARGET_METHOD_REFERENCE_TYPE_ARGUMENT = 0x4B,
};

// The shape of a target_info, which the target type decides.
enum class TargetInfoKind : u1 {
    Unknown,
    TypeParameter,      // type_parameter_index
    Supertype,          // supertype_index
    TypeParameterBound, // type_parameter_index, bound_index
    Empty,
    FormalParameter,    // formal_parameter_index
    Throws,             // throws_type_index
    Localvar,           // table
    Catch,              // exception_table_index
    Offset,             // offset
    TypeArgument,       // offset, type_argument_index
};

TargetInfoKind targetInfoKind(u1 target_type);

struct LocalvarTargetEntry {
    u2 start_pc = 0, length = 0, index = 0;
};

// The numbers of a target_info; its shape follows from the target type. The first number of
// every shape shares one place.
struct TargetInfo {
    union {
        u2 supertype_index = 0;     // supertype_target
        u2 throws_type_index;       // throws_target
        u2 table_length;            // localvar_target
        u2 exception_table_index;   // catch_target
        u2 offset;                  // offset_target, type_argument_target
        u1 type_parameter_index;    // type_parameter_target, type_parameter_bound_target
        u1 formal_parameter_index;  // formal_parameter_target
    };
    u1 bound_index = 0;             // type_parameter_bound_target
    u1 type_argument_index = 0;     // type_argument_target
};

// The kinds of step in a type path; no other kind is read.
enum TypePathKind : u1 {
    TYPE_PATH_ARRAY = 0,
    TYPE_PATH_INNER_TYPE = 1,
    TYPE_PATH_WILDCARD = 2,
    TYPE_PATH_TYPE_ARGUMENT = 3,
};

struct TypePathEntry {
    u1 type_path_kind = 0; // a TypePathKind
    u1 type_argument_index = 0;
};

// The head of a type annotation: its target. After it come a localvar target's table
// (target_info.table_length entries), path_length and the type path, then an annotation.
struct TypeAnnotation {
    u1 target_type = 0;
    TargetInfo target_info;
};

// Reads target_type and the numbers of target_info: the first number of its shape (one byte
// for the type-parameter shapes, two for the others), then what follows it, but for the
// entries of a localvar table. A target type the format does not define: code 7.
template <typename Source>
StatusCode readTypeAnnotationHead(Source& in, TypeAnnotation& ta) {
    if (StatusCode s = get_unsigned_byte(in, &ta.target_type); s != STATUS_OK)
        return s;
    TargetInfo& t = ta.target_info;
    t = TargetInfo{};
    const TargetInfoKind kind = targetInfoKind(ta.target_type);
    switch (kind) {
    case TargetInfoKind::Unknown: return STATUS_READ_ERROR;
    case TargetInfoKind::Empty: return STATUS_OK;
    case TargetInfoKind::TypeParameter:
    case TargetInfoKind::TypeParameterBound:
    case TargetInfoKind::FormalParameter: {
        u1 index;
        if (StatusCode s = get_unsigned_byte(in, &index); s != STATUS_OK)
            return s;
        if (kind == TargetInfoKind::FormalParameter)
            t.formal_parameter_index = index;
        else
            t.type_parameter_index = index;
        break;
    }
    default: {
        u2 number;
        if (StatusCode s = get_unsigned_word(in, &number); s != STATUS_OK)
            return s;
        switch (kind) {
        case TargetInfoKind::Supertype: t.supertype_index = number; break;
        case TargetInfoKind::Throws: t.throws_type_index = number; break;
        case TargetInfoKind::Localvar: t.table_length = number; break;
        case TargetInfoKind::Catch: t.exception_table_index = number; break;
        default: t.offset = number; break; // offset and type-argument targets
        }
        break;
    }
    }
    switch (kind) {
    case TargetInfoKind::TypeParameterBound: return get_unsigned_byte(in, &t.bound_index);
    case TargetInfoKind::TypeArgument: return get_unsigned_byte(in, &t.type_argument_index);
    default: return STATUS_OK;
    }
}

template <typename Source>
StatusCode readLocalvarTargetEntry(Source& in, LocalvarTargetEntry& e) {
    StatusCode s = get_unsigned_word(in, &e.start_pc);
    if (s == STATUS_OK)
        s = get_unsigned_word(in, &e.length);
    if (s == STATUS_OK)
        s = get_unsigned_word(in, &e.index);
    return s;
}

// One step of a type path; a kind the format does not define: code 7.
template <typename Source>
StatusCode readTypePathEntry(Source& in, TypePathEntry& e) {
    if (StatusCode s = get_unsigned_byte(in, &e.type_path_kind); s != STATUS_OK)
        return s;
    if (e.type_path_kind > TYPE_PATH_TYPE_ARGUMENT)
        return STATUS_READ_ERROR;
    return get_unsigned_byte(in, &e.type_argument_index);
}

// Walks one type annotation from in: visit.typeAnnotation(ta) once its target is read, then
// visit.localvar(k, e) for each entry of a localvar target's table, visit.typePath(length)
// and visit.pathStep(k, e) for each step of its type path, then the annotation
// (walkAnnotation), whose element values stand at level 1.
template <typename Source, typename Visit>
StatusCode walkTypeAnnotation(Source& in, Visit& visit) {
    TypeAnnotation ta;
    if (StatusCode s = readTypeAnnotationHead(in, ta); s != STATUS_OK)
        return s;
    visit.typeAnnotation(ta);
    if (targetInfoKind(ta.target_type) == TargetInfoKind::Localvar)
        for (u2 k = 0; k < ta.target_info.table_length; ++k) {
            LocalvarTargetEntry e;
            if (StatusCode s = readLocalvarTargetEntry(in, e); s != STATUS_OK)
                return s;
            visit.localvar(k, e);
        }
    u1 path_length = 0;
    if (StatusCode s = get_unsigned_byte(in, &path_length); s != STATUS_OK)
        return s;
    visit.typePath(path_length);
    for (u1 k = 0; k < path_length; ++k) {
        TypePathEntry e;
        if (StatusCode s = readTypePathEntry(in, e); s != STATUS_OK)
            return s;
        visit.pathStep(k, e);
    }
    return walkAnnotation(in, 1, visit);
}

// A visitor of type annotations that looks at nothing: the reader's check.
struct IgnoreTypeAnnotations : IgnoreElementValues {
    void typeAnnotation(const TypeAnnotation&) {}
    void localvar(u2, const LocalvarTargetEntry&) {}
    void typePath(u1) {}
    void pathStep(u1, const TypePathEntry&) {}
};

} // namespace tessor
