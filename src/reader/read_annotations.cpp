// Readers of the annotation attributes: each body is checked by its structure as it is
// copied, and stored as the bytes the structure took. Element values nest (arrays and
// annotations inside element values); the depth is limited so that a hostile file can
// neither exhaust the stack here nor in the printers, which follow the same depth.
#include <vector>

#include "reader/annotation_records.h"
#include "reader/read_bodies.h"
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

// Reads a body through read from a capture of the input, then stores the bytes it took as
// the body of type T.
template <typename T, typename Read>
StatusCode readStored(Input& in, ClassFile& cf, Attribute& a, Read read) {
    std::vector<u1> bytes;
    Capture c{in, bytes};
    TRY(read(c));
    setInlineBody(a, T{storeBytes(cf.storage, bytes)});
    return STATUS_OK;
}

} // namespace

StatusCode readAnnotations(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    return readStored<AnnotationsAttribute>(in, cf, a, [](Capture& c) { return readAnnotationList(c); });
}

StatusCode readParameterAnnotations(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    return readStored<ParameterAnnotationsAttribute>(in, cf, a, [](Capture& c) -> StatusCode {
        u1 num_parameters;
        TRY(get_unsigned_byte(c, &num_parameters));
        for (u1 i = 0; i < num_parameters; ++i)
            TRY(readAnnotationList(c));
        return STATUS_OK;
    });
}

StatusCode readTypeAnnotations(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    return readStored<TypeAnnotationsAttribute>(in, cf, a, [](Capture& c) -> StatusCode {
        u2 num_annotations;
        TRY(get_unsigned_word(c, &num_annotations));
        for (u2 i = 0; i < num_annotations; ++i)
            TRY(readTypeAnnotation(c));
        return STATUS_OK;
    });
}

StatusCode readAnnotationDefault(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    return readStored<AnnotationDefaultAttribute>(in, cf, a, [](Capture& c) { return readElementValue(c, 1); });
}

} // namespace tessor
