// The assembler listing's share of later class files (-m). Debian's Jasmin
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
#include "render/constant_text.h"
#include "render/flag_words.h"

namespace tessor {

namespace {

// ------------------------------------------------------------------ access flags

// Bits no word of the assembler gives: synthetic and 0x8000.
constexpr u2 UNWRITABLE_FLAGS = static_cast<u2>(~ASSEMBLER_WORD_BITS);

// cls: the flags of a class, whose 0x8000 says it is a module.
void showFlagLoss(const PrinterContext& cx, JasminLines& lines, u2 flags, bool cls = false) {
    // The two bits are tested apart, so flags with 0x9000 set give two loss comments.
    if (flags & 0x1000)
        lost_jasmin(cx, lines, "access flag synthetic (0x1000)");
    if (flags & 0x8000)
        lost_jasmin(cx, lines, cls ? "access flag module (0x8000)" : "access flag 0x8000");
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

// The binary search needs the table in byte order, where digits come before the underscore and the
// underscore before small letters: dup2_x2 stands before dup_x1, and ret_w before return. A word
// added out of order could be missed, or hide others. Case counts, so "Public" is no keyword.
bool isKeyword(std::string_view s) {
    return std::binary_search(std::begin(keywords), std::end(keywords), s);
}

// Leaves the line open, so the caller has to start the line and end it.
void showNameLossText(const PrinterContext& cx, u2 nameIndex) {
    Writer& out = cx.out;
    text(out, "; lost: name ");
    showName_jasmin(cx, nameIndex, NameUse::Free);
    text(out, ", which the assembler cannot read as a name");
}

// The loss comment of a class name that a directive (.class, .super, .implements, .throws)
// cannot write.
void showClassNameLoss(const PrinterContext& cx, JasminLines& lines, u2 classIndex,
                       NameUse use = NameUse::ClassDirective) {
    if (writableClassName_jasmin(cx, classIndex, use))
        return;
    lines.begin();
    showNameLossText(cx, poolEntry(cx.cf, classIndex)->index1);
}

// ------------------------------------------------------------------ the version

bool writesFieldAnnotations(std::span<const AttributeSlot> field) {
    // Both the version forecast in assembledClass_jasmin and the printing in
    // showFieldAnnotations_jasmin ask this, so annotations that are not written do not raise the
    // expected version.
    return findAttributeBody<ConstantValueAttribute>(field, AttributeKind::ConstantValue) == nullptr;
}

} // namespace

// Works out what the assembler will make of the listing before it is printed. It uses the same
// tests as the printing methods, and the two must stay in step: a construct counted here but
// printed as a loss would give a wrong version comment. The merged call sites come first because
// the call site test below reads them.
AssembledClass assembledClass_jasmin(const PrinterContext& cx) {
    AssembledClass r;
    r.mergedSites = mergedCallSites_jasmin(cx);
    // One mark per bootstrap method, all unset at first. Without the attribute the vector stays
    // empty, so no method is later counted as unused.
    if (const BootstrapMethodsAttribute* t = bootstrapMethods_jasmin(cx))
        r.bootstrapUsed.assign(t->bootstrap_methods().size(), false);
    r.annotations = writesAnnotations_jasmin(cx, cx.cf.attributes, false);
    for (const MemberInfo& f : cx.cf.fields)
        r.annotations = r.annotations ||
                        (writesFieldAnnotations(f.attributes) && writesAnnotations_jasmin(cx, f.attributes, false));
    for (const MemberInfo& m : cx.cf.methods) {
        r.annotations = r.annotations || writesAnnotations_jasmin(cx, m.attributes, true);
        // The listing prints no body for an abstract method, so nothing in one can affect the
        // assembled class.
        if (m.access_flags & ACC_ABSTRACT)
            continue;
        const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code);
        if (code == nullptr)
            continue;
        walkCode(cx.instructions, code->code.data(), code->code_length, [&](const Instruction& insn) {
            // An instruction that does not fit is passed over before its operands are looked at.
            if (!insn.fits)
                return;
            if (insn.operands == Operands::InvokeDynamic) {
                JasminCallSite site;
                // Only a call site that can be written counts. One with a problem is printed as a
                // failing line, so it neither raises the version nor marks its bootstrap method as
                // used.
                if (callSiteProblem_jasmin(cx, insn.index, insn.reserved, site, r.mergedSites).empty()) {
                    r.invokedynamic = true;
                    const u2 k = poolEntry(cx.cf, insn.index)->index1;
                    // The index comes from the class file and may lie beyond the table, hence the
                    // bound. With three bootstrap methods and call sites using 0 and 2, the marks
                    // end as true, false, true.
                    if (k < r.bootstrapUsed.size())
                        r.bootstrapUsed[k] = true;
                }
            } else if (insn.operands == Operands::PoolByte || insn.operands == Operands::PoolShort) {
                // Loading a Class constant is enough to raise the expected version to 49. Once
                // set, the flag stays set.
                r.classLiteral = r.classLiteral || poolTag(cx.cf, insn.index) == CONSTANT_Class;
            }
        });
    }
    return r;
}

namespace {

// Looks at the attributes placed directly on fields and methods, not at those nested inside a Code
// attribute, which anyCodeHas covers.
bool anyMemberHas(const PrinterContext& cx, AttributeKind kind) {
    for (const auto* members : {&cx.cf.fields, &cx.cf.methods})
        for (const MemberInfo& m : *members)
            if (findAttributeOfKind(m.attributes, kind) != nullptr)
                return true;
    return false;
}

bool anyCodeHas(const PrinterContext& cx, AttributeKind kind) {
    for (const MemberInfo& m : cx.cf.methods)
        if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code))
            if (findAttributeOfKind(code->attributes, kind) != nullptr)
                return true;
    return false;
}

