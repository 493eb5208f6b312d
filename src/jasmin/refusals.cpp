// The rules of what the JVM refuses and the assembler would write as something it accepts.
#include "jasmin/refusals.h"

#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/out.h"
#include "jasmin/later_lines.h"
#include "jasmin/refs.h"
#include "view/constant.h"
#include "view/context.h"
#include "view/mutf8.h"

namespace tessor {

namespace {

// The kind of constant at index, as a loss comment names it.
std::string_view constantKind(const PrinterContext& cx, u2 index) {
    switch (poolTag(cx.cf, index)) {
    case CONSTANT_Empty: return "no constant";
    case CONSTANT_Utf8: return "a Utf8 constant";
    case CONSTANT_Unicode: return "a Unicode constant";
    case CONSTANT_Integer: return "an Integer constant";
    case CONSTANT_Float: return "a Float constant";
    case CONSTANT_Long: return "a Long constant";
    case CONSTANT_Double: return "a Double constant";
    case CONSTANT_Class: return "a Class constant";
    case CONSTANT_String: return "a String constant";
    case CONSTANT_Fieldref: return "a Fieldref";
    case CONSTANT_Methodref: return "a Methodref";
    case CONSTANT_InterfaceMethodref: return "an InterfaceMethodref";
    case CONSTANT_NameAndType: return "a NameAndType";
    case CONSTANT_MethodHandle: return "a MethodHandle constant";
    case CONSTANT_MethodType: return "a MethodType constant";
    case CONSTANT_Dynamic: return "a Dynamic constant";
    case CONSTANT_InvokeDynamic: return "an InvokeDynamic constant";
    case CONSTANT_Module: return "a Module constant";
    case CONSTANT_Package: return "a Package constant";
    }
    return "no constant";
}

constexpr u1 OP_LDC2_W = 20;

// Whether an instruction of operand form operands (opcode op) takes a constant of kind tag.
// A method reference of the other kind is taken here and refused as OtherMethodKind.
bool takesConstant(Operands operands, u1 op, PoolTag tag) {
    switch (operands) {
    case Operands::PoolByte:
    case Operands::PoolShort:
        if (op == OP_LDC2_W)
            return tag == CONSTANT_Long || tag == CONSTANT_Double || tag == CONSTANT_Dynamic;
        return tag == CONSTANT_Integer || tag == CONSTANT_Float || tag == CONSTANT_String || tag == CONSTANT_Class ||
               tag == CONSTANT_MethodHandle || tag == CONSTANT_MethodType || tag == CONSTANT_Dynamic;
    case Operands::FieldRef: return tag == CONSTANT_Fieldref;
    case Operands::MethodRef:
    case Operands::InterfaceRef: return tag == CONSTANT_Methodref || tag == CONSTANT_InterfaceMethodref;
    case Operands::ClassRef:
    case Operands::MultiArray: return tag == CONSTANT_Class;
    default: return true;
    }
}

// The constant a field of type descriptor may hold: int-like types an Integer, the other
// primitive types their own kind, String a String; every other type none.
PoolTag fieldConstantKind(std::string_view descriptor) {
    if (descriptor.size() == 1)
        switch (descriptor[0]) {
        case 'B':
        case 'C':
        case 'I':
        case 'S':
        case 'Z': return CONSTANT_Integer;
        case 'F': return CONSTANT_Float;
        case 'J': return CONSTANT_Long;
        case 'D': return CONSTANT_Double;
        default: break;
        }
    return descriptor == "Ljava/lang/String;" ? CONSTANT_String : CONSTANT_Empty;
}

// Whether the JVM refuses a second attribute of kind on owner in a class of version major
// (ClassFormatError "Multiple ... attributes"); the JVM reads a kind from the version on
// which it came, and earlier ignores it, a second one too.
bool allowedOnce(AttributeKind kind, unsigned owner, u2 major) {
    using K = AttributeKind;
    const bool member = owner == ON_FIELD || owner == ON_METHOD;
    switch (kind) {
    case K::InnerClasses:
    case K::SourceDebugExtension: return owner == ON_CLASS;
    case K::MethodParameters: return owner == ON_METHOD;
    case K::Signature:
    case K::RuntimeVisibleAnnotations:
    case K::RuntimeInvisibleAnnotations:
    case K::RuntimeVisibleTypeAnnotations:
    case K::RuntimeInvisibleTypeAnnotations: return major >= 49 && (owner == ON_CLASS || member);
    case K::EnclosingMethod: return major >= 49 && owner == ON_CLASS;
    case K::RuntimeVisibleParameterAnnotations:
    case K::RuntimeInvisibleParameterAnnotations:
    case K::AnnotationDefault: return major >= 49 && owner == ON_METHOD;
    case K::StackMapTable: return major >= 50 && owner == ON_CODE;
    case K::BootstrapMethods: return major >= 51 && owner == ON_CLASS;
    case K::NestHost:
    case K::NestMembers: return major >= 55 && owner == ON_CLASS;
    case K::Record: return major >= 60 && owner == ON_CLASS;
    case K::PermittedSubclasses: return major >= 61 && owner == ON_CLASS;
    default: return false;
    }
}

// The kind of a, by its name where the reader left it unknown (without -m it knows the
// kinds of the first class files alone): the JVM refuses a second one in both modes.
AttributeKind kindByName(const PrinterContext& cx, const Attribute& a) {
    if (a.kind != AttributeKind::Unknown)
        return a.kind;
    for (std::size_t k = EARLY_ATTRIBUTE_KINDS; k < std::size(attribute_names); ++k)
        if (poolTextIs(cx.cf, a.attribute_name_index, attribute_names[k]))
            return static_cast<AttributeKind>(k);
    return AttributeKind::Unknown;
}

} // namespace

InstructionRefusal refusedInstruction_jasmin(const PrinterContext& cx, const Instruction& insn) {
    if (insn.widened && insn.operands == Operands::None)
        return InstructionRefusal::Unwidenable;
    switch (insn.operands) {
    case Operands::TableSwitch:
    case Operands::LookupSwitch: return insn.sw.padding != 0 ? InstructionRefusal::Padding : InstructionRefusal::None;
    case Operands::ArrayType:
        return insn.count >= 4 && insn.count <= 11 ? InstructionRefusal::None : InstructionRefusal::ArrayType;
    default: break;
    }
    const PoolTag tag = poolTag(cx.cf, insn.index);
    if (!takesConstant(insn.operands, insn.op, tag))
        return InstructionRefusal::ConstantKind;
    // The assembler writes a string's characters in their one encoding: a text that is not
    // (which the JVM refuses) would come back as another string, cut at a raw zero byte.
    if (tag == CONSTANT_String && (insn.operands == Operands::PoolByte || insn.operands == Operands::PoolShort) &&
        !forEachUnit(resolveConstant(cx.cf, insn.index).text, [](unsigned) {}))
        return InstructionRefusal::StringText;
    // The assembler makes the reference of invokeinterface an InterfaceMethodref and every
    // other one a Methodref: an invokestatic or invokespecial of an interface method would
    // come back as a method of a class (which the JVM rejects at run time), and the reverse.
    if (insn.operands == Operands::MethodRef && tag == CONSTANT_InterfaceMethodref)
        return InstructionRefusal::OtherMethodKind;
    if (insn.operands == Operands::InterfaceRef && tag == CONSTANT_Methodref)
        return InstructionRefusal::OtherMethodKind;
    if (insn.operands == Operands::InterfaceRef && insn.reserved != 0)
        return InstructionRefusal::FourthByte;
    return InstructionRefusal::None;
}

void showInstructionRefusal_jasmin(const PrinterContext& cx, const Instruction& insn, InstructionRefusal why) {
    Writer& out = cx.out;
    if (cx.mode.modern) {
        text(out, "; lost: ");
        text(out, mnemonic(cx.instructions, insn.widened ? insn.opcode : insn.op));
        switch (why) {
        case InstructionRefusal::None: break;
        case InstructionRefusal::OtherMethodKind:
            text(out, insn.operands == Operands::InterfaceRef
                             ? " of a method of a class, which the assembler writes as an interface method"
                             : " of an interface method, which the assembler writes as a method of a class");
            break;
        case InstructionRefusal::ConstantKind:
            text(out, " of ");
            text(out, constantKind(cx, insn.index));
            text(out, ", which the JVM refuses");
            break;
        case InstructionRefusal::FourthByte:
            text(out, " whose fourth byte is ");
            decimal(out, insn.reserved);
            text(out, ", not 0, which the JVM refuses");
            break;
        case InstructionRefusal::Padding:
            text(out, " with alignment bytes that are not zero, which the JVM refuses");
            break;
        case InstructionRefusal::Unwidenable:
            text(out, " before ");
            text(out, mnemonic(cx.instructions, insn.op));
            text(out, ", which it cannot widen and the JVM refuses");
            break;
        case InstructionRefusal::ArrayType:
            text(out, " of type ");
            decimal(out, insn.count);
            text(out, ", which names no array type and the JVM refuses");
            break;
        case InstructionRefusal::StringText:
            text(out, " of a String constant whose text is no modified UTF-8, which the JVM refuses");
            break;
        }
        text(out, "\n    ");
    }
    if (insn.widened) {
        text(out, "wide = ");
        text(out, mnemonic(cx.instructions, insn.op));
        return;
    }
    text(out, mnemonic(cx.instructions, insn.op));
    text(out, " =");
    // The assembler finds the "=" at the word after it: a lookupswitch's pairs begin on the
    // next line, so its count stands here.
    if (insn.operands == Operands::LookupSwitch) {
        character(out, ' ');
        decimal(out, static_cast<std::uint64_t>(insn.sw.count));
    }
}

ConstantRefusal refusedFieldConstant_jasmin(const PrinterContext& cx, const MemberInfo& field) {
    const auto* cv = findAttributeBody<ConstantValueAttribute>(field.attributes, AttributeKind::ConstantValue);
    if (cv == nullptr)
        return ConstantRefusal::None;
    if (secondAttribute_jasmin(field.attributes, AttributeKind::ConstantValue))
        return ConstantRefusal::Second;
    const PoolTag wanted = fieldConstantKind(poolBytes(cx.cf, field.descriptor_index));
    return wanted != CONSTANT_Empty && poolTag(cx.cf, cv->constantvalue_index) == wanted ? ConstantRefusal::None
                                                                                         : ConstantRefusal::Kind;
}

void showFieldConstantRefusal_jasmin(const PrinterContext& cx, const MemberInfo& field, ConstantRefusal why) {
    Writer& out = cx.out;
    if (why == ConstantRefusal::Second) {
        showSecondAttribute_jasmin(cx, AttributeKind::ConstantValue);
        return;
    }
    const auto* cv = findAttributeBody<ConstantValueAttribute>(field.attributes, AttributeKind::ConstantValue);
    text(out, "; lost: ConstantValue of ");
    text(out, constantKind(cx, cv->constantvalue_index));
    text(out, " for a field of type ");
    showName_jasmin(cx, field.descriptor_index, NameUse::Free);
    text(out, ", which the JVM refuses");
}

bool secondAttribute_jasmin(std::span<const AttributeSlot> slots, AttributeKind kind) {
    bool seen = false;
    for (const AttributeSlot& a : slots)
        if (a != nullptr && a->kind == kind) {
            if (seen)
                return true;
            seen = true;
        }
    return false;
}

AttributeKind secondRefused_jasmin(const PrinterContext& cx, std::span<const AttributeSlot> slots, unsigned owner) {
    static_assert(static_cast<std::size_t>(AttributeKind::Unknown) <= 64, "one bit per kind");
    std::uint64_t seen = 0; // the kinds met so far: one pass over an owner of many attributes
    for (const AttributeSlot& a : slots) {
        if (a == nullptr)
            continue;
        const AttributeKind kind = kindByName(cx, *a);
        if (!allowedOnce(kind, owner, cx.cf.major_version))
            continue;
        const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(kind);
        if (seen & bit)
            return kind;
        seen |= bit;
    }
    return AttributeKind::Unknown;
}

void showSecondRefused_jasmin(const PrinterContext& cx, AttributeKind kind, std::string_view indent) {
    Writer& out = cx.out;
    if (kind == AttributeKind::Unknown || !cx.mode.modern)
        return;
    showSecondAttribute_jasmin(cx, kind);
    character(out, '\n');
    text(out, indent);
}

void showDebugOutsideCode_jasmin(const PrinterContext& cx, const CodeAttribute& code) {
    Writer& out = cx.out;
    // Every table counts, also those the listing without -m does not write: the JVM reads them all.
    const auto refuse = [&](std::string_view lost, u4 pc, std::string_view directive, u2 value) {
        text(out, "\n    ");
        if (cx.mode.modern) {
            text(out, "; lost: ");
            text(out, lost);
            decimal(out, value);
            text(out, directive == ".line = " ? " at pc " : " from pc ");
            decimal(out, pc);
            text(out, directive == ".line = " ? ", outside the code, which the JVM refuses\n    "
                                                 : ", reaching outside the code, which the JVM refuses\n    ");
        }
        text(out, directive);
        decimal(out, value);
    };
    if (cx.mode.lineNumbers)
        for (const AttributeSlot& a : code.attributes)
            if (a != nullptr && a->kind == AttributeKind::LineNumberTable)
                if (const auto* t = attributeBody<LineNumberTableAttribute>(*a))
                    for (const LineNumberTableEntry& e : t->line_number_table())
                        if (e.start_pc >= code.code_length)
                            return refuse("line ", e.start_pc, ".line = ", e.line_number);
    if (cx.mode.localVariables)
        for (const AttributeSlot& a : code.attributes)
            if (a != nullptr && a->kind == AttributeKind::LocalVariableTable)
                if (const auto* t = attributeBody<LocalVariableTableAttribute>(*a))
                    for (const LocalVariableTableEntry& e : t->local_variable_table())
                        if (e.start_pc >= code.code_length || u4{e.start_pc} + e.length > code.code_length)
                            return refuse("local variable ", e.start_pc, ".var = ", e.index);
}

void showSecondAttribute_jasmin(const PrinterContext& cx, AttributeKind kind) {
    Writer& out = cx.out;
    text(out, "; lost: a second ");
    text(out, kindName_jasmin(kind));
    text(out, ", which the JVM refuses");
}

} // namespace tessor
