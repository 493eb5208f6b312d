// The rows of one class: its own annotations (its record components' among them), then each field (its constant, its annotations)
// and each method (its annotations, then its code in pc order, an invokedynamic's or a dynamic
// constant's row followed by the rows of its bootstrap method and arguments), all through the
// view's resolution of the pool and its operand visitor, from the model as read.
#include "refs/refs.h"

#include <bit>
#include <string>

#include "isa/opcodes.h"
#include "reader/annotation_records.h"
#include "reader/later_records.h"
#include "refs/tsv.h"
#include "render/javafloat.h"
#include "view/constant.h"
#include "view/instruction.h"

namespace tessor {

namespace {

// A descriptor's class in internal form ("Lp/A;" is p/A); any other descriptor as it stands.
std::string_view internalName(std::string_view descriptor) {
    if (descriptor.size() >= 2 && descriptor.front() == 'L' && descriptor.back() == ';')
        return descriptor.substr(1, descriptor.size() - 2);
    return descriptor;
}

// The last four fields of a constant's row: kind, owner, name, and descriptor or value.
void constantFields(Writer& w, const ConstantView& v) {
    text(w, poolTagName(v.tag));
    character(w, '\t');
    switch (v.tag) {
    case CONSTANT_Class: tsvField(w, v.text); text(w, "\t\t"); return;
    case CONSTANT_Module:
    case CONSTANT_Package:
        character(w, '\t');
        tsvField(w, v.text);
        character(w, '\t');
        return;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode:
    case CONSTANT_String:
    case CONSTANT_MethodType: text(w, "\t\t"); tsvField(w, v.text); return;
    case CONSTANT_Integer:
        text(w, "\t\t");
        signedNumber(w, static_cast<std::int32_t>(static_cast<std::uint32_t>(v.value)));
        return;
    case CONSTANT_Long: text(w, "\t\t"); signedNumber(w, static_cast<std::int64_t>(v.value)); return;
    case CONSTANT_Float:
        text(w, "\t\t");
        text(w, javaFloatText(std::bit_cast<float>(static_cast<std::uint32_t>(v.value))).view());
        return;
    case CONSTANT_Double: text(w, "\t\t"); text(w, javaDoubleText(std::bit_cast<double>(v.value)).view()); return;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
    case CONSTANT_NameAndType:
    case CONSTANT_MethodHandle:
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        tsvField(w, v.owner);
        character(w, '\t');
        tsvField(w, v.name);
        character(w, '\t');
        tsvField(w, v.descriptor);
        return;
    case CONSTANT_Empty: text(w, "\t\t"); return;
    }
}

struct Rows {
    const PrinterContext& c;
    const BootstrapMethodsAttribute* bootstrap;
    std::string head; // source and class, then the member's name and descriptor, each ended by a tab
    std::size_t memberAt = 0; // where the member begins in head

