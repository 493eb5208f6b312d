// The loss comment of one attribute that the assembler listing cannot write: its name, then
// the number of its entries for a kind that holds a list, or the class or text it names.
#include "jasmin/losses_jasmin.h"

#include <cstddef>

#include "base/out.h"
#include "jasmin/refs.h"
#include "reader/annotation_records.h"
#include "reader/later_records.h"
#include "render/constant_text.h"

namespace tessor {

namespace {

// ", N one" or ", N many": the number of entries of a's body of type T, read by count.
template <typename T, typename Count>
void showEntries(const PrinterContext& cx, const Attribute& a, std::string_view one, std::string_view many,
                 Count count) {
    const T* t = attributeBody<T>(a);
    // An attribute without a body of type T is reported with a count of 0, so the comment keeps
    // its form. The cast brings the differing count types, such as a container size, to the one
    // that showCount_jasmin takes.
    showCount_jasmin(cx, t != nullptr ? static_cast<std::uint64_t>(count(*t)) : 0, one, many);
}

// " NAME": a class that the attribute names, when it names one.
void showNamedClass(const PrinterContext& cx, u2 classIndex) {
    // Index 0 stands for no class; the space is left out with the name, so the comment ends right
    // after the attribute's name.
    if (classIndex != 0) {
        character(cx.out, ' ');
        showClassName_jasmin(cx, classIndex);
    }
}

// The facts of each kind, as its row names them.
void noLossFacts_jasmin(const PrinterContext&, const Attribute&) {}

void countFrames_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<StackMapTableAttribute>(cx, a, "frame", "frames", [](const auto& t) { return t.number_of_entries(); });
}

void countBootstrapMethods_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<BootstrapMethodsAttribute>(cx, a, "method", "methods",
                                           [](const auto& t) { return t.num_bootstrap_methods; });
}

void countClasses_jasmin(const PrinterContext& cx, const Attribute& a) {
    // Two rows share this function, and their bodies are different types, so the kind picks the
    // one to read. Whatever is not NestMembers is read as PermittedSubclasses: a further kind
    // given this function in the table needs a branch of its own.
    if (a.kind == AttributeKind::NestMembers)
        showEntries<NestMembersAttribute>(cx, a, "class", "classes", [](const auto& t) { return t.number_of_classes; });
    else
        showEntries<PermittedSubclassesAttribute>(cx, a, "class", "classes",
                                                  [](const auto& t) { return t.number_of_classes; });
}

void countInnerClasses_jasmin(const PrinterContext& cx, const Attribute& a) {
    // An empty list is counted too and takes the plural: "; lost: InnerClasses, 0 classes".
    showEntries<InnerClassesAttribute>(cx, a, "class", "classes", [](const auto& t) { return t.number_of_classes; });
}

void countComponents_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<RecordAttribute>(cx, a, "component", "components", [](const auto& t) { return t.components_count; });
}

void countBytes_jasmin(const PrinterContext& cx, const Attribute& a) {
    // The size comes from the attribute together with its body, which is why this lambda captures
    // a while the other counts need only the body.
    showEntries<SourceDebugExtensionAttribute>(cx, a, "byte", "bytes",
                                               [&](const auto& t) { return debugExtension(a, t).size(); });
}

void countEntries_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<LocalVariableTypeTableAttribute>(cx, a, "entry", "entries",
                                                 [](const auto& t) { return t.local_variable_type_table_length; });
}

void countAnnotations_jasmin(const PrinterContext& cx, const Attribute& a) {
    // Visible and invisible annotations have the same body type; the attribute name written before
    // the count tells them apart.
    showEntries<AnnotationsAttribute>(cx, a, "annotation", "annotations",
                                      [](const auto& t) { return t.num_annotations(); });
}

void countParameterAnnotations_jasmin(const PrinterContext& cx, const Attribute& a) {
    // Counts the parameters that have a list, not the annotations in them: three parameters with a
    // single annotation between them give ", 3 parameters".
    showEntries<ParameterAnnotationsAttribute>(cx, a, "parameter", "parameters",
                                               [](const auto& t) { return t.num_parameters(); });
}

void countTypeAnnotations_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<TypeAnnotationsAttribute>(cx, a, "annotation", "annotations",
                                          [](const auto& t) { return t.num_annotations(); });
}

void countParameters_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<MethodParametersAttribute>(cx, a, "parameter", "parameters",
                                           [](const auto& t) { return t.parameters_count; });
}

void countPackages_jasmin(const PrinterContext& cx, const Attribute& a) {
    showEntries<ModulePackagesAttribute>(cx, a, "package", "packages", [](const auto& t) { return t.package_count; });
}

void nameNestHost_jasmin(const PrinterContext& cx, const Attribute& a) {
    if (const auto* t = attributeBody<NestHostAttribute>(a))
        showNamedClass(cx, t->host_class_index);
}

void nameEnclosingClass_jasmin(const PrinterContext& cx, const Attribute& a) {
    // Only the class is named; a method that the attribute may also refer to does not appear in
    // the comment.
    if (const auto* t = attributeBody<EnclosingMethodAttribute>(a))
        showNamedClass(cx, t->class_index);
}

void nameMainClass_jasmin(const PrinterContext& cx, const Attribute& a) {
    if (const auto* t = attributeBody<ModuleMainClassAttribute>(a))
        showNamedClass(cx, t->main_class_index);
}

void nameSignature_jasmin(const PrinterContext& cx, const Attribute& a) {
    // The whole signature text follows the name, after a space instead of the comma that opens a
    // count. Without a body the name stands alone.
    if (const auto* t = attributeBody<SignatureAttribute>(a)) {
        character(cx.out, ' ');
        showConstantUtf8(cx, t->signature_index, 0);
    }
}

void nameModule_jasmin(const PrinterContext& cx, const Attribute& a) {
    // The name is two steps away: the attribute's index leads to a Module constant, whose index1
    // leads to the text. The space is written only once that constant is found, so an index of
    // another kind adds nothing to the line.
    if (const auto* m = attributeBody<ModuleAttribute>(a))
        if (const ConstantPoolEntry* name = poolEntryOfKind(cx.cf, m->module_name_index(), CONSTANT_Module)) {
            character(cx.out, ' ');
            showConstantUtf8(cx, name->index1, 0);
        }
}

} // namespace

// Writes the opening and the kind's name first, then lets the kind's row add its facts. The line
// is left open at the end, because showOtherLosses_jasmin may append " (a second one)" to it; a
// facts function must therefore not end the line either.
void showAttributeLoss_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a) {
    lost_jasmin(cx, lines, kindName_jasmin(a.kind));
    switch (a.kind) {
// Each table row becomes one case: KIND(StackMapTable, countFrames_jasmin) turns into a case that
// calls countFrames_jasmin(cx, a) and returns. The functions named in the rows must be declared
// above this point.
#define KIND(name, loss)                                                                       \
    case AttributeKind::name: loss(cx, a); return;
        // There is no default case on purpose of the switch staying tied to the table: Unknown,
        // which has no row, is the one kind handled by hand, and it adds no facts.
        TESSOR_JASMIN_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: return;
    }
}

} // namespace tessor
