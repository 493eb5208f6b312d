// The assembler listing's share of later class files (OPT_MODERN). Debian's Jasmin
// assembler (jasmin-sable 2.5) writes Signature, Synthetic, Deprecated, InnerClasses,
// EnclosingMethod, annotations, parameter annotations, annotation defaults and invokedynamic
// with constant bootstrap arguments; this file writes the class's, the fields' and the
// methods' share in its syntax (annotations and invokedynamic have files of their own), and
// names every part of the class that it cannot write in a "; lost: NAME facts" comment, so
// that a listing never assembles into another class without saying so.
#include "jasmin/shlater_jasmin.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/out.h"
#include "jasmin/annotations_jasmin.h"
#include "jasmin/constants.h"
#include "jasmin/invokedynamic_jasmin.h"
#include "jasmin/later_lines.h"
#include "jasmin/losses_jasmin.h"
#include "jasmin/refs.h"
#include "reader/annotation_records.h"
#include "reader/later_records.h"
#include "render/flag_words.h"
#include "render/shconst.h"

namespace tessor {

namespace {

// ------------------------------------------------------------------ access flags

// Bits no word of the assembler gives: synthetic and 0x8000.
constexpr u2 UNWRITABLE_FLAGS = static_cast<u2>(~ASSEMBLER_WORD_BITS);

// cls: the flags of a class, whose 0x8000 says it is a module.
void showFlagLoss(JasminLines& lines, u2 flags, bool cls = false) {
    if (flags & 0x1000)
        lost_jasmin(lines, "access flag synthetic (0x1000)");
    if (flags & 0x8000)
        lost_jasmin(lines, cls ? "access flag module (0x8000)" : "access flag 0x8000");
}

// ------------------------------------------------------------------ names

constexpr std::string_view keywords[] = {
    "aaload", "aastore", "abstract", "aconst_null", "aload", "aload_0", "aload_1", "aload_2",
    "aload_3", "anewarray", "annotation", "areturn", "arraylength", "astore", "astore_0",
    "astore_1", "astore_2", "astore_3", "athrow", "baload", "bastore", "bipush", "breakpoint",
    "caload", "castore", "checkcast", "d2f", "d2i", "d2l", "dadd", "daload", "dastore", "dcmpg",
    "dcmpl", "dconst_0", "dconst_1", "ddiv", "default", "dload", "dload_0", "dload_1", "dload_2",
    "dload_3", "dmul", "dneg", "drem", "dreturn", "dstore", "dstore_0", "dstore_1", "dstore_2",
    "dstore_3", "dsub", "dup", "dup2", "dup2_x1", "dup2_x2", "dup_x1", "dup_x2", "enum", "f2d",
    "f2i", "f2l", "fadd", "faload", "fastore", "fcmpg", "fcmpl", "fconst_0", "fconst_1",
    "fconst_2", "fdiv", "final", "fload", "fload_0", "fload_1", "fload_2", "fload_3", "fmul",
    "fneg", "frem", "freturn", "from", "fstore", "fstore_0", "fstore_1", "fstore_2", "fstore_3",
    "fsub", "getfield", "getstatic", "goto", "goto_w", "i2b", "i2c", "i2d", "i2f", "i2l", "i2s",
    "iadd", "iaload", "iand", "iastore", "iconst_0", "iconst_1", "iconst_2", "iconst_3",
    "iconst_4", "iconst_5", "iconst_m1", "idiv", "if_acmpeq", "if_acmpne", "if_icmpeq",
    "if_icmpge", "if_icmpgt", "if_icmple", "if_icmplt", "if_icmpne", "ifeq", "ifge", "ifgt",
    "ifle", "iflt", "ifne", "ifnonnull", "ifnull", "iinc", "iload", "iload_0", "iload_1",
    "iload_2", "iload_3", "imul", "ineg", "instanceof", "int2byte", "int2char", "int2short",
    "interface", "invokedynamic", "invokeinterface", "invokenonvirtual", "invokespecial",
    "invokestatic", "invokevirtual", "ior", "irem", "ireturn", "is", "ishl", "ishr", "istore",
    "istore_0", "istore_1", "istore_2", "istore_3", "isub", "iushr", "ixor", "jsr", "jsr_w", "l2d",
    "l2f", "l2i", "ladd", "laload", "land", "lastore", "lcmp", "lconst_0", "lconst_1", "ldc",
    "ldc2_w", "ldc_w", "ldiv", "lload", "lload_0", "lload_1", "lload_2", "lload_3", "lmul", "lneg",
    "lookupswitch", "lor", "lrem", "lreturn", "lshl", "lshr", "lstore", "lstore_0", "lstore_1",
    "lstore_2", "lstore_3", "lsub", "lushr", "lxor", "method", "monitorenter", "monitorexit",
    "multianewarray", "native", "new", "newarray", "nop", "pop", "pop2", "private", "protected",
    "public", "putfield", "putstatic", "ret", "ret_w", "return", "saload", "sastore", "sipush",
    "static", "strictfp", "swap", "synchronized", "tableswitch", "to", "transient", "using",
    "volatile", "wide",
};

bool isKeyword(std::string_view s) {
    return std::binary_search(std::begin(keywords), std::end(keywords), s);
}

void showNameLossText(const ClassFile& cf, u2 nameIndex) {
    outText("; lost: name ");
    showName_jasmin(cf, nameIndex, NameUse::Free);
    outText(", which the assembler cannot read as a name");
}

// The loss comment of a class name that a directive (.class, .super, .implements, .throws)
// cannot write.
void showClassNameLoss(const ClassFile& cf, JasminLines& lines, u2 classIndex, NameUse use = NameUse::ClassDirective) {
    if (writableClassName_jasmin(cf, classIndex, use))
        return;
    lines.begin();
    showNameLossText(cf, poolEntry(cf, classIndex)->index1);
}

// ------------------------------------------------------------------ the version

bool writesFieldAnnotations(std::span<const AttributeSlot> field) {
    return findAttributeBody<ConstantValueAttribute>(field, AttributeKind::ConstantValue) == nullptr;
}

} // namespace

AssembledClass assembledClass_jasmin(const ClassFile& cf) {
    AssembledClass r;
    r.mergedSites = mergedCallSites_jasmin(cf);
    if (const BootstrapMethodsAttribute* t = bootstrapMethods_jasmin(cf))
        r.bootstrapUsed.assign(t->bootstrap_methods().size(), false);
    r.annotations = writesAnnotations_jasmin(cf, cf.attributes, false);
    for (const MemberInfo& f : cf.fields)
        r.annotations = r.annotations ||
                        (writesFieldAnnotations(f.attributes) && writesAnnotations_jasmin(cf, f.attributes, false));
    for (const MemberInfo& m : cf.methods) {
        r.annotations = r.annotations || writesAnnotations_jasmin(cf, m.attributes, true);
        if (m.access_flags & ACC_ABSTRACT)
            continue;
        const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code);
        if (code == nullptr)
            continue;
        walkCode(code->code.data(), code->code_length, [&](const Instruction& insn) {
            if (!insn.fits)
                return;
            if (insn.operands == Operands::InvokeDynamic) {
                JasminCallSite site;
                if (callSiteProblem_jasmin(cf, insn.index, insn.reserved, site, r.mergedSites).empty()) {
                    r.invokedynamic = true;
                    const u2 k = poolEntry(cf, insn.index)->index1;
                    if (k < r.bootstrapUsed.size())
                        r.bootstrapUsed[k] = true;
                }
            } else if (insn.operands == Operands::PoolByte || insn.operands == Operands::PoolShort) {
                r.classLiteral = r.classLiteral || poolTag(cf, insn.index) == CONSTANT_Class;
            }
        });
    }
    return r;
}