// ------------------------------------------------------------------ inner classes

// Why an inner-class entry cannot be written, or empty.
std::string_view innerClassProblem(const PrinterContext& cx, const InnerClassEntry& e) {
    // The first problem found is the one reported. The inner class must be present, while index 0
    // for the outer class or the inner name is legal and means that there is none.
    if (poolEntryOfKind(cx.cf, e.inner_class_info_index, CONSTANT_Class) == nullptr)
        return "without its class";
    if (e.outer_class_info_index != 0 && poolEntryOfKind(cx.cf, e.outer_class_info_index, CONSTANT_Class) == nullptr)
        return "with an outer class that is not a class";
    if (e.inner_name_index != 0 && !isText_jasmin(cx, e.inner_name_index))
        return "with an inner name that is not a text";
    // The assembler reads the word null as "none".
    if (classNameAt(cx.cf, e.inner_class_info_index) == "null" ||
        (e.outer_class_info_index != 0 && classNameAt(cx.cf, e.outer_class_info_index) == "null") ||
        (e.inner_name_index != 0 && poolString(cx.cf, e.inner_name_index) == "null"))
        return "with a name spelled null";
    return "";
}

void showInnerClassEntries(const PrinterContext& cx, JasminLines& lines, const InnerClassesAttribute& t) {
    Writer& out = cx.out;
    // A first pass finds out whether at least one entry can be written, because the block must not
    // be opened for nothing: the assembler reads no empty .inner_class_attr. If every entry has a
    // problem, only the loss comments below appear.
    bool any = false;
    for (const InnerClassEntry& e : t.classes())
        any = any || innerClassProblem(cx, e).empty();
    if (any) {
        lines.begin();
        text(out, ".inner_class_attr");
        for (const InnerClassEntry& e : t.classes()) {
            if (!innerClassProblem(cx, e).empty())
                continue;
            // An entry for A$B inside A, named B, starts with "A$B" "A" "B", followed by its flag
            // words and the end marker on the same line. An absent outer class or name still needs
            // its place filled, with "null", or the values after it would shift.
            lines.begin();
            text(out, ".inner_class_spec_attr ");
            showQuotedClass_jasmin(cx, e.inner_class_info_index);
            character(out, ' ');
            if (e.outer_class_info_index != 0)
                showQuotedClass_jasmin(cx, e.outer_class_info_index);
            else
                text(out, "\"null\"");
            character(out, ' ');
            if (e.inner_name_index != 0)
                showQuoted_jasmin(cx, e.inner_name_index);
            else
                text(out, "\"null\"");
            character(out, ' ');
            // The mask removes the bits that have no word; the loop below reports them.
            showFlagWords(out, e.inner_class_access_flags & ASSEMBLER_WORD_BITS, member_flag_words);
            text(out, ".end .inner_class_spec_attr");
        }
        lines.begin();
        text(out, ".end .inner_class_attr");
    }
    // The losses wait until the block is closed, so no comment lands between its directives. An
    // entry that was left out is reported for that reason alone, since its flags went with it.
    for (const InnerClassEntry& e : t.classes()) {
        std::string_view why = innerClassProblem(cx, e);
        if (!why.empty()) {
            lost_jasmin(cx, lines, "InnerClasses entry ");
            showClassName_jasmin(cx, e.inner_class_info_index);
            character(out, ' ');
            text(out, why);
        } else if (e.inner_class_access_flags & UNWRITABLE_FLAGS) {
            lost_jasmin(cx, lines,
                        e.inner_class_access_flags & 0x1000 ? "synthetic flag of inner class "
                                                            : "flag 0x8000 of inner class ");
            showClassName_jasmin(cx, e.inner_class_info_index);
        }
    }
}

