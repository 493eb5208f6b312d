// The JSON handlers of the annotation kinds: the parts that the reader's walkers of element
// values and type annotations hand over (whose nesting bound holds for the walk).
#include "json/json_visitor.h"

namespace tessor {

void AnnotationJson::value(const ElementValue& v) {
    beginObject(k.j);
    const char tag = static_cast<char>(v.tag);
    key(k.j, "tag");
    valueWord(k.j, {&tag, 1});
    switch (v.tag) {
    case 'e':
        refField(k, "type_name", v.enum_const_value.type_name_index);
        refField(k, "const_name", v.enum_const_value.const_name_index);
        break;
    case 'c': refField(k, "class_info", v.class_info_index); break;
    case '@': key(k.j, "annotation"); break;
    case '[':
        key(k.j, "values");
        beginArray(k.j);
        break;
    default: refField(k, "const_value", v.const_value_index); break;
    }
}

void AnnotationJson::endValue(const ElementValue& v) {
    if (v.tag == '[')
        endArray(k.j);
    endObject(k.j);
}

void AnnotationJson::annotation(const Annotation& a) {
    if (typePathOpen) {
        endArray(k.j);
        key(k.j, "annotation");
        typePathOpen = false;
    }
    beginObject(k.j);
    refField(k, "type", a.type_index);
    key(k.j, "element_value_pairs");
    beginArray(k.j);
}

// A pair is closed by the next one, or by the end of its annotation.
void AnnotationJson::pair(u2 index, u2 name) {
    if (index > 0)
        endObject(k.j);
    beginObject(k.j);
    refField(k, "name", name);
    key(k.j, "value");
}

void AnnotationJson::endAnnotation(const Annotation& a) {
    if (a.num_element_value_pairs > 0)
        endObject(k.j);
    endArray(k.j);
    endObject(k.j);
}

void AnnotationJson::typeAnnotation(const TypeAnnotation& ta) {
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

void AnnotationJson::localvar(u2, const LocalvarTargetEntry& e) {
    beginObject(k.j);
    field(k.j, "start_pc", e.start_pc);
    field(k.j, "length", e.length);
    field(k.j, "index", e.index);
    endObject(k.j);
}

void AnnotationJson::typePath(u1) {
    if (tableOpen)
        endArray(k.j);
    tableOpen = false;
    endObject(k.j); // target_info
    key(k.j, "type_path");
    beginArray(k.j);
    typePathOpen = true;
}

void AnnotationJson::pathStep(u1, const TypePathEntry& e) {
    beginObject(k.j);
    field(k.j, "type_path_kind", e.type_path_kind);
    field(k.j, "type_argument_index", e.type_argument_index);
    endObject(k.j);
}

namespace {

// An object of one key, name, whose value is an array.
void openListObject(JsonOut& j, std::string_view name) {
    beginObject(j);
    key(j, name);
    beginArray(j);
}

void closeListObject(JsonOut& j) {
    endArray(j);
    endObject(j);
}

} // namespace

void JsonVisitor::beginAnnotations(const AttributeHead&, u2) {
    annotations.typePathOpen = annotations.tableOpen = false;
    openListObject(k.j, "annotations");
}

void JsonVisitor::endAnnotations(const AttributeHead&, std::span<const u1>) { closeListObject(k.j); }

void JsonVisitor::beginParameterAnnotations(const AttributeHead&, u1) {
    annotations.typePathOpen = annotations.tableOpen = false;
    openListObject(k.j, "parameter_annotations");
}

void JsonVisitor::endParameterAnnotations(const AttributeHead&, std::span<const u1>) { closeListObject(k.j); }

void JsonVisitor::beginTypeAnnotations(const AttributeHead&, u2) {
    annotations.typePathOpen = annotations.tableOpen = false;
    openListObject(k.j, "annotations");
}

void JsonVisitor::endTypeAnnotations(const AttributeHead&, std::span<const u1>) { closeListObject(k.j); }

void JsonVisitor::beginAnnotationDefault(const AttributeHead&) {
    annotations.typePathOpen = annotations.tableOpen = false;
    beginObject(k.j);
    key(k.j, "default_value");
}

void JsonVisitor::endAnnotationDefault(const AttributeHead&, std::span<const u1>) { endObject(k.j); }

} // namespace tessor