namespace {

bool anyMemberHas(const ClassFile& cf, AttributeKind kind) {
    for (const auto* members : {&cf.fields, &cf.methods})
        for (const MemberInfo& m : *members)
            if (findAttributeOfKind(m.attributes, kind) != nullptr)
                return true;
    return false;
}

bool anyCodeHas(const ClassFile& cf, AttributeKind kind) {
    for (const MemberInfo& m : cf.methods)
        if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code))
            if (findAttributeOfKind(code->attributes, kind) != nullptr)
                return true;
    return false;
}

// ------------------------------------------------------------------ inner classes

// Why an inner-class entry cannot be written, or empty.
std::string_view innerClassProblem(const ClassFile& cf, const InnerClassEntry& e) {
    if (poolEntryOfKind(cf, e.inner_class_info_index, CONSTANT_Class) == nullptr)
        return "without its class";
    if (e.outer_class_info_index != 0 && poolEntryOfKind(cf, e.outer_class_info_index, CONSTANT_Class) == nullptr)
        return "with an outer class that is not a class";
    if (e.inner_name_index != 0 && !isText_jasmin(cf, e.inner_name_index))
        return "with an inner name that is not a text";
    // The assembler reads the word null as "none".
    if (classNameAt(cf, e.inner_class_info_index) == "null" ||
        (e.outer_class_info_index != 0 && classNameAt(cf, e.outer_class_info_index) == "null") ||
        (e.inner_name_index != 0 && poolString(cf, e.inner_name_index) == "null"))
        return "with a name spelled null";
    return "";
}

