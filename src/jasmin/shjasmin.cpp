// The assembler listing of a class: header comment, class directives, fields and methods.
#include "base/out.h"
#include "base/texts.h"
#include "jasmin/constants.h"
#include "jasmin/jasmin.h"
#include "jasmin/refs.h"
#include "jasmin/refusals.h"
#include "jasmin/shlater_jasmin.h"
#include "render/constant_text.h"
#include "view/context.h"

namespace tessor {

// Prints one class as assembler source from top to bottom: version comment, .source, class
// directive, superclass, interfaces, fields, methods. In modern mode a scan of the whole class
// comes first, and its AssembledClass record then feeds the version comment, the class attributes
// and the code of the methods. Where the JVM would refuse an attribute, an extra "=" goes into the
// directive so that the assembler stops there, in both modes. Text goes straight to the shared
// Writer, so each part must know whether the line before it is still open. A failing status comes
// only from the methods and ends the listing at once.
StatusCode showClassFile_jasmin(const PrinterContext& cx) {
    Writer& out = cx.out;
    print_info_jasmin(out);
    text(out, "\n;Classfile version:\n;    Major: ");
    signedNumber(out, cx.cf.major_version);
    text(out, "\n;    Minor: ");
    signedNumber(out, cx.cf.minor_version);
    const bool modern = cx.mode.modern;
    // The scan has to come before the first directive, because the version comment at the top
    // depends on instructions deep inside the methods. Outside modern mode the record stays empty
    // and is not read.
    const AssembledClass assembled = modern ? assembledClass_jasmin(cx) : AssembledClass{};
    if (modern)
        showVersionLoss_jasmin(cx, assembled);
    text(out, "\n\n");
    if (const auto* sf = findAttributeBody<SourceFileAttribute>(cx.cf.attributes, AttributeKind::SourceFile)) {
        // The mark in ".source = " does not depend on the mode; only the comment that explains it
        // does.
        const bool second = secondAttribute_jasmin(cx.cf.attributes, AttributeKind::SourceFile);
        if (second && modern) {
            showSecondAttribute_jasmin(cx, AttributeKind::SourceFile);
            character(out, '\n');
        }
        text(out, second ? ".source = " : ".source ");
        showAttributeSourceFile(cx, *sf);
    }
    // A second attribute that the JVM refuses makes the class's directive fail.
    const AttributeKind twice = secondRefused_jasmin(cx, cx.cf.attributes, ON_CLASS);
    character(out, '\n');
    showSecondRefused_jasmin(cx, twice, "");
    text(out, cx.cf.access_flags & ACC_INTERFACE ? ".interface " : ".class  ");
    if (twice != AttributeKind::Unknown)
        text(out, "= ");
    showFlags_jasmin(cx, cx.cf.access_flags);
    showClassName_jasmin(cx, cx.cf.this_class, NameUse::ThisClass);
    text(out, "\n.super  ");
    // Index 0 refers to no constant pool entry, so there is no name to look up and the root class
    // is spelled out.
    if (cx.cf.super_class != 0)
        showClassName_jasmin(cx, cx.cf.super_class, NameUse::ClassDirective);
    else
        text(out, "java/lang/Object");
    character(out, '\n');
    if (cx.cf.interfaces_count != 0)
        showInterfaces_jasmin(cx);
    // The last argument says whether a line is still open: showInterfaces_jasmin leaves its last
    // line without a newline, while without interfaces the .super line has already been ended.
    if (modern)
        showClassAttributes_jasmin(cx, assembled, cx.cf.interfaces_count != 0);
    text(out, "\n\n");
    if (cx.cf.fields_count != 0) {
        showFields_jasmin(cx);
        character(out, '\n');
    }
    if (cx.cf.methods_count != 0) {
        character(out, '\n');
        if (StatusCode s = showMethods_jasmin(cx, modern ? &assembled : nullptr))
            return s;
        character(out, '\n');
    }
    return STATUS_OK;
}

void showInterfaces_jasmin(const PrinterContext& cx) {
    // The newline goes before every line but the first, so the last .implements line stays open
    // for the caller.
    for (std::size_t i = 0; i < cx.cf.interfaces.size(); ++i) {
        text(cx.out, i == 0 ? ".implements " : "\n.implements ");
        showClassName_jasmin(cx, cx.cf.interfaces[i], NameUse::ClassDirective);
    }
}

void showFields_jasmin(const PrinterContext& cx) {
    Writer& out = cx.out;
    for (std::size_t i = 0; i < cx.cf.fields.size(); ++i) {
        const MemberInfo& f = cx.cf.fields[i];
        // Both verdicts are needed before the .field word is printed: their comments go above the
        // line and their marks inside it.
        const ConstantRefusal refused = refusedFieldConstant_jasmin(cx, f);
        const AttributeKind twice = secondRefused_jasmin(cx, f.attributes, ON_FIELD);
        if (i != 0)
            character(out, '\n');
        if (refused != ConstantRefusal::None && cx.mode.modern) {
            showFieldConstantRefusal_jasmin(cx, f, refused);
            character(out, '\n');
        }
        showSecondRefused_jasmin(cx, twice, "");
        text(out, twice != AttributeKind::Unknown ? ".field = " : ".field ");
        showFlags_jasmin(cx, f.access_flags);
        showName_jasmin(cx, f.name_index, NameUse::Free);
        character(out, ' ');
        showName_jasmin(cx, f.descriptor_index, NameUse::Free);
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(f.attributes, AttributeKind::ConstantValue)) {
            // A refused constant doubles the sign, so a value 5 reads "= = 5" and the line fails;
            // an accepted one reads "= 5".
            text(out, refused != ConstantRefusal::None ? " = = " : " = ");
            showConstant_jasmin(cx, cv->constantvalue_index);
        }
        // The .field line is still open here, and the attributes may add to it. The newline comes
        // from the next field or, after the last one, from the caller.
        if (cx.mode.modern)
            showFieldAttributes_jasmin(cx, f);
    }
}