// The rows of one owner's directive list, in order, each with the first attribute of its kind.
void showRows(const PrinterContext& cx, JasminLines& lines, std::span<const AttributeSlot> slots,
              std::span<const JasminRow> rows) {
    // The order of the rows, not that of the attributes in the class file, sets the order of the
    // lines. A kind that the owner lacks writes nothing. The whole attribute list is handed on as
    // well, because a writer may need to look at a neighbour, as showFieldAnnotations_jasmin does
    // for the constant value.
    for (const JasminRow& row : rows)
        if (row.write != WRITTEN_ELSEWHERE)
            if (const Attribute* a = findAttributeOfKind(slots, row.kind))
                row.write(cx, lines, *a, slots);
}

} // namespace

// ------------------------------------------------------------------ the directives

void showSynthetic_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute&,
                          std::span<const AttributeSlot>) {
    lines.begin();
    text(cx.out, ".synthetic");
}

// Adds to the line that is already open, hence the leading space and the unused line tracker. It
// has to run before anything starts a new line.
void showSyntheticOnLine_jasmin(const PrinterContext& cx, JasminLines&, const Attribute&,
                                std::span<const AttributeSlot>) {
    text(cx.out, " .synthetic");
}

void showDeprecated_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute&,
                           std::span<const AttributeSlot>) {
    lines.begin();
    text(cx.out, ".deprecated");
}

void showSignature_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                          std::span<const AttributeSlot>) {
    // An attribute without a readable body of this type writes nothing here.
    if (const auto* t = attributeBody<SignatureAttribute>(a)) {
        lines.begin();
        text(cx.out, ".signature_attr ");
        showQuoted_jasmin(cx, t->signature_index);
    }
}

void showInnerClasses_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                             std::span<const AttributeSlot>) {
    if (const auto* t = attributeBody<InnerClassesAttribute>(a)) {
        if (t->classes().empty())
            showAttributeLoss_jasmin(cx, lines, a); // the assembler reads no empty .inner_class_attr
        else
            showInnerClassEntries(cx, lines, *t);
    }
}