void showInnerClassEntries(const ClassFile& cf, JasminLines& lines, const InnerClassesAttribute& t) {
    bool any = false;
    for (const InnerClassEntry& e : t.classes())
        any = any || innerClassProblem(cf, e).empty();
    if (any) {
        lines.begin();
        outText(".inner_class_attr");
        for (const InnerClassEntry& e : t.classes()) {
            if (!innerClassProblem(cf, e).empty())
                continue;
            lines.begin();
            outText(".inner_class_spec_attr ");
            showQuotedClass_jasmin(cf, e.inner_class_info_index);
            outChar(' ');
            if (e.outer_class_info_index != 0)
                showQuotedClass_jasmin(cf, e.outer_class_info_index);
            else
                outText("\"null\"");
            outChar(' ');
            if (e.inner_name_index != 0)
                showQuoted_jasmin(cf, e.inner_name_index);
            else
                outText("\"null\"");
            outChar(' ');
            showFlagWords(e.inner_class_access_flags & ASSEMBLER_WORD_BITS, member_flag_words);
            outText(".end .inner_class_spec_attr");
        }
        lines.begin();
        outText(".end .inner_class_attr");
    }
    for (const InnerClassEntry& e : t.classes()) {
        std::string_view why = innerClassProblem(cf, e);
        if (!why.empty()) {
            lost_jasmin(lines, "InnerClasses entry ");
            showClassName_jasmin(cf, e.inner_class_info_index);
            outChar(' ');
            outText(why);
        } else if (e.inner_class_access_flags & UNWRITABLE_FLAGS) {
            lost_jasmin(lines, e.inner_class_access_flags & 0x1000 ? "synthetic flag of inner class "
                                                            : "flag 0x8000 of inner class ");
            showClassName_jasmin(cf, e.inner_class_info_index);
        }
    }
}

// The rows of one owner's directive list, in order, each with the first attribute of its kind.
void showRows(const ClassFile& cf, JasminLines& lines, std::span<const AttributeSlot> slots,
              std::span<const JasminRow> rows) {
    for (const JasminRow& row : rows)
        if (row.write != WRITTEN_ELSEWHERE)
            if (const Attribute* a = findAttributeOfKind(slots, row.kind))
                row.write(cf, lines, *a, slots);
}

} // namespace

// ------------------------------------------------------------------ the directives