StatusCode showMethods_jasmin(const PrinterContext& cx, const AssembledClass* assembled) {
    Writer& out = cx.out;
    for (std::size_t i = 0; i < cx.cf.methods.size(); ++i) {
        const MemberInfo& m = cx.cf.methods[i];
        methodProgress(cx.mode);
        text(out, i == 0 ? "; >> METHOD " : "\n\n; >> METHOD ");
        decimal(out, i + 1);
        text(out, " <<\n");
        const AttributeKind twice = secondRefused_jasmin(cx, m.attributes, ON_METHOD);
        showSecondRefused_jasmin(cx, twice, "");
        text(out, twice != AttributeKind::Unknown ? ".method = " : ".method ");
        showFlags_jasmin(cx, m.access_flags);
        // Name and descriptor are joined without a space, as in run()V, unlike a field's, which
        // need one between them.
        showName_jasmin(cx, m.name_index, NameUse::MethodName);
        showName_jasmin(cx, m.descriptor_index, NameUse::MethodDescriptor);
        if (const auto* ex = findAttributeBody<ExceptionsAttribute>(m.attributes, AttributeKind::Exceptions)) {
            // A second Exceptions attribute, which the JVM refuses, makes the first .throws
            // line fail (a line of its own when the first attribute names no class).
            const bool second = secondAttribute_jasmin(m.attributes, AttributeKind::Exceptions);
            if (second && cx.mode.modern) {
                text(out, "\n    ");
                showSecondAttribute_jasmin(cx, AttributeKind::Exceptions);
            }
            if (second && ex->exception_index_table().empty())
                text(out, "\n    .throws = =");
            // The mark is spent on the first class: with A and B in the table and a second
            // attribute present, the lines are ".throws = A" and ".throws B".
            bool refuse = second;
            for (u2 e : ex->exception_index_table()) {
                text(out, refuse ? "\n    .throws = " : "\n    .throws ");
                refuse = false;
                showClassName_jasmin(cx, e, NameUse::ClassDirective);
            }
            character(out, '\n');
        }
        // Ends the .method line, or leaves a blank line after the .throws lines. What follows
        // relies on starting on a fresh line.
        character(out, '\n');
        if (cx.mode.modern)
            showMethodAttributes_jasmin(cx, m);
        // An abstract method gets no body even if it carries a Code attribute.
        // assembledClass_jasmin skips the same methods, so its record matches what is printed
        // here.
        if (!(m.access_flags & ACC_ABSTRACT)) {
            if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code)) {
                if (StatusCode s = showAttributeCode_jasmin(cx, *code, assembled))
                    return s;
                character(out, '\n');
            }
        }
        text(out, ".end method");
    }
    return STATUS_OK;
}

} // namespace tessor