void showEnclosingMethod_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                std::span<const AttributeSlot>) {
                                    Writer& out = cx.out;
    if (const auto* t = attributeBody<EnclosingMethodAttribute>(a)) {
        // The directive takes a class, a method name and a descriptor, with no way to leave the
        // method out. A class enclosed outside any method has method index 0, finds no NameAndType
        // here and so becomes a loss.
        const ConstantPoolEntry* nt = poolEntryOfKind(cx.cf, t->method_index, CONSTANT_NameAndType);
        if (poolEntryOfKind(cx.cf, t->class_index, CONSTANT_Class) == nullptr || nt == nullptr) {
            showAttributeLoss_jasmin(cx, lines, a);
            // Continues the loss line just written, which is still open.
            text(out, t->method_index == 0 ? ", outside any method" : ", without its method");
        } else {
            lines.begin();
            text(out, ".enclosing_method_attr ");
            showQuotedClass_jasmin(cx, t->class_index);
            character(out, ' ');
            // A NameAndType entry holds the name in index1 and the descriptor in index2, giving
            // for example "A" "run" "()V".
            showQuoted_jasmin(cx, nt->index1);
            character(out, ' ');
            showQuoted_jasmin(cx, nt->index2);
        }
    }
}

void showClassAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                 std::span<const AttributeSlot>) {
    // The false is the value that assembledClass_jasmin passes to writesAnnotations_jasmin for the
    // class, while methods pass true. Forecast and printing must agree on it.
    showAnnotations_jasmin(cx, lines, &a, false, "");
}

void showFieldAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                 std::span<const AttributeSlot> slots) {
    // The assembler drops the annotations of a field with a constant value without a word.
    const std::string_view obstacle = writesFieldAnnotations(slots) ? "" : "on a field with a constant value";
    // A non-empty obstacle tells the annotation writer why these annotations cannot be kept.
    showAnnotations_jasmin(cx, lines, &a, false, obstacle);
}

void showMethodAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                  std::span<const AttributeSlot>) {
    showAnnotations_jasmin(cx, lines, &a, true, "");
}

void showMethodParameterAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                           std::span<const AttributeSlot>) {
    // Adapts the call to the signature that showRows uses for its row writers.
    showParameterAnnotations_jasmin(cx, lines, &a);
}

void showMethodAnnotationDefault_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                        std::span<const AttributeSlot>) {
    showAnnotationDefault_jasmin(cx, lines, &a);
}

// ------------------------------------------------------------------ the parts

void showVersionLoss_jasmin(const PrinterContext& cx, const AssembledClass& a) {
    Writer& out = cx.out;
    // The most demanding feature decides: a written invokedynamic gives 51, otherwise annotations
    // or a class literal give 49, and a class with none of these gets 46. A 52.0 class whose only
    // such feature is a class literal is therefore reported as 52.0 turned into 49.0.
    const int major = a.invokedynamic ? 51 : a.annotations || a.classLiteral ? 49 : 46;
    // The minor version has to match too, so 49.3 is reported even when the major version agrees.
    if (cx.cf.major_version == major && cx.cf.minor_version == 0)
        return;
    // Starts a new line and leaves it open. The clauses below extend the same comment, and the
    // caller ends it.
    text(out, "\n; lost: class-file version ");
    decimal(out, cx.cf.major_version);
    character(out, '.');
    decimal(out, cx.cf.minor_version);
    text(out, ", the assembler writes ");
    decimal(out, static_cast<std::uint64_t>(major));
    text(out, ".0");
    // From version 51 on the JVM no longer falls back to the older verifier that works without
    // stack maps, so their loss matters here and not for 49 or 46.
    if (major == 51 && anyCodeHas(cx, AttributeKind::StackMapTable))
        text(out, ", and without StackMapTable the JVM's verifier rejects its methods with branches");
    // Only a result of 46 gets past this point.
    if (major >= 49)
        return;
    // The JVM reads these attributes only from version 49.0 on.
    std::string_view ignored[3];
    // Counts the names in use. The array has room for exactly the three tests below, so a further
    // test needs a larger array.
    std::size_t n = 0;
    if (findAttributeOfKind(cx.cf.attributes, AttributeKind::Signature) || anyMemberHas(cx, AttributeKind::Signature))
        ignored[n++] = "Signature";
    if (findAttributeOfKind(cx.cf.attributes, AttributeKind::EnclosingMethod))
        ignored[n++] = "EnclosingMethod";
    if (anyMemberHas(cx, AttributeKind::AnnotationDefault))
        ignored[n++] = "AnnotationDefault";
    if (n == 0)
        return;
    text(out, ", and below 49.0 the JVM ignores ");
    for (std::size_t i = 0; i < n; ++i) {
        // Commas separate the names except before the last: three give "Signature, EnclosingMethod
        // and AnnotationDefault", two are joined by "and" alone.
        if (i != 0)
            text(out, i + 1 == n ? " and " : ", ");
        text(out, ignored[i]);
    }
}