void showSynthetic_jasmin(const ClassFile&, JasminLines& lines, const Attribute&, std::span<const AttributeSlot>) {
    lines.begin();
    outText(".synthetic");
}

void showSyntheticOnLine_jasmin(const ClassFile&, JasminLines&, const Attribute&, std::span<const AttributeSlot>) {
    outText(" .synthetic");
}

void showDeprecated_jasmin(const ClassFile&, JasminLines& lines, const Attribute&, std::span<const AttributeSlot>) {
    lines.begin();
    outText(".deprecated");
}

void showSignature_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a, std::span<const AttributeSlot>) {
    if (const auto* t = attributeBody<SignatureAttribute>(a)) {
        lines.begin();
        outText(".signature_attr ");
        showQuoted_jasmin(cf, t->signature_index);
    }
}

void showInnerClasses_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                             std::span<const AttributeSlot>) {
    if (const auto* t = attributeBody<InnerClassesAttribute>(a)) {
        if (t->classes().empty())
            showAttributeLoss_jasmin(cf, lines, a); // the assembler reads no empty .inner_class_attr
        else
            showInnerClassEntries(cf, lines, *t);
    }
}

void showEnclosingMethod_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                                std::span<const AttributeSlot>) {
    if (const auto* t = attributeBody<EnclosingMethodAttribute>(a)) {
        const ConstantPoolEntry* nt = poolEntryOfKind(cf, t->method_index, CONSTANT_NameAndType);
        if (poolEntryOfKind(cf, t->class_index, CONSTANT_Class) == nullptr || nt == nullptr) {
            showAttributeLoss_jasmin(cf, lines, a);
            outText(t->method_index == 0 ? ", outside any method" : ", without its method");
        } else {
            lines.begin();
            outText(".enclosing_method_attr ");
            showQuotedClass_jasmin(cf, t->class_index);
            outChar(' ');
            showQuoted_jasmin(cf, nt->index1);
            outChar(' ');
            showQuoted_jasmin(cf, nt->index2);
        }
    }
}

void showClassAnnotations_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                                 std::span<const AttributeSlot>) {
    showAnnotations_jasmin(cf, lines, &a, false, "");
}

void showFieldAnnotations_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                                 std::span<const AttributeSlot> slots) {
    // The assembler drops the annotations of a field with a constant value without a word.
    const std::string_view obstacle = writesFieldAnnotations(slots) ? "" : "on a field with a constant value";
    showAnnotations_jasmin(cf, lines, &a, false, obstacle);
}

void showMethodAnnotations_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                                  std::span<const AttributeSlot>) {
    showAnnotations_jasmin(cf, lines, &a, true, "");
}

void showMethodParameterAnnotations_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                                           std::span<const AttributeSlot>) {
    showParameterAnnotations_jasmin(cf, lines, &a);
}

void showMethodAnnotationDefault_jasmin(const ClassFile& cf, JasminLines& lines, const Attribute& a,
                                        std::span<const AttributeSlot>) {
    showAnnotationDefault_jasmin(cf, lines, &a);
}

// ------------------------------------------------------------------ the parts

void showVersionLoss_jasmin(const ClassFile& cf, const AssembledClass& a) {
    const int major = a.invokedynamic ? 51 : a.annotations || a.classLiteral ? 49 : 46;
    if (cf.major_version == major && cf.minor_version == 0)
        return;
    outText("\n; lost: class-file version ");
    outU(cf.major_version);
    outChar('.');
    outU(cf.minor_version);
    outText(", the assembler writes ");
    outU(static_cast<std::uint64_t>(major));
    outText(".0");
    if (major == 51 && anyCodeHas(cf, AttributeKind::StackMapTable))
        outText(", and without StackMapTable the JVM's verifier rejects its methods with branches");
    if (major >= 49)
        return;
    // The JVM reads these attributes only from version 49.0 on.
    std::string_view ignored[3];
    std::size_t n = 0;
    if (findAttributeOfKind(cf.attributes, AttributeKind::Signature) || anyMemberHas(cf, AttributeKind::Signature))
        ignored[n++] = "Signature";
    if (findAttributeOfKind(cf.attributes, AttributeKind::EnclosingMethod))
        ignored[n++] = "EnclosingMethod";
    if (anyMemberHas(cf, AttributeKind::AnnotationDefault))
        ignored[n++] = "AnnotationDefault";
    if (n == 0)
        return;
    outText(", and below 49.0 the JVM ignores ");
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0)
            outText(i + 1 == n ? " and " : ", ");
        outText(ignored[i]);
    }
}

