// The loss comment of one attribute that the assembler listing cannot write: its name, then
// the number of its entries for a kind that holds a list, or the class or text it names.
#include "jasmin/losses_jasmin.h"

#include <cstddef>

#include "base/out.h"
#include "jasmin/refs.h"
#include "reader/annotation_records.h"
#include "reader/later_records.h"
#include "render/shconst.h"

namespace tessor {

namespace {

// The number of entries of a record's list, read by count from its body, 0 when the
// attribute has another kind.
template <typename T, typename Count>
std::size_t entriesOf(const Attribute& a, Count count) {
    const T* t = attributeBody<T>(a);
    return t != nullptr ? static_cast<std::size_t>(count(*t)) : 0;
}

// What a loss comment counts for each kind that holds a list.
struct CountedKind {
    AttributeKind kind;
    std::string_view one, many;
};
constexpr CountedKind countedKinds[] = {
    {AttributeKind::StackMapTable, "frame", "frames"},
    {AttributeKind::BootstrapMethods, "method", "methods"},
    {AttributeKind::NestMembers, "class", "classes"},
    {AttributeKind::PermittedSubclasses, "class", "classes"},
    {AttributeKind::InnerClasses, "class", "classes"},
    {AttributeKind::Record, "component", "components"},
    {AttributeKind::SourceDebugExtension, "byte", "bytes"},
    {AttributeKind::LocalVariableTypeTable, "entry", "entries"},
    {AttributeKind::RuntimeVisibleAnnotations, "annotation", "annotations"},
    {AttributeKind::RuntimeInvisibleAnnotations, "annotation", "annotations"},
    {AttributeKind::RuntimeVisibleParameterAnnotations, "parameter", "parameters"},
    {AttributeKind::RuntimeInvisibleParameterAnnotations, "parameter", "parameters"},
    {AttributeKind::RuntimeVisibleTypeAnnotations, "annotation", "annotations"},
    {AttributeKind::RuntimeInvisibleTypeAnnotations, "annotation", "annotations"},
    {AttributeKind::MethodParameters, "parameter", "parameters"},
    {AttributeKind::ModulePackages, "package", "packages"},
};

std::size_t entryCount(const Attribute& a) {
    switch (a.kind) {
    case AttributeKind::StackMapTable:
        return entriesOf<StackMapTableAttribute>(a, [](const auto& t) { return t.number_of_entries(); });
    case AttributeKind::BootstrapMethods:
        return entriesOf<BootstrapMethodsAttribute>(a, [](const auto& t) { return t.num_bootstrap_methods; });
    case AttributeKind::NestMembers:
        return entriesOf<NestMembersAttribute>(a, [](const auto& t) { return t.number_of_classes; });
    case AttributeKind::PermittedSubclasses:
        return entriesOf<PermittedSubclassesAttribute>(a, [](const auto& t) { return t.number_of_classes; });
    case AttributeKind::InnerClasses:
        return entriesOf<InnerClassesAttribute>(a, [](const auto& t) { return t.number_of_classes; });
    case AttributeKind::Record: return entriesOf<RecordAttribute>(a, [](const auto& t) { return t.components_count; });
    case AttributeKind::SourceDebugExtension:
        return entriesOf<SourceDebugExtensionAttribute>(a, [&](const auto& t) { return debugExtension(a, t).size(); });
    case AttributeKind::LocalVariableTypeTable:
        return entriesOf<LocalVariableTypeTableAttribute>(
            a, [](const auto& t) { return t.local_variable_type_table_length; });
    case AttributeKind::RuntimeVisibleAnnotations:
    case AttributeKind::RuntimeInvisibleAnnotations:
        return entriesOf<AnnotationsAttribute>(a, [](const auto& t) { return t.num_annotations(); });
    case AttributeKind::RuntimeVisibleParameterAnnotations:
    case AttributeKind::RuntimeInvisibleParameterAnnotations:
        return entriesOf<ParameterAnnotationsAttribute>(a, [](const auto& t) { return t.num_parameters(); });
    case AttributeKind::RuntimeVisibleTypeAnnotations:
    case AttributeKind::RuntimeInvisibleTypeAnnotations:
        return entriesOf<TypeAnnotationsAttribute>(a, [](const auto& t) { return t.num_annotations(); });
    case AttributeKind::MethodParameters:
        return entriesOf<MethodParametersAttribute>(a, [](const auto& t) { return t.parameters_count; });
    case AttributeKind::ModulePackages:
        return entriesOf<ModulePackagesAttribute>(a, [](const auto& t) { return t.package_count; });
    default: return 0;
    }
}

// The class or text that a loss comment names for each kind that holds one.
void showNamedFact(const ClassFile& cf, const Attribute& a) {
    u2 classIndex = 0;
    if (const auto* t = attributeBody<NestHostAttribute>(a))
        classIndex = t->host_class_index;
    else if (const auto* e = attributeBody<EnclosingMethodAttribute>(a))
        classIndex = e->class_index;
    else if (const auto* c = attributeBody<ModuleMainClassAttribute>(a))
        classIndex = c->main_class_index;
    if (classIndex != 0) {
        outChar(' ');
        showClassName_jasmin(cf, classIndex);
    } else if (const auto* s = attributeBody<SignatureAttribute>(a)) {
        outChar(' ');
        showConstantUtf8(cf, s->signature_index, 0);
    } else if (const auto* m = attributeBody<ModuleAttribute>(a)) {
        if (const ConstantPoolEntry* name = poolEntryOfKind(cf, m->module_name_index(), CONSTANT_Module)) {
            outChar(' ');
            showConstantUtf8(cf, name->index1, 0);
        }
    }
}

} // namespace

void showAttributeLoss_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a) {
    lost_jasmin(lines, kindName_jasmin(a.kind));
    for (const CountedKind& k : countedKinds)
        if (k.kind == a.kind) {
            showCount_jasmin(entryCount(a), k.one, k.many);
            return;
        }
    showNamedFact(cf, a);
}

} // namespace tessor