// The words of later class files are added only in modern mode. Bits without a word are not
// mentioned here; showFlagLoss reports them afterwards.
void showFlags_jasmin(const PrinterContext& cx, u2 flags) {
    showAccessFlags(cx.out, flags);
    if (cx.mode.modern)
        showFlagWords(cx.out, flags & LATER_WORD_BITS, member_flag_words);
}

void showClassAttributes_jasmin(const PrinterContext& cx, const AssembledClass& assembled, bool lineOpen) {
    // Starts from the caller's view of the line, so that the first directive or comment ends an
    // open .implements line but adds no needless break after .super. The last line is left open,
    // as the caller writes the newlines after it.
    JasminLines lines{cx.out, lineOpen, 0};
    std::span<const AttributeSlot> slots = cx.cf.attributes;
    // The names come in the order of their directives. The class's own name is tested under its
    // own use, the same one its directive was printed with.
    showClassNameLoss(cx, lines, cx.cf.this_class, NameUse::ThisClass);
    showClassNameLoss(cx, lines, cx.cf.super_class);
    for (u2 i : cx.cf.interfaces)
        showClassNameLoss(cx, lines, i);
    showRows(cx, lines, slots, class_rows_jasmin);
    showFlagLoss(cx, lines, cx.cf.access_flags, true);
    // The assembler sets ACC_SUPER on every class it writes.
    if (!(cx.cf.access_flags & (ACC_INTERFACE | 0x0020)))
        lost_jasmin(cx, lines, "access flag super (0x0020) unset, which the assembler sets");
    showOtherLosses_jasmin(cx, lines, slots, ON_CLASS);
    // The assembler builds BootstrapMethods from the invokedynamic lines.
    const auto unused = std::count(assembled.bootstrapUsed.begin(), assembled.bootstrapUsed.end(), false);
    // A bootstrap method used only by call sites that cannot be written counts as unused too,
    // because assembledClass_jasmin marks it for writable sites alone.
    if (unused != 0) {
        lost_jasmin(cx, lines, "BootstrapMethods");
        showCount_jasmin(cx, static_cast<std::uint64_t>(unused), "method that no invokedynamic line writes",
                         "methods that no invokedynamic line writes");
    }
}

