// The records of the annotation attributes: annotations and their element values, parameter
// annotations, type annotations with their targets and type paths, and annotation defaults.
#pragma once
#include <cstddef>
#include <span>

#include "reader/classfile.h"

namespace tessor {

// Element values nested inside element values (arrays within arrays, annotations within
// annotations) deeper than this fail the read with code 8; a pair's value is level 1.
constexpr int MAX_ELEMENT_NESTING = 1024;

struct Annotation;

// The records below live in the class file's storage, every list as a count and its first
// entry: a list is gathered as it arrives and then stored at its exact size, so memory stays
// within a small factor of the bytes read, and nothing needs releasing but the storage.

struct EnumConstValue {
    u2 type_name_index;
    u2 const_name_index;
};

// One element value. Its tag says which member of the union holds the value, as in the
// class file: const_value_index for B C D F I J S Z s, enum_const_value for e,
// class_info_index for c, annotation_value for @, array_value (num_values of them) for [.
struct ElementValue {
    u1 tag = 0;
    u2 num_values = 0;
    union {
        Annotation* annotation_value = nullptr;
        ElementValue* array_value;
        u2 const_value_index;
        EnumConstValue enum_const_value;
        u2 class_info_index;
    };
};

struct ElementValuePair {
    u2 element_name_index = 0;
    ElementValue value;
};

struct Annotation {
    u2 type_index = 0;
    u2 num_element_value_pairs = 0;
    ElementValuePair* element_value_pairs = nullptr;
};

// The annotations of an attribute, or of one parameter.
struct AnnotationList {
    u2 num_annotations = 0;
    Annotation* annotations = nullptr;
};

// RuntimeVisibleAnnotations and RuntimeInvisibleAnnotations (the attribute's kind tells which).
struct AnnotationsAttribute : AnnotationList {};

// RuntimeVisibleParameterAnnotations and RuntimeInvisibleParameterAnnotations.
struct ParameterAnnotationsAttribute {
    u1 num_parameters = 0;
    AnnotationList* parameter_annotations = nullptr;
};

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
// every shape shares one place, so that a type annotation stays small.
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

// A type annotation: its target (target_type, target_info, and a localvar target's table),
// its type path, then an annotation (type and element-value pairs).
struct TypeAnnotation {
    u1 target_type = 0;
    u1 path_length = 0;
    TargetInfo target_info;
    LocalvarTargetEntry* table = nullptr;
    TypePathEntry* path = nullptr;
    Annotation annotation;
};

// RuntimeVisibleTypeAnnotations and RuntimeInvisibleTypeAnnotations.
struct TypeAnnotationsAttribute {
    u2 num_annotations = 0;
    TypeAnnotation* annotations = nullptr;
};

struct AnnotationDefaultAttribute {
    ElementValue default_value;
};

// The count entries from first on, for walking a stored list.
template <typename T>
std::span<const T> entries(const T* first, std::size_t count) {
    return {first, first != nullptr ? count : 0};
}

} // namespace tessor
