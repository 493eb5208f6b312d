// The default listing: banner, class line, fields, prototypes, methods, and each
// instruction with its decoded operands and absolute targets.
#include "driver/options.h"
#include "driver/texts.h"
#include "isa/opcodes.h"
#include "listing/listing.h"
#include "render/descriptors.h"
#include "render/out.h"
#include "render/shconst.h"

namespace tessor {

namespace {

// Name and descriptor of a member as "type name(params)" (methods) or "type name" (fields).
void showMemberHead(const ClassFile& cf, const MemberInfo& m, bool method) {
    showAccessFlags(m.access_flags);
    showDescriptorNoArgs(cf, m.descriptor_index);
    outChar(' ');
    showConstantUtf8(cf, m.name_index, 0);
    if (method) {
        outChar('(');
        showDescriptorArgs(cf, m.descriptor_index);
        outChar(')');
    }
}

void showTarget(u4 target) {
    outChar(' ');
    outU(target);
}

void showIndexAndConstant(const ClassFile& cf, unsigned index) {
    outText(" #");
    outU(index);
    outChar(' ');
    showOpConstant(cf, static_cast<u2>(index));
}

void showLocal(const char* prefix, unsigned index) {
    outText(prefix);
    outU(index);
}

void showWideOperands(const Instruction& insn) {
    const u1* p = insn.operands;
    switch (operandsOf(insn.op)) {
    case Operands::Local: showLocal(" local", static_cast<unsigned>(u1tou2(p))); return;
    case Operands::Ret: showLocal(" with local", static_cast<unsigned>(u1tou2(p))); return;
    case Operands::Increment:
        showLocal(" local", static_cast<unsigned>(u1tou2(p)));
        outText(" by ");
        outD(u1tos2(p + 2));
        return;
    default: return;
    }
}

void showSwitch(const Instruction& insn) {
    const Switch sw = decodeSwitch(insn);
    const u4 s = insn.offset;
    outChar(' ');
    if (sw.table) {
        outD(sw.low);
        outText(" to ");
        outD(sw.high);
    } else {
        outD(sw.npairs);
        outText(" items");
    }
    outText(": default=");
    outU(s + static_cast<u4>(sw.dflt));
    for (std::int64_t k = 0; k < sw.count; ++k) {
        outText("\n          ");
        outD(switchKey(sw, k), 5);
        outText(": ");
        outU(s + static_cast<u4>(switchJump(sw, k)));
    }
}

void showOperands(const ClassFile& cf, const Instruction& insn) {
    const u1* p = insn.operands;
    switch (operandsOf(insn.op)) {
    case Operands::None: return;
    case Operands::SignedByte:
        outChar(' ');
        outD(static_cast<std::int8_t>(p[0]));
        return;
    case Operands::SignedShort:
        outChar(' ');
        outD(u1tos2(p));
        return;
    case Operands::PoolByte: showIndexAndConstant(cf, p[0]); return;
    case Operands::PoolShort:
    case Operands::FieldRef:
    case Operands::MethodRef:
    case Operands::ClassRef: showIndexAndConstant(cf, static_cast<unsigned>(u1tou2(p))); return;
    case Operands::Local: showLocal(" local", p[0]); return;
    case Operands::Increment:
        showLocal(" local", p[0]);
        outText(" by ");
        outD(static_cast<std::int8_t>(p[1]));
        return;
    case Operands::Branch:
    case Operands::BranchWide: showTarget(branchTarget(insn)); return;
    case Operands::Ret: showLocal(" with local", p[0]); return;
    case Operands::TableSwitch:
    case Operands::LookupSwitch: showSwitch(insn); return;
    case Operands::InterfaceRef:
        outText(" (");
        outU(p[2]);
        outText(p[2] == 1 ? " arg)" : " args)");
        showIndexAndConstant(cf, static_cast<unsigned>(u1tou2(p)));
        outText(" reserved val: \\x");
        hex2(out, p[3]);
        return;
    case Operands::ArrayType: outText(arrayTypeWord(p[0])); return;
    case Operands::MultiArray:
        outText(" #");
        outU(static_cast<unsigned>(u1tou2(p)));
        outText(" dim ");
        outU(p[2]);
        outChar(' ');
        showOpConstant(cf, static_cast<u2>(u1tou2(p)));
        return;
    }
}

} // namespace

void showClassFile_default(const ClassFile& cf) {
    print_info(out);
    if (const auto* sf = findAttributeBody<SourceFileAttribute>(cf, cf.attributes, "SourceFile")) {
        outText("Compiled from ");
        showAttributeSourceFile(cf, *sf);
    }
    outText("\n\nMajor version: ");
    outD(cf.major_version);
    outText("\nMinor version: ");
    outD(cf.minor_version);
    outText("\n\n");
    showAccessFlags(cf.access_flags);
    outText(cf.access_flags & ACC_INTERFACE ? "interface " : "class ");
    showConstant(cf, cf.this_class);
    outText(" extends ");
    if (cf.super_class != 0)
        showConstant(cf, cf.super_class);
    else
        outText("java.lang.Object");
    if (cf.interfaces_count != 0) {
        outText("\n    implements ");
        showInterfaces(cf);
    }
    outText("\n{\n");
    if (cf.fields_count != 0) {
        showFields(cf);
        outChar('\n');
    }
    if (!(options & OPT_FIELDS_ONLY) && cf.methods_count != 0) {
        outChar('\n');
        showMethods(cf);
        outChar('\n');
    }
    outText("}\n");
}

void showInterfaces(const ClassFile& cf) {
    for (std::size_t i = 0; i < cf.interfaces.size(); ++i) {
        if (i == 0) {
            showConstantClass(cf, cf.interfaces[i]);
        } else {
            outText(",\n               ");
            showConstant(cf, cf.interfaces[i]);
        }
    }
}

void showFields(const ClassFile& cf) {
    for (std::size_t i = 0; i < cf.fields.size(); ++i) {
        const MemberInfo& f = cf.fields[i];
        outText(i == 0 ? "    " : "\n    ");
        showMemberHead(cf, f, false);
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(cf, f.attributes, "ConstantValue")) {
            outText(" = ");
            showConstant(cf, cv->constantvalue_index);
        }
        outChar(';');
    }
    outChar('\n');
    for (const MemberInfo& m : cf.methods) {
        outText("\n    ");
        showMemberHead(cf, m, true);
        outChar(';');
    }
}

