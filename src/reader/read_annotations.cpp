// Readers of the annotation attributes: each body is checked by its structure as it is
// copied, and stored as the bytes the structure took. Element values nest (arrays and
// annotations inside element values); the depth is limited so that a hostile file can
// neither exhaust the stack here nor in the printers, which follow the same depth.
#include <vector>

#include "reader/annotation_records.h"
#include "reader/later.h"
#include "reader/read_support.h"

namespace tessor {

TargetInfoKind targetInfoKind(u1 target_type) {
    switch (target_type) {
    case TARGET_CLASS_TYPE_PARAMETER:
    case TARGET_METHOD_TYPE_PARAMETER: return TargetInfoKind::TypeParameter;
    case TARGET_CLASS_EXTENDS: return TargetInfoKind::Supertype;
    case TARGET_CLASS_TYPE_PARAMETER_BOUND:
    case TARGET_METHOD_TYPE_PARAMETER_BOUND: return TargetInfoKind::TypeParameterBound;
    case TARGET_FIELD:
    case TARGET_METHOD_RETURN:
    case TARGET_METHOD_RECEIVER: return TargetInfoKind::Empty;
    case TARGET_METHOD_FORMAL_PARAMETER: return TargetInfoKind::FormalParameter;
    case TARGET_THROWS: return TargetInfoKind::Throws;
    case TARGET_LOCAL_VARIABLE:
    case TARGET_RESOURCE_VARIABLE: return TargetInfoKind::Localvar;
    case TARGET_EXCEPTION_PARAMETER: return TargetInfoKind::Catch;
    case TARGET_INSTANCEOF:
    case TARGET_NEW:
    case TARGET_CONSTRUCTOR_REFERENCE:
    case TARGET_METHOD_REFERENCE: return TargetInfoKind::Offset;
    case TARGET_CAST:
    case TARGET_CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT:
    case TARGET_METHOD_INVOCATION_TYPE_ARGUMENT:
    case TARGET_CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT:
    case TARGET_METHOD_REFERENCE_TYPE_ARGUMENT: return TargetInfoKind::TypeArgument;
    default: return TargetInfoKind::Unknown;
    }
}

namespace {

using Capture = CapturingInput;

StatusCode readAnnotation(Capture& in, int level);

// One element value at nesting level (a pair's value is level 1).
StatusCode readElementValue(Capture& in, int level) {
    if (level > MAX_ELEMENT_NESTING)
        return STATUS_NO_MEMORY;
    ElementValue v;
    TRY(readElementValueHead(in, v));
    if (v.tag == '@')
        return readAnnotation(in, level + 1);
    if (v.tag == '[')
        for (u2 i = 0; i < v.num_values; ++i)
            TRY(readElementValue(in, level + 1));
    return STATUS_OK;
}

// level is the nesting level of the annotation's element values.
StatusCode readAnnotation(Capture& in, int level) {
    Annotation an;
    TRY(readAnnotationHead(in, an));
    for (u2 i = 0; i < an.num_element_value_pairs; ++i) {
        u2 name;
        TRY(get_unsigned_word(in, &name));
        TRY(readElementValue(in, level));
    }
    return STATUS_OK;
}

StatusCode readAnnotationList(Capture& in) {
    u2 count;
    TRY(get_unsigned_word(in, &count));
    for (u2 i = 0; i < count; ++i)
        TRY(readAnnotation(in, 1));
    return STATUS_OK;
}

// A type annotation: its target, a localvar target's table, the type path, the annotation.
StatusCode readTypeAnnotation(Capture& in) {
    TypeAnnotation ta;
    TRY(readTypeAnnotationHead(in, ta));
    if (targetInfoKind(ta.target_type) == TargetInfoKind::Localvar)
        for (u2 i = 0; i < ta.target_info.table_length; ++i) {
            LocalvarTargetEntry e;
            TRY(readLocalvarTargetEntry(in, e));
        }
    u1 path_length;
    TRY(get_unsigned_byte(in, &path_length));
    for (u1 i = 0; i < path_length; ++i) {
        TypePathEntry e;
        TRY(readTypePathEntry(in, e));
    }
    return readAnnotation(in, 1);
}

StatusCode readBody(Capture& in, AttributeKind kind) {
    switch (kind) {
    case AttributeKind::RuntimeVisibleAnnotations:
    case AttributeKind::RuntimeInvisibleAnnotations: return readAnnotationList(in);
    case AttributeKind::RuntimeVisibleParameterAnnotations:
    case AttributeKind::RuntimeInvisibleParameterAnnotations: {
        u1 num_parameters;
        TRY(get_unsigned_byte(in, &num_parameters));
        for (u1 i = 0; i < num_parameters; ++i)
            TRY(readAnnotationList(in));
        return STATUS_OK;
    }
    case AttributeKind::RuntimeVisibleTypeAnnotations:
    case AttributeKind::RuntimeInvisibleTypeAnnotations: {
        u2 num_annotations;
        TRY(get_unsigned_word(in, &num_annotations));
        for (u2 i = 0; i < num_annotations; ++i)
            TRY(readTypeAnnotation(in));
        return STATUS_OK;
    }
    default: return readElementValue(in, 1); // AnnotationDefault
    }
}

} // namespace

StatusCode readAnnotationAttribute(Input& in, ClassFile& cf, Attribute& a) {
    std::vector<u1> bytes;
    Capture c{in, bytes};
    TRY(readBody(c, a.kind));
    const u1* stored = storeBytes(cf.storage, bytes);
    switch (a.kind) {
    case AttributeKind::RuntimeVisibleAnnotations:
    case AttributeKind::RuntimeInvisibleAnnotations: setInlineBody(a, AnnotationsAttribute{stored}); break;
    case AttributeKind::RuntimeVisibleParameterAnnotations:
    case AttributeKind::RuntimeInvisibleParameterAnnotations:
        setInlineBody(a, ParameterAnnotationsAttribute{stored});
        break;
    case AttributeKind::RuntimeVisibleTypeAnnotations:
    case AttributeKind::RuntimeInvisibleTypeAnnotations: setInlineBody(a, TypeAnnotationsAttribute{stored}); break;
    default: setInlineBody(a, AnnotationDefaultAttribute{stored}); break;
    }
    return STATUS_OK;
}

} // namespace tessor