    // A row's first four fields; pc is written where the row comes from code.
    void begin(const u4* pc, std::string_view opcode) {
        text(c.out, head);
        if (pc != nullptr)
            unsignedNumber(c.out, *pc);
        character(c.out, '\t');
        text(c.out, opcode);
        character(c.out, '\t');
    }
    void constant(const u4* pc, std::string_view opcode, const ConstantView& v) {
        begin(pc, opcode);
        constantFields(c.out, v);
        character(c.out, '\n');
        if (v.tag == CONSTANT_Dynamic || v.tag == CONSTANT_InvokeDynamic)
            bootstrapRows(v.bootstrap);
    }
    // The bootstrap method of a dynamic constant and its static arguments, outside code (an
    // argument's own bootstrap method is its own constant's, not followed).
    void bootstrapRows(u2 index) {
        if (bootstrap == nullptr || index >= bootstrap->num_bootstrap_methods)
            return;
        const BootstrapMethod& m = bootstrap->bootstrap_methods()[index];
        plainConstant(resolveConstant(c.cf, m.bootstrap_method_ref));
        for (const u2 arg : m.bootstrap_arguments())
            plainConstant(resolveConstant(c.cf, arg));
    }
    void plainConstant(const ConstantView& v) {
        begin(nullptr, {});
        constantFields(c.out, v);
        character(c.out, '\n');
    }
    // A row outside code of its own kind and texts (an annotation's class or enum value).
    void named(std::string_view kind, std::string_view owner, std::string_view name, std::string_view descriptor) {
        begin(nullptr, {});
        text(c.out, kind);
        character(c.out, '\t');
        tsvField(c.out, owner);
        character(c.out, '\t');
        tsvField(c.out, name);
        character(c.out, '\t');
        tsvField(c.out, descriptor);
        character(c.out, '\n');
    }
};

// Element values: a class value is a Class row, an enum value the row of its constant (a
// static field of the enum's class).
struct AnnotationRows : IgnoreTypeAnnotations {
    Rows& rows;
    explicit AnnotationRows(Rows& r) : rows(r) {}
    void value(const ElementValue& v) {
        const ClassFile& cf = rows.c.cf;
        if (v.tag == 'c') {
            rows.named("Class", internalName(poolBytes(cf, v.class_info_index)), {}, {});
        } else if (v.tag == 'e') {
            const std::string_view type = poolBytes(cf, v.enum_const_value.type_name_index);
            rows.named("Fieldref", internalName(type), poolBytes(cf, v.enum_const_value.const_name_index), type);
        }
    }
};

// The annotations of one list in stored bytes: a count, then the annotations.
void annotationList(StoredBytes& in, AnnotationRows& visit) {
    u2 count = 0;
    get_unsigned_word(in, &count);
    for (u2 k = 0; k < count; ++k)
        if (walkAnnotation(in, 1, visit) != STATUS_OK)
            return;
}

// The rows of every annotation attribute among slots, in their order.
void annotationRows(Rows& rows, std::span<const AttributeSlot> slots) {
    AnnotationRows visit(rows);
    for (const AttributeSlot& slot : slots) {
        if (slot == nullptr)
            continue;
        if (const auto* a = attributeBody<AnnotationsAttribute>(*slot)) {
            StoredBytes in{a->bytes};
            annotationList(in, visit);
        } else if (const auto* p = attributeBody<ParameterAnnotationsAttribute>(*slot)) {
            StoredBytes in = p->parameter_annotations();
            for (u1 k = 0; k < p->num_parameters(); ++k)
                annotationList(in, visit);
        } else if (const auto* t = attributeBody<TypeAnnotationsAttribute>(*slot)) {
            StoredBytes in = t->annotations();
            for (u2 k = 0; k < t->num_annotations(); ++k)
                if (walkTypeAnnotation(in, visit) != STATUS_OK)
                    break;
        } else if (const auto* d = attributeBody<AnnotationDefaultAttribute>(*slot)) {
            StoredBytes in = d->default_value();
            walkElementValue(in, 1, visit);
        }
    }
}

// The operands of an instruction that name a constant give its row; the others none.
struct CodeRows {
    Rows& rows;
    u4 pc = 0;
    std::string_view opcode;
    void row(const PoolOperand& op) { rows.constant(&pc, opcode, op.constant); }
    void constant(const PoolOperand& op) { row(op); }
    void field(const PoolOperand& op) { row(op); }
    void method(const PoolOperand& op) { row(op); }
    void interfaceMethod(const PoolOperand& op, u1, u1) { row(op); }
    void dynamic(const PoolOperand& op, u2) { row(op); }
    void classRef(const PoolOperand& op) { row(op); }
    void multiArray(const PoolOperand& op, u1) { row(op); }
    void immediate(std::int32_t) {}
    void newArray(u1) {}
    void local(u2) {}
    void increment(u2, std::int32_t) {}
    void ret(u2) {}
    void branch(u4) {}
    void switchTable(const SwitchOperands&) {}
};

void codeRows(Rows& rows, const CodeAttribute& code) {
    CodeRows visit{rows, 0, {}};
    walkCode(rows.c.instructions, code.code.data(), code.code_length, [&](const Instruction& insn) {
        visit.pc = insn.offset;
        visit.opcode = rows.c.mode.modern ? standardMnemonic(insn.op) : mnemonic(rows.c.instructions, insn.op);
        visitOperands(rows.c.cf, insn, visit);
    });
    annotationRows(rows, code.attributes);
}

void memberName(Rows& rows, const MemberInfo& m) {
    rows.head.resize(rows.memberAt);
    tsvField(rows.head, poolBytes(rows.c.cf, m.name_index));
    rows.head += ':';
    tsvField(rows.head, poolBytes(rows.c.cf, m.descriptor_index));
    rows.head += '\t';
}

} // namespace

void refsHeader(Writer& w) { text(w, "source\tclass\tmember\tpc\topcode\tkind\towner\tname\tdescriptor\n"); }

StatusCode showClassFile_refs(const PrinterContext& c) {
    const ClassFile& cf = c.cf;
    Rows rows{c, findAttributeBody<BootstrapMethodsAttribute>(cf.attributes, AttributeKind::BootstrapMethods), {}, 0};
    tsvName(rows.head, c.source);
    rows.head += '\t';
    tsvField(rows.head, resolveConstant(cf, cf.this_class).text);
    rows.head += '\t';
    rows.memberAt = rows.head.size();
    rows.head.push_back('\t'); // no member: the class's own rows
    annotationRows(rows, cf.attributes);
    // A record's components are no members: their annotations are the class's own.
    if (const auto* record = findAttributeBody<RecordAttribute>(cf.attributes, AttributeKind::Record))
        for (const RecordComponentInfo& component : record->components())
            annotationRows(rows, component.attributes());
    for (const MemberInfo& f : cf.fields) {
        memberName(rows, f);
        for (const AttributeSlot& slot : f.attributes)
            if (slot != nullptr)
                if (const auto* v = attributeBody<ConstantValueAttribute>(*slot))
                    rows.plainConstant(resolveConstant(cf, v->constantvalue_index));
        annotationRows(rows, f.attributes);
    }
    for (const MemberInfo& m : cf.methods) {
        memberName(rows, m);
        annotationRows(rows, m.attributes);
        if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code))
            codeRows(rows, *code);
    }
    return STATUS_OK;
}

} // namespace tessor
