// The assembler listing of a class: header comment, class directives, fields and methods.
#include "base/out.h"
#include "base/texts.h"
#include "jasmin/constants.h"
#include "jasmin/jasmin.h"
#include "jasmin/refs.h"
#include "jasmin/refusals.h"
#include "jasmin/shlater_jasmin.h"
#include "render/constant_text.h"
#include "render/flag_words.h"
#include "view/context.h"

namespace tessor {

StatusCode showClassFile_jasmin(const PrinterContext& cx) {
    print_info_jasmin(cx.out);
    text(cx.out, "\n;Classfile version:\n;    Major: ");
    signedNumber(cx.out, cx.cf.major_version);
    text(cx.out, "\n;    Minor: ");
    signedNumber(cx.out, cx.cf.minor_version);
    const bool modern = cx.mode.modern;
    const AssembledClass assembled = modern ? assembledClass_jasmin(cx) : AssembledClass{};
    if (modern)
        showVersionLoss_jasmin(cx, assembled);
    text(cx.out, "\n\n");
    if (const auto* sf = findAttributeBody<SourceFileAttribute>(cx.cf.attributes, AttributeKind::SourceFile)) {
        const bool second = secondAttribute_jasmin(cx.cf.attributes, AttributeKind::SourceFile);
        if (second && modern) {
            showSecondAttribute_jasmin(cx, AttributeKind::SourceFile);
            character(cx.out, '\n');
        }
        text(cx.out, second ? ".source = " : ".source ");
        showAttributeSourceFile(cx, *sf);
    }
    // A second attribute that the JVM refuses makes the class's directive fail.
    const AttributeKind twice = secondRefused_jasmin(cx, cx.cf.attributes, ON_CLASS);
    character(cx.out, '\n');
    showSecondRefused_jasmin(cx, twice, "");
    text(cx.out, cx.cf.access_flags & ACC_INTERFACE ? ".interface " : ".class  ");
    if (twice != AttributeKind::Unknown)
        text(cx.out, "= ");
    showAccessFlags(cx.out, cx.cf.access_flags);
    if (modern)
        showLaterFlags_jasmin(cx, cx.cf.access_flags);
    showClassName_jasmin(cx, cx.cf.this_class, NameUse::ThisClass);
    text(cx.out, "\n.super  ");
    if (cx.cf.super_class != 0)
        showClassName_jasmin(cx, cx.cf.super_class, NameUse::ClassDirective);
    else
        text(cx.out, "java/lang/Object");
    character(cx.out, '\n');
    if (cx.cf.interfaces_count != 0)
        showInterfaces_jasmin(cx);
    if (modern)
        showClassAttributes_jasmin(cx, assembled, cx.cf.interfaces_count != 0);
    text(cx.out, "\n\n");
    if (cx.cf.fields_count != 0) {
        showFields_jasmin(cx);
        character(cx.out, '\n');
    }
    if (cx.cf.methods_count != 0) {
        character(cx.out, '\n');
        if (StatusCode s = showMethods_jasmin(cx, modern ? &assembled : nullptr))
            return s;
        character(cx.out, '\n');
    }
    return STATUS_OK;
}

void showInterfaces_jasmin(const PrinterContext& cx) {
    for (std::size_t i = 0; i < cx.cf.interfaces.size(); ++i) {
        text(cx.out, i == 0 ? ".implements " : "\n.implements ");
        showClassName_jasmin(cx, cx.cf.interfaces[i], NameUse::ClassDirective);
    }
}

void showFields_jasmin(const PrinterContext& cx) {
    for (std::size_t i = 0; i < cx.cf.fields.size(); ++i) {
        const MemberInfo& f = cx.cf.fields[i];
        const ConstantRefusal refused = refusedFieldConstant_jasmin(cx, f);
        const AttributeKind twice = secondRefused_jasmin(cx, f.attributes, ON_FIELD);
        if (i != 0)
            character(cx.out, '\n');
        if (refused != ConstantRefusal::None && cx.mode.modern) {
            showFieldConstantRefusal_jasmin(cx, f, refused);
            character(cx.out, '\n');
        }
        showSecondRefused_jasmin(cx, twice, "");
        text(cx.out, twice != AttributeKind::Unknown ? ".field = " : ".field ");
        showAccessFlags(cx.out, f.access_flags);
        if (cx.mode.modern)
            showLaterFlags_jasmin(cx, f.access_flags);
        showName_jasmin(cx, f.name_index, NameUse::Free);
        character(cx.out, ' ');
        showName_jasmin(cx, f.descriptor_index, NameUse::Free);
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(f.attributes, AttributeKind::ConstantValue)) {
            text(cx.out, refused != ConstantRefusal::None ? " = = " : " = ");
            showConstant_jasmin(cx, cv->constantvalue_index);
        }
        if (cx.mode.modern)
            showFieldAttributes_jasmin(cx, f);
    }
}

StatusCode showMethods_jasmin(const PrinterContext& cx, const AssembledClass* assembled) {
    for (std::size_t i = 0; i < cx.cf.methods.size(); ++i) {
        const MemberInfo& m = cx.cf.methods[i];
        methodProgress(cx.mode);
        text(cx.out, i == 0 ? "; >> METHOD " : "\n\n; >> METHOD ");
        decimal(cx.out, i + 1);
        text(cx.out, " <<\n");
        const AttributeKind twice = secondRefused_jasmin(cx, m.attributes, ON_METHOD);
        showSecondRefused_jasmin(cx, twice, "");
        text(cx.out, twice != AttributeKind::Unknown ? ".method = " : ".method ");
        showAccessFlags(cx.out, m.access_flags);
        if (cx.mode.modern)
            showLaterFlags_jasmin(cx, m.access_flags);
        showName_jasmin(cx, m.name_index, NameUse::MethodName);
        showName_jasmin(cx, m.descriptor_index, NameUse::MethodDescriptor);
        if (const auto* ex = findAttributeBody<ExceptionsAttribute>(m.attributes, AttributeKind::Exceptions)) {
            // A second Exceptions attribute, which the JVM refuses, makes the first .throws
            // line fail (a line of its own when the first attribute names no class).
            const bool second = secondAttribute_jasmin(m.attributes, AttributeKind::Exceptions);
            if (second && cx.mode.modern) {
                text(cx.out, "\n    ");
                showSecondAttribute_jasmin(cx, AttributeKind::Exceptions);
            }
            if (second && ex->exception_index_table().empty())
                text(cx.out, "\n    .throws = =");
            bool refuse = second;
            for (u2 e : ex->exception_index_table()) {
                text(cx.out, refuse ? "\n    .throws = " : "\n    .throws ");
                refuse = false;
                showClassName_jasmin(cx, e, NameUse::ClassDirective);
            }
            character(cx.out, '\n');
        }
        character(cx.out, '\n');
        if (cx.mode.modern)
            showMethodAttributes_jasmin(cx, m);
        if (!(m.access_flags & ACC_ABSTRACT)) {
            if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code)) {
                if (StatusCode s = showAttributeCode_jasmin(cx, *code, assembled))
                    return s;
                character(cx.out, '\n');
            }
        }
        text(cx.out, ".end method");
    }
    return STATUS_OK;
}

} // namespace tessor