void showFieldAttributes_jasmin(const PrinterContext& cx, const MemberInfo& field) {
    std::span<const AttributeSlot> slots = field.attributes;
    // The tracker starts with an open line, since the .field line has not been ended yet.
    JasminLines lines{cx.out, true, 0};
    // The first FIELD_LINE_ROWS rows belong on the .field line itself, so they must run before a
    // loss comment can open a new line. The remaining rows follow further down. The order of
    // field_rows_jasmin therefore matters: a row moved across that border changes where its text
    // lands.
    showRows(cx, lines, slots, std::span(field_rows_jasmin).first(FIELD_LINE_ROWS));
    // Tested as a free name, so a field called "from" or "pop" is reported although its letters
    // are harmless.
    if (unwritableName_jasmin(cx, field.name_index, NameUse::Free)) {
        lines.begin();
        showNameLossText(cx, field.name_index);
    }
    showFlagLoss(cx, lines, field.access_flags);
    if (const auto* cv = findAttributeBody<ConstantValueAttribute>(slots, AttributeKind::ConstantValue);
        cv != nullptr && lostNaNPayload_jasmin(cx, cv->constantvalue_index)) {
        // The empty text only opens the loss comment; the next call supplies what was lost, the
        // payload bits of a NaN constant.
        lost_jasmin(cx, lines, "");
        showNaNPayload_jasmin(cx, cv->constantvalue_index);
    }
    showRows(cx, lines, slots, std::span(field_rows_jasmin).subspan(FIELD_LINE_ROWS));
    showOtherLosses_jasmin(cx, lines, slots, ON_FIELD);
}

void showMethodAttributes_jasmin(const PrinterContext& cx, const MemberInfo& method) {
    std::span<const AttributeSlot> slots = method.attributes;
    // Here no line is open, because showMethods_jasmin has already ended the .method or .throws
    // line.
    JasminLines lines{cx.out, false, 4};
    // Name and descriptor are tested separately, each under its own use, so one method can get two
    // comments.
    for (const auto& [index, use] : {std::pair{method.name_index, NameUse::MethodName},
                                     std::pair{method.descriptor_index, NameUse::MethodDescriptor}})
        if (unwritableName_jasmin(cx, index, use)) {
            lines.begin();
            showNameLossText(cx, index);
        }
    // The .throws lines are already printed by now; this adds a comment for each class name in
    // them that could not be written.
    if (const auto* ex = findAttributeBody<ExceptionsAttribute>(slots, AttributeKind::Exceptions))
        for (u2 e : ex->exception_index_table())
            showClassNameLoss(cx, lines, e);
    showFlagLoss(cx, lines, method.access_flags);
    showRows(cx, lines, slots, method_rows_jasmin);
    showOtherLosses_jasmin(cx, lines, slots, ON_METHOD);
    // Unlike the class and field versions, this one ends its last line itself, because the caller
    // goes straight on with the code or ".end method" and adds no newline first.
    lines.close();
}

void showCodeAttributes_jasmin(const PrinterContext& cx, const CodeAttribute& code) {
    JasminLines lines{cx.out, false, 4};
    showRows(cx, lines, code.attributes, code_rows_jasmin);
    showOtherLosses_jasmin(cx, lines, code.attributes, ON_CODE);
    // Closes the last line for the code listing, as showMethodAttributes_jasmin does for the
    // method.
    lines.close();
}

namespace {

// False when a name among the instruction's operands cannot be written.
bool writableOperands(const PrinterContext& cx, const Instruction& insn) {
    // The flag passed for member references tells a field from a method. An invokedynamic falls
    // under the default and passes here, as showLaterInstruction_jasmin tests its names through
    // callSiteProblem_jasmin.
    switch (insn.operands) {
    case Operands::FieldRef: return writableMemberRef_jasmin(cx, insn.index, true);
    case Operands::MethodRef:
    case Operands::InterfaceRef: return writableMemberRef_jasmin(cx, insn.index, false);
    case Operands::PoolByte:
    case Operands::PoolShort:
    case Operands::ClassRef:
    case Operands::MultiArray: return writableClassName_jasmin(cx, insn.index, NameUse::Free);
    default: return true;
    }
}

} // namespace