void showMethods(const ClassFile& cf) {
    for (std::size_t i = 0; i < cf.methods.size(); ++i) {
        const MemberInfo& m = cf.methods[i];
        if (options & OPT_VERBOSE)
            text(err, ".");
        outText(i == 0 ? "Method " : "\n\nMethod ");
        showMemberHead(cf, m, true);
        outChar('\n');
        const auto* ex = findAttributeBody<ExceptionsAttribute>(cf, m.attributes, "Exceptions");
        if (ex != nullptr && ex->number_of_exceptions != 0) {
            showAttributeExceptions(cf, *ex);
            outChar('\n');
        }
        if (const auto* code = findAttributeBody<CodeAttribute>(cf, m.attributes, "Code"))
            showAttributeCode(cf, *code);
    }
}

void showCode(const ClassFile& cf, const CodeAttribute& code) {
    walkCode(code.code.data(), code.code_length, [&](const Instruction& insn) {
        if (insn.offset != 0)
            outChar('\n');
        outU(insn.offset, 5);
        outChar(' ');
        outText(mnemonic(insn.opcode));
        if (!insn.fits)
            return;
        if (insn.widened) {
            outChar('\n');
            outU(insn.offset + 1, 5);
            outChar(' ');
            outText(mnemonic(insn.op));
            showWideOperands(insn);
            return;
        }
        showOperands(cf, insn);
    });
}

void showOpConstant(const ClassFile& cf, u2 index) {
    static constexpr std::string_view kinds[] = {{},   "\"",     "",        "Int ",   "Float ",
                                        "Long ",   "Double ", "Class ", "String ", "Field ",
                                        "Method ", "InterfaceMethod ", "NameAndType "};
    const ConstantPoolEntry* e = poolEntry(cf, index);
    const u1 tag = e != nullptr ? e->tag : 0;
    outChar('<');
    if (tag >= 1 && tag <= 12) {
        outText(kinds[tag]);
    } else {
        outText("Unknown: ");
        outU(tag);
    }
    showConstant(cf, index);
    if (tag == 1)
        outChar('"');
    outChar('>');
}

} // namespace tessor
