// What a type annotation's target_type says its target_info holds.
#include "reader/annotation_records.h"

namespace tessor {

// Sorts a target_type byte by the layout of the target_info that follows it, so that targets
// stored alike share one kind and a value outside the list gives Unknown.
TargetInfoKind targetInfoKind(u1 target_type) {
    switch (target_type) {
    case TARGET_CLASS_TYPE_PARAMETER:
    case TARGET_METHOD_TYPE_PARAMETER: return TargetInfoKind::TypeParameter;
    case TARGET_CLASS_EXTENDS: return TargetInfoKind::Supertype;
    case TARGET_CLASS_TYPE_PARAMETER_BOUND:
    case TARGET_METHOD_TYPE_PARAMETER_BOUND: return TargetInfoKind::TypeParameterBound;
    // The target_type alone tells which type is annotated here, so there is nothing more to store.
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
    // A cast stands with the type arguments and not with the offsets above because it stores an
    // index besides its offset.
    case TARGET_CAST:
    case TARGET_CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT:
    case TARGET_METHOD_INVOCATION_TYPE_ARGUMENT:
    case TARGET_CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT:
    case TARGET_METHOD_REFERENCE_TYPE_ARGUMENT: return TargetInfoKind::TypeArgument;
    default: return TargetInfoKind::Unknown;
    }
}

} // namespace tessor