// Must run before the instruction itself is printed. Each comment ends with a newline and four
// spaces, which puts the instruction, or a second comment, back at the indentation. One
// instruction can get both comments.
void showInstructionLosses_jasmin(const PrinterContext& cx, const Instruction& insn) {
    Writer& out = cx.out;
    if (!writableOperands(cx, insn)) {
        text(out, "; lost: ");
        text(out, mnemonic(cx.instructions, insn.op));
        text(out, " of a name that the assembler cannot read back\n    ");
    }
    // The type of operand is tested first, because only then is the index that of a loaded
    // constant that could be a NaN.
    if ((insn.operands == Operands::PoolByte || insn.operands == Operands::PoolShort) &&
        lostNaNPayload_jasmin(cx, insn.index)) {
        text(out, "; lost: ");
        showNaNPayload_jasmin(cx, insn.index);
        text(out, "\n    ");
    }
}

// Returns true when the instruction has been written in full, even as a failing line, and false
// when nothing was written and the caller has to print it in the ordinary way.
bool showLaterInstruction_jasmin(const PrinterContext& cx, const Instruction& insn, const AssembledClass& assembled) {
    Writer& out = cx.out;
    switch (insn.operands) {
    case Operands::InvokeDynamic: {
        JasminCallSite site;
        // The same test with the same merged sites as in assembledClass_jasmin, so the call sites
        // written here are those that the version and the bootstrap counts were based on.
        const std::string_view why = callSiteProblem_jasmin(cx, insn.index, insn.reserved, site, assembled.mergedSites);
        if (why.empty()) {
            showCallSite_jasmin(cx, site);
            return true;
        }
        text(out, "; lost: invokedynamic with ");
        text(out, why);
        // The "=" after the mnemonic makes the line fail, so the call site cannot drop out of the
        // class unnoticed.
        text(out, ", which the assembler cannot write\n    invokedynamic = ");
        showConstant_jasmin(cx, insn.index);
        return true;
    }
    case Operands::PoolByte:
    case Operands::PoolShort: {
        // The loadable constants of later class files; the others are written as in early ones.
        const PoolTag tag = poolTag(cx.cf, insn.index);
        // Only these three tags are handled here. A MethodType loaded by ldc gives a comment
        // naming "ldc of a MethodType constant" and then a line that starts with "ldc =".
        const std::string_view kind = tag == CONSTANT_MethodHandle ? "a MethodHandle"
                                      : tag == CONSTANT_MethodType ? "a MethodType"
                                      : tag == CONSTANT_Dynamic    ? "a Dynamic"
                                                                   : "";
        // This check comes before any output, so on false the caller can still print the whole
        // instruction.
        if (kind.empty())
            return false;
        text(out, "; lost: ");
        text(out, mnemonic(cx.instructions, insn.op));
        text(out, " of ");
        text(out, kind);
        text(out, " constant, which the assembler cannot write\n    ");
        text(out, mnemonic(cx.instructions, insn.op));
        text(out, " = ");
        showConstant_jasmin(cx, insn.index);
        return true;
    }
    default: return false;
    }
}

bool unwritableName_jasmin(const PrinterContext& cx, u2 nameIndex, NameUse use) {
    // The test has two stages. Text that the assembler cannot read is refused for every use;
    // keywords and the empty name are refused for all but method names and descriptors. A method
    // called "pop" that passes the first stage is thus writable, while a field of that name is
    // not.
    const std::string_view name = poolBytes(cx.cf, nameIndex);
    if (!writableName_jasmin(name, use))
        return true;
    // Where a field's or a local variable's name belongs, the assembler reads a keyword (a
    // mnemonic, "from", "public", ...) as that keyword, escaped or not, and nothing as nothing;
    // a method's name it takes as it stands.
    return use != NameUse::MethodName && use != NameUse::MethodDescriptor && (name.empty() || isKeyword(name));
}

// The same comment as a complete line, for callers that do not track open lines with JasminLines.
void showNameLoss_jasmin(const PrinterContext& cx, u2 nameIndex) {
    showNameLossText(cx, nameIndex);
    character(cx.out, '\n');
}

} // namespace tessor