void showLaterFlags_jasmin(u2 flags) { showFlagWords(flags & LATER_WORD_BITS, member_flag_words); }

void showClassAttributes_jasmin(const ClassFile& cf, const AssembledClass& assembled, bool lineOpen) {
    JasminLines lines{lineOpen, 0};
    std::span<const AttributeSlot> slots = cf.attributes;
    showClassNameLoss(cf, lines, cf.this_class, NameUse::ThisClass);
    showClassNameLoss(cf, lines, cf.super_class);
    for (u2 i : cf.interfaces)
        showClassNameLoss(cf, lines, i);
    showRows(cf, lines, slots, class_rows_jasmin);
    showFlagLoss(lines, cf.access_flags, true);
    // The assembler sets ACC_SUPER on every class it writes.
    if (!(cf.access_flags & (ACC_INTERFACE | 0x0020)))
        lost_jasmin(lines, "access flag super (0x0020) unset, which the assembler sets");
    showOtherLosses_jasmin(cf, lines, slots, ON_CLASS);
    // The assembler builds BootstrapMethods from the invokedynamic lines.
    const auto unused = std::count(assembled.bootstrapUsed.begin(), assembled.bootstrapUsed.end(), false);
    if (unused != 0) {
        lost_jasmin(lines, "BootstrapMethods");
        showCount_jasmin(static_cast<std::uint64_t>(unused), "method that no invokedynamic line writes",
                  "methods that no invokedynamic line writes");
    }
}

void showFieldAttributes_jasmin(const ClassFile& cf, const MemberInfo& field) {
    std::span<const AttributeSlot> slots = field.attributes;
    JasminLines lines{true, 0};
    showRows(cf, lines, slots, std::span(field_rows_jasmin).first(FIELD_LINE_ROWS));
    if (unwritableName_jasmin(cf, field.name_index, NameUse::Free)) {
        lines.begin();
        showNameLossText(cf, field.name_index);
    }
    showFlagLoss(lines, field.access_flags);
    if (const auto* cv = findAttributeBody<ConstantValueAttribute>(slots, AttributeKind::ConstantValue);
        cv != nullptr && lostNaNPayload_jasmin(cf, cv->constantvalue_index)) {
        lost_jasmin(lines, "");
        showNaNPayload_jasmin(cf, cv->constantvalue_index);
    }
    showRows(cf, lines, slots, std::span(field_rows_jasmin).subspan(FIELD_LINE_ROWS));
    showOtherLosses_jasmin(cf, lines, slots, ON_FIELD);
}

void showMethodAttributes_jasmin(const ClassFile& cf, const MemberInfo& method) {
    std::span<const AttributeSlot> slots = method.attributes;
    JasminLines lines{false, 4};
    for (const auto& [index, use] : {std::pair{method.name_index, NameUse::MethodName},
                                     std::pair{method.descriptor_index, NameUse::MethodDescriptor}})
        if (unwritableName_jasmin(cf, index, use)) {
            lines.begin();
            showNameLossText(cf, index);
        }
    if (const auto* ex = findAttributeBody<ExceptionsAttribute>(slots, AttributeKind::Exceptions))
        for (u2 e : ex->exception_index_table())
            showClassNameLoss(cf, lines, e);
    showFlagLoss(lines, method.access_flags);
    showRows(cf, lines, slots, method_rows_jasmin);
    showOtherLosses_jasmin(cf, lines, slots, ON_METHOD);
    lines.close();
}

