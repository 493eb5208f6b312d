// Readers of the annotation attributes. Element values nest (arrays and annotations inside
// element values); the depth is limited so that a hostile file can neither exhaust the stack
// here nor in the printers, which follow the same depth.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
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

// Records stay within a small factor of their bytes in the file: 3 for an element value, 6
// for a type annotation.
static_assert(sizeof(ElementValue) <= 16 && sizeof(TypeAnnotation) <= 40, "records as small as they were laid out");
static_assert(std::is_trivially_destructible_v<TypeAnnotation> && std::is_trivially_destructible_v<ElementValuePair>,
              "the records live and end with the storage");

namespace {

// Reads count entries with readOne, gathered as they arrive, then stores them at their exact
// size and points *first at them (null for none).
template <typename T, typename ReadOne>
StatusCode readList(Storage& store, std::size_t count, T** first, ReadOne readOne) {
    std::vector<T> gathered;
    reserveFor(gathered, count);
    for (std::size_t i = 0; i < count; ++i)
        TRY(readOne(gathered.emplace_back()));
    if (count != 0) {
        T* stored = static_cast<T*>(allocate(store, sizeof(T) * count, alignof(T)));
        std::uninitialized_copy(gathered.begin(), gathered.end(), stored);
        *first = stored;
    }
    return STATUS_OK;
}

StatusCode readAnnotation(Input& in, Storage& store, Annotation& an, int level);

// One element value at nesting level (a pair's value is level 1). A tag that names no kind
// of value leaves the rest of the file unreadable: code 7, as for bytes that cannot be had.
StatusCode readElementValue(Input& in, Storage& store, ElementValue& v, int level) {
    if (level > MAX_ELEMENT_NESTING)
        return STATUS_NO_MEMORY;
    TRY(get_unsigned_byte(in, &v.tag));
    u2 first, second;
    switch (v.tag) {
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'I':
    case 'J':
    case 'S':
    case 'Z':
    case 's':
        TRY(get_unsigned_word(in, &first));
        v.const_value_index = first;
        return STATUS_OK;
    case 'e':
        TRY(get_unsigned_word(in, &first));
        TRY(get_unsigned_word(in, &second));
        v.enum_const_value = {first, second};
        return STATUS_OK;
    case 'c':
        TRY(get_unsigned_word(in, &first));
        v.class_info_index = first;
        return STATUS_OK;
    case '@':
        v.annotation_value = newRecord<Annotation>(store);
        return readAnnotation(in, store, *v.annotation_value, level + 1);
    case '[':
        TRY(get_unsigned_word(in, &v.num_values));
        v.array_value = nullptr;
        return readList(store, v.num_values, &v.array_value,
                        [&](ElementValue& element) { return readElementValue(in, store, element, level + 1); });
    default: return STATUS_READ_ERROR;
    }
}

// level is the nesting level of the annotation's element values.
StatusCode readAnnotation(Input& in, Storage& store, Annotation& an, int level) {
    TRY(get_unsigned_word(in, &an.type_index));
    TRY(get_unsigned_word(in, &an.num_element_value_pairs));
    return readList(store, an.num_element_value_pairs, &an.element_value_pairs, [&](ElementValuePair& pair) {
        TRY(get_unsigned_word(in, &pair.element_name_index));
        return readElementValue(in, store, pair.value, level);
    });
}

StatusCode readAnnotationList(Input& in, Storage& store, AnnotationList& list) {
    TRY(get_unsigned_word(in, &list.num_annotations));
    return readList(store, list.num_annotations, &list.annotations,
                    [&](Annotation& an) { return readAnnotation(in, store, an, 1); });
}

// The target of a type annotation, after its target_type: the first number of its shape
// (one byte for the type-parameter shapes, two for the others), then what follows it.
StatusCode readTarget(Input& in, Storage& store, TypeAnnotation& ta) {
    TargetInfo& t = ta.target_info;
    const TargetInfoKind kind = targetInfoKind(ta.target_type);
    switch (kind) {
    case TargetInfoKind::Unknown: return STATUS_READ_ERROR; // the rest cannot be read
    case TargetInfoKind::Empty: return STATUS_OK;
    case TargetInfoKind::TypeParameter:
    case TargetInfoKind::TypeParameterBound:
    case TargetInfoKind::FormalParameter: {
        u1 index;
        TRY(get_unsigned_byte(in, &index));
        if (kind == TargetInfoKind::FormalParameter)
            t.formal_parameter_index = index;
        else
            t.type_parameter_index = index;
        break;
    }
    default: {
        u2 number;
        TRY(get_unsigned_word(in, &number));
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
    case TargetInfoKind::Localvar:
        return readList(store, t.table_length, &ta.table, [&](LocalvarTargetEntry& e) {
            TRY(get_unsigned_word(in, &e.start_pc));
            TRY(get_unsigned_word(in, &e.length));
            return get_unsigned_word(in, &e.index);
        });
    default: return STATUS_OK;
    }
}

StatusCode readTypeAnnotation(Input& in, Storage& store, TypeAnnotation& ta) {
    TRY(get_unsigned_byte(in, &ta.target_type));
    TRY(readTarget(in, store, ta));
    TRY(get_unsigned_byte(in, &ta.path_length));
    TRY(readList(store, ta.path_length, &ta.path, [&](TypePathEntry& e) -> StatusCode {
        TRY(get_unsigned_byte(in, &e.type_path_kind));
        if (e.type_path_kind > TYPE_PATH_TYPE_ARGUMENT)
            return STATUS_READ_ERROR; // a step the format does not define
        return get_unsigned_byte(in, &e.type_argument_index);
    }));
    return readAnnotation(in, store, ta.annotation, 1);
}

} // namespace

StatusCode readAnnotationAttribute(Input& in, ClassFile& cf, Attribute& a) {
    Storage& store = cf.storage;
    switch (a.kind) {
    case AttributeKind::RuntimeVisibleAnnotations:
    case AttributeKind::RuntimeInvisibleAnnotations:
        return readAnnotationList(in, store, newBody<AnnotationsAttribute>(store, a));
    case AttributeKind::RuntimeVisibleParameterAnnotations:
    case AttributeKind::RuntimeInvisibleParameterAnnotations: {
        ParameterAnnotationsAttribute& body = newBody<ParameterAnnotationsAttribute>(store, a);
        TRY(get_unsigned_byte(in, &body.num_parameters));
        return readList(store, body.num_parameters, &body.parameter_annotations,
                        [&](AnnotationList& list) { return readAnnotationList(in, store, list); });
    }
    case AttributeKind::RuntimeVisibleTypeAnnotations:
    case AttributeKind::RuntimeInvisibleTypeAnnotations: {
        TypeAnnotationsAttribute& body = newBody<TypeAnnotationsAttribute>(store, a);
        TRY(get_unsigned_word(in, &body.num_annotations));
        return readList(store, body.num_annotations, &body.annotations,
                        [&](TypeAnnotation& ta) { return readTypeAnnotation(in, store, ta); });
    }
    case AttributeKind::AnnotationDefault: {
        AnnotationDefaultAttribute& body = newBody<AnnotationDefaultAttribute>(store, a);
        return readElementValue(in, store, body.default_value, 1);
    }
    default: return STATUS_OK; // not an annotation attribute
    }
}

} // namespace tessor
