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

// ", N one" or ", N many": the number of entries of a's body of type T, read by count.
template <typename T, typename Count>
void showEntries(const Attribute& a, std::string_view one, std::string_view many, Count count) {
    const T* t = attributeBody<T>(a);
    showCount_jasmin(t != nullptr ? static_cast<std::uint64_t>(count(*t)) : 0, one, many);
}

// " NAME": a class that the attribute names, when it names one.
void showNamedClass(const ClassFile& cf, u2 classIndex) {
    if (classIndex != 0) {
        outChar(' ');
        showClassName_jasmin(cf, classIndex);
    }
}

// The facts of each kind, as its row names them.
void noLossFacts_jasmin(const ClassFile&, const Attribute&) {}

void countFrames_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<StackMapTableAttribute>(a, "frame", "frames", [](const auto& t) { return t.number_of_entries(); });
}

void countBootstrapMethods_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<BootstrapMethodsAttribute>(a, "method", "methods", [](const auto& t) { return t.num_bootstrap_methods; });
}

void countClasses_jasmin(const ClassFile&, const Attribute& a) {
    if (a.kind == AttributeKind::NestMembers)
        showEntries<NestMembersAttribute>(a, "class", "classes", [](const auto& t) { return t.number_of_classes; });
    else
        showEntries<PermittedSubclassesAttribute>(a, "class", "classes", [](const auto& t) { return t.number_of_classes; });
}

void countInnerClasses_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<InnerClassesAttribute>(a, "class", "classes", [](const auto& t) { return t.number_of_classes; });
}

void countComponents_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<RecordAttribute>(a, "component", "components", [](const auto& t) { return t.components_count; });
}

void countBytes_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<SourceDebugExtensionAttribute>(a, "byte", "bytes", [&](const auto& t) { return debugExtension(a, t).size(); });
}

void countEntries_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<LocalVariableTypeTableAttribute>(a, "entry", "entries",
                                                 [](const auto& t) { return t.local_variable_type_table_length; });
}

void countAnnotations_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<AnnotationsAttribute>(a, "annotation", "annotations", [](const auto& t) { return t.num_annotations(); });
}

void countParameterAnnotations_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<ParameterAnnotationsAttribute>(a, "parameter", "parameters", [](const auto& t) { return t.num_parameters(); });
}

void countTypeAnnotations_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<TypeAnnotationsAttribute>(a, "annotation", "annotations", [](const auto& t) { return t.num_annotations(); });
}

void countParameters_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<MethodParametersAttribute>(a, "parameter", "parameters", [](const auto& t) { return t.parameters_count; });
}

void countPackages_jasmin(const ClassFile&, const Attribute& a) {
    showEntries<ModulePackagesAttribute>(a, "package", "packages", [](const auto& t) { return t.package_count; });
}

void nameNestHost_jasmin(const ClassFile& cf, const Attribute& a) {
    if (const auto* t = attributeBody<NestHostAttribute>(a))
        showNamedClass(cf, t->host_class_index);
}

void nameEnclosingClass_jasmin(const ClassFile& cf, const Attribute& a) {
    if (const auto* t = attributeBody<EnclosingMethodAttribute>(a))
        showNamedClass(cf, t->class_index);
}

void nameMainClass_jasmin(const ClassFile& cf, const Attribute& a) {
    if (const auto* t = attributeBody<ModuleMainClassAttribute>(a))
        showNamedClass(cf, t->main_class_index);
}

void nameSignature_jasmin(const ClassFile& cf, const Attribute& a) {
    if (const auto* t = attributeBody<SignatureAttribute>(a)) {
        outChar(' ');
        showConstantUtf8(cf, t->signature_index, 0);
    }
}

void nameModule_jasmin(const ClassFile& cf, const Attribute& a) {
    if (const auto* m = attributeBody<ModuleAttribute>(a))
        if (const ConstantPoolEntry* name = poolEntryOfKind(cf, m->module_name_index(), CONSTANT_Module)) {
            outChar(' ');
            showConstantUtf8(cf, name->index1, 0);
        }
}

} // namespace

void showAttributeLoss_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a) {
    lost_jasmin(lines, kindName_jasmin(a.kind));
    switch (a.kind) {
#define KIND(name, loss)                                                                       \
    case AttributeKind::name: loss(cf, a); return;
        TESSOR_JASMIN_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: return;
    }
}

} // namespace tessor