void showCodeAttributes_jasmin(const ClassFile& cf, const CodeAttribute& code) {
    JasminLines lines{false, 4};
    showRows(cf, lines, code.attributes, code_rows_jasmin);
    showOtherLosses_jasmin(cf, lines, code.attributes, ON_CODE);
    lines.close();
}

namespace {

// False when a name among the instruction's operands cannot be written.
bool writableOperands(const ClassFile& cf, const Instruction& insn) {
    switch (insn.operands) {
    case Operands::FieldRef: return writableMemberRef_jasmin(cf, insn.index, true);
    case Operands::MethodRef:
    case Operands::InterfaceRef: return writableMemberRef_jasmin(cf, insn.index, false);
    case Operands::PoolByte:
    case Operands::PoolShort:
    case Operands::ClassRef:
    case Operands::MultiArray: return writableClassName_jasmin(cf, insn.index, NameUse::Free);
    default: return true;
    }
}

} // namespace

void showInstructionLosses_jasmin(const ClassFile& cf, const Instruction& insn) {
    if (!writableOperands(cf, insn)) {
        outText("; lost: ");
        outText(mnemonic(insn.op));
        outText(" of a name that the assembler cannot read back\n    ");
    }
    if ((insn.operands == Operands::PoolByte || insn.operands == Operands::PoolShort) &&
        lostNaNPayload_jasmin(cf, insn.index)) {
        outText("; lost: ");
        showNaNPayload_jasmin(cf, insn.index);
        outText("\n    ");
    }
}

bool showLaterInstruction_jasmin(const ClassFile& cf, const Instruction& insn, const AssembledClass& assembled) {
    switch (insn.operands) {
    case Operands::InvokeDynamic: {
        JasminCallSite site;
        const std::string_view why = callSiteProblem_jasmin(cf, insn.index, insn.reserved, site, assembled.mergedSites);
        if (why.empty()) {
            showCallSite_jasmin(cf, site);
            return true;
        }
        outText("; lost: invokedynamic with ");
        outText(why);
        outText(", which the assembler cannot write\n    invokedynamic = ");
        showConstant(cf, insn.index);
        return true;
    }
    case Operands::PoolByte:
    case Operands::PoolShort: {
        // The loadable constants of later class files; the others are written as in early ones.
        const PoolTag tag = poolTag(cf, insn.index);
        const std::string_view kind = tag == CONSTANT_MethodHandle ? "a MethodHandle"
                                      : tag == CONSTANT_MethodType ? "a MethodType"
                                      : tag == CONSTANT_Dynamic    ? "a Dynamic"
                                                                   : "";
        if (kind.empty())
            return false;
        outText("; lost: ");
        outText(mnemonic(insn.op));
        outText(" of ");
        outText(kind);
        outText(" constant, which the assembler cannot write\n    ");
        outText(mnemonic(insn.op));
        outText(" = ");
        showConstant(cf, insn.index);
        return true;
    }
    default: return false;
    }
}

bool unwritableName_jasmin(const ClassFile& cf, u2 nameIndex, NameUse use) {
    const std::string_view name = poolBytes(cf, nameIndex);
    if (!writableName_jasmin(name, use))
        return true;
    // Where a field's or a local variable's name belongs, the assembler reads a keyword (a
    // mnemonic, "from", "public", ...) as that keyword, escaped or not, and nothing as nothing;
    // a method's name it takes as it stands.
    return use != NameUse::MethodName && use != NameUse::MethodDescriptor && (name.empty() || isKeyword(name));
}

void showNameLoss_jasmin(const ClassFile& cf, u2 nameIndex) {
    showNameLossText(cf, nameIndex);
    outChar('\n');
}

} // namespace tessor
