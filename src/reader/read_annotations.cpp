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

// Element values, annotations and type annotations checked by the walkers that every printer
// follows; the walk's own bound ends values nested too deep.
StatusCode readElementValue(Capture& in, int level) {
    IgnoreElementValues check;
    return walkElementValue(in, level, check);
}

StatusCode readAnnotationList(Capture& in) {
    u2 count;
    TRY(get_unsigned_word(in, &count));
    IgnoreElementValues check;
    for (u2 i = 0; i < count; ++i)
        TRY(walkAnnotation(in, 1, check));
    return STATUS_OK;
}

StatusCode readTypeAnnotation(Capture& in) {
    IgnoreTypeAnnotations check;
    return walkTypeAnnotation(in, check);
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
