// The JSON handlers of the annotation kinds, through the reader's walkers of element values
// and type annotations (whose nesting bound holds here as in the read).
#include "json/json_bodies.h"

namespace tessor {

namespace {

// Annotations as {"type", "element_value_pairs": [{"name", "value"}]}; element values as
// {"tag"} and the keys of their tag: const_value, type_name and const_name, class_info,
// annotation, values.
struct AnnotationJson {
    JsonWalk& k;
    bool typePathOpen = false; // a type annotation's path, until its annotation begins

    void value(const ElementValue& v) {
        beginObject(k.j);
        const char tag = static_cast<char>(v.tag);
        key(k.j, "tag");
        valueWord(k.j, {&tag, 1});
        switch (v.tag) {
        case 'e':
            key(k.j, "type_name");
            ref(k, v.enum_const_value.type_name_index);
            key(k.j, "const_name");
            ref(k, v.enum_const_value.const_name_index);
            break;
        case 'c':
            key(k.j, "class_info");
            ref(k, v.class_info_index);
            break;
        case '@': key(k.j, "annotation"); break;
        case '[':
            key(k.j, "values");
            beginArray(k.j);
            break;
        default:
            key(k.j, "const_value");
            ref(k, v.const_value_index);
            break;
        }
    }
    void element(u2) {}
    void endValue(const ElementValue& v) {
        if (v.tag == '[')
            endArray(k.j);
        endObject(k.j);
    }
    void annotation(const Annotation& a) {
        if (typePathOpen) {
            endArray(k.j);
            key(k.j, "annotation");
            typePathOpen = false;
        }
        beginObject(k.j);
        key(k.j, "type");
        ref(k, a.type_index);
        key(k.j, "element_value_pairs");
        beginArray(k.j);
    }
    // A pair is closed by the next one, or by the end of its annotation.
    void pair(u2 index, u2 name) {
        if (index > 0)
            endObject(k.j);
        beginObject(k.j);
        key(k.j, "name");
        ref(k, name);
        key(k.j, "value");
    }
    void endAnnotation(const Annotation& a) {
        if (a.num_element_value_pairs > 0)
            endObject(k.j);
        endArray(k.j);
        endObject(k.j);
    }

    // Type annotations: {"target_type", "target_info": {...}, "type_path": [...], "annotation"}.
    bool tableOpen = false;
    void typeAnnotation(const TypeAnnotation& ta) {
        beginObject(k.j);
        field(k.j, "target_type", ta.target_type);
        key(k.j, "target_info");
        beginObject(k.j);
        const TargetInfo& t = ta.target_info;
        switch (targetInfoKind(ta.target_type)) {
        case TargetInfoKind::Unknown:
        case TargetInfoKind::Empty: break;
        case TargetInfoKind::TypeParameter: field(k.j, "type_parameter_index", t.type_parameter_index); break;
        case TargetInfoKind::Supertype: field(k.j, "supertype_index", t.supertype_index); break;
        case TargetInfoKind::TypeParameterBound:
            field(k.j, "type_parameter_index", t.type_parameter_index);
            field(k.j, "bound_index", t.bound_index);
            break;
        case TargetInfoKind::FormalParameter: field(k.j, "formal_parameter_index", t.formal_parameter_index); break;
        case TargetInfoKind::Throws: field(k.j, "throws_type_index", t.throws_type_index); break;
        case TargetInfoKind::Localvar:
            key(k.j, "table");
            beginArray(k.j);
            tableOpen = true;
            break;
        case TargetInfoKind::Catch: field(k.j, "exception_table_index", t.exception_table_index); break;
        case TargetInfoKind::Offset: field(k.j, "offset", t.offset); break;
        case TargetInfoKind::TypeArgument:
            field(k.j, "offset", t.offset);
            field(k.j, "type_argument_index", t.type_argument_index);
            break;
        }
    }
    void localvar(u2, const LocalvarTargetEntry& e) {
        beginObject(k.j);
        field(k.j, "start_pc", e.start_pc);
        field(k.j, "length", e.length);
        field(k.j, "index", e.index);
        endObject(k.j);
    }
    void typePath(u1) {
        if (tableOpen)
            endArray(k.j);
        tableOpen = false;
        endObject(k.j); // target_info
        key(k.j, "type_path");
        beginArray(k.j);
        typePathOpen = true;
    }
    void pathStep(u1, const TypePathEntry& e) {
        beginObject(k.j);
        field(k.j, "type_path_kind", e.type_path_kind);
        field(k.j, "type_argument_index", e.type_argument_index);
        endObject(k.j);
    }
};

// key "annotations": count (a word) annotations from the walk.
bool annotationList(JsonWalk& k, AnnotationJson& visit) {
    u2 count = 0;
    if (!word(k, count))
        return false;
    beginArray(k.j);
    for (u2 i = 0; i < count; ++i)
        if (!check(k, walkAnnotation(k.in, 1, visit)))
            return false;
    endArray(k.j);
    return true;
}

} // namespace

bool decodeBody_json(JsonWalk& k, u4, const AnnotationsAttribute*) {
    AnnotationJson visit{k};
    beginObject(k.j);
    key(k.j, "annotations");
    if (!annotationList(k, visit))
        return false;
    endObject(k.j);
    return true;
}

bool decodeBody_json(JsonWalk& k, u4, const ParameterAnnotationsAttribute*) {
    AnnotationJson visit{k};
    return listObject(
        k, "parameter_annotations", [&] { return annotationList(k, visit); }, false, true);
}

bool decodeBody_json(JsonWalk& k, u4, const TypeAnnotationsAttribute*) {
    AnnotationJson visit{k};
    return listObject(
        k, "annotations",
        [&] {
            if (!check(k, walkTypeAnnotation(k.in, visit)))
                return false;
            endObject(k.j); // the type annotation's object, which the visitor opened
            return true;
        },
        false);
}

bool decodeBody_json(JsonWalk& k, u4, const AnnotationDefaultAttribute*) {
    AnnotationJson visit{k};
    beginObject(k.j);
    key(k.j, "default_value");
    if (!check(k, walkElementValue(k.in, 1, visit)))
        return false;
    endObject(k.j);
    return true;
}

} // namespace tessor
