// The assembler listing of a class: header comment, class directives, fields and methods.
#include "base/options.h"
#include "base/out.h"
#include "base/texts.h"
#include "jasmin/constants.h"
#include "jasmin/jasmin.h"
#include "jasmin/refs.h"
#include "jasmin/refusals.h"
#include "jasmin/shlater_jasmin.h"
#include "render/flag_words.h"
#include "render/shconst.h"

namespace tessor {

StatusCode showClassFile_jasmin(const ClassFile& cf) {
    print_info_jasmin(out);
    outText("\n;Classfile version:\n;    Major: ");
    outD(cf.major_version);
    outText("\n;    Minor: ");
    outD(cf.minor_version);
    const bool modern = options & OPT_MODERN;
    const AssembledClass assembled = modern ? assembledClass_jasmin(cf) : AssembledClass{};
    if (modern)
        showVersionLoss_jasmin(cf, assembled);
    outText("\n\n");
    if (const auto* sf = findAttributeBody<SourceFileAttribute>(cf.attributes, AttributeKind::SourceFile)) {
        const bool second = secondAttribute_jasmin(cf.attributes, AttributeKind::SourceFile);
        if (second && modern) {
            showSecondAttribute_jasmin(AttributeKind::SourceFile);
            outChar('\n');
        }
        outText(second ? ".source = " : ".source ");
        showAttributeSourceFile(cf, *sf);
    }
    // A second attribute that the JVM refuses makes the class's directive fail.
    const AttributeKind twice = secondRefused_jasmin(cf, cf.attributes, ON_CLASS);
    outChar('\n');
    showSecondRefused_jasmin(twice, "");
    outText(cf.access_flags & ACC_INTERFACE ? ".interface " : ".class  ");
    if (twice != AttributeKind::Unknown)
        outText("= ");
    showAccessFlags(cf.access_flags);
    if (modern)
        showLaterFlags_jasmin(cf.access_flags);
    showClassName_jasmin(cf, cf.this_class, NameUse::ThisClass);
    outText("\n.super  ");
    if (cf.super_class != 0)
        showClassName_jasmin(cf, cf.super_class, NameUse::ClassDirective);
    else
        outText("java/lang/Object");
    outChar('\n');
    if (cf.interfaces_count != 0)
        showInterfaces_jasmin(cf);
    if (modern)
        showClassAttributes_jasmin(cf, assembled, cf.interfaces_count != 0);
    outText("\n\n");
    if (cf.fields_count != 0) {
        showFields_jasmin(cf);
        outChar('\n');
    }
    if (cf.methods_count != 0) {
        outChar('\n');
        if (StatusCode s = showMethods_jasmin(cf, modern ? &assembled : nullptr))
            return s;
        outChar('\n');
    }
    return STATUS_OK;
}

void showInterfaces_jasmin(const ClassFile& cf) {
    for (std::size_t i = 0; i < cf.interfaces.size(); ++i) {
        outText(i == 0 ? ".implements " : "\n.implements ");
        showClassName_jasmin(cf, cf.interfaces[i], NameUse::ClassDirective);
    }
}

void showFields_jasmin(const ClassFile& cf) {
    for (std::size_t i = 0; i < cf.fields.size(); ++i) {
        const MemberInfo& f = cf.fields[i];
        const ConstantRefusal refused = refusedFieldConstant_jasmin(cf, f);
        const AttributeKind twice = secondRefused_jasmin(cf, f.attributes, ON_FIELD);
        if (i != 0)
            outChar('\n');
        if (refused != ConstantRefusal::None && (options & OPT_MODERN)) {
            showFieldConstantRefusal_jasmin(cf, f, refused);
            outChar('\n');
        }
        showSecondRefused_jasmin(twice, "");
        outText(twice != AttributeKind::Unknown ? ".field = " : ".field ");
        showAccessFlags(f.access_flags);
        if (options & OPT_MODERN)
            showLaterFlags_jasmin(f.access_flags);
        showName_jasmin(cf, f.name_index, NameUse::Free);
        outChar(' ');
        showName_jasmin(cf, f.descriptor_index, NameUse::Free);
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(f.attributes, AttributeKind::ConstantValue)) {
            outText(refused != ConstantRefusal::None ? " = = " : " = ");
            showConstant_jasmin(cf, cv->constantvalue_index);
        }
        if (options & OPT_MODERN)
            showFieldAttributes_jasmin(cf, f);
    }
}

StatusCode showMethods_jasmin(const ClassFile& cf, const AssembledClass* assembled) {
    for (std::size_t i = 0; i < cf.methods.size(); ++i) {
        const MemberInfo& m = cf.methods[i];
        methodProgress();
        outText(i == 0 ? "; >> METHOD " : "\n\n; >> METHOD ");
        outU(i + 1);
        outText(" <<\n");
        const AttributeKind twice = secondRefused_jasmin(cf, m.attributes, ON_METHOD);
        showSecondRefused_jasmin(twice, "");
        outText(twice != AttributeKind::Unknown ? ".method = " : ".method ");
        showAccessFlags(m.access_flags);
        if (options & OPT_MODERN)
            showLaterFlags_jasmin(m.access_flags);
        showName_jasmin(cf, m.name_index, NameUse::MethodName);
        showName_jasmin(cf, m.descriptor_index, NameUse::MethodDescriptor);
        if (const auto* ex = findAttributeBody<ExceptionsAttribute>(m.attributes, AttributeKind::Exceptions)) {
            // A second Exceptions attribute, which the JVM refuses, makes the first .throws
            // line fail (a line of its own when the first attribute names no class).
            const bool second = secondAttribute_jasmin(m.attributes, AttributeKind::Exceptions);
            if (second && (options & OPT_MODERN)) {
                outText("\n    ");
                showSecondAttribute_jasmin(AttributeKind::Exceptions);
            }
            if (second && ex->exception_index_table().empty())
                outText("\n    .throws = =");
            bool refuse = second;
            for (u2 e : ex->exception_index_table()) {
                outText(refuse ? "\n    .throws = " : "\n    .throws ");
                refuse = false;
                showClassName_jasmin(cf, e, NameUse::ClassDirective);
            }
            outChar('\n');
        }
        outChar('\n');
        if (options & OPT_MODERN)
            showMethodAttributes_jasmin(cf, m);
        if (!(m.access_flags & ACC_ABSTRACT)) {
            if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code)) {
                if (StatusCode s = showAttributeCode_jasmin(cf, *code, assembled))
                    return s;
                outChar('\n');
            }
        }
        outText(".end method");
    }
    return STATUS_OK;
}

} // namespace tessor
