// The default listing: banner, class line, fields, prototypes, methods, and each
// instruction with its decoded operands and absolute targets.
#include <iterator>

#include "base/options.h"
#include "base/out.h"
#include "base/texts.h"
#include "isa/opcodes.h"
#include "listing/later.h"
#include "listing/listing.h"
#include "listing/notation.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "render/shconst.h"
#include "view/instruction.h"

namespace tessor {

namespace {

void showIndexAndConstant(const PoolOperand& op) {
    listingNotation().poolIndex(op.index);
    outChar(' ');
    showOpConstant(op.constant);
}

void showLocal(const char* prefix, unsigned index) {
    outText(prefix);
    outU(index);
}

// The default listing's operands: the number, the pool index and its constant, locals by
// slot, and targets as absolute offsets.
struct ListingOperands {
    void immediate(std::int32_t value) {
        outChar(' ');
        outD(value);
    }
    void constant(const PoolOperand& op) { showIndexAndConstant(op); }
    void field(const PoolOperand& op) { showIndexAndConstant(op); }
    void method(const PoolOperand& op) { showIndexAndConstant(op); }
    void classRef(const PoolOperand& op) { showIndexAndConstant(op); }
    void interfaceMethod(const PoolOperand& op, u1 count, u1 fourth) {
        listingNotation().interfaceCall(op, count, fourth);
    }
    void dynamic(const PoolOperand& op, u2 reserved) {
        showIndexAndConstant(op);
        if (reserved != 0) { // two bytes that should be zero
            outText(" reserved val: \\x");
            outHex2(reserved >> 8);
            outText("\\x");
            outHex2(reserved & 0xFF);
        }
    }
    void newArray(u1 code) { outText(arrayTypeWord(code)); }
    void multiArray(const PoolOperand& op, u1 dimensions) {
        listingNotation().poolIndex(op.index);
        outText(" dim ");
        outU(dimensions);
        outChar(' ');
        showOpConstant(op.constant);
    }
    void local(u2 slot) { showLocal(" local", slot); }
    void increment(u2 slot, std::int32_t by) {
        showLocal(" local", slot);
        outText(" by ");
        outD(by);
    }
    void ret(u2 slot) { showLocal(" with local", slot); }
    void branch(u4 target) {
        outChar(' ');
        outU(target);
    }
    void switchTable(const SwitchOperands& s) {
        outChar(' ');
        if (s.sw.table) {
            outD(s.sw.low);
            outText(" to ");
            outD(s.sw.high);
        } else {
            outD(s.sw.npairs);
            outText(" items");
        }
        outText(": default=");
        outU(s.defaultTarget());
        for (std::int64_t k = 0; k < s.sw.count; ++k) {
            outText("\n          ");
            outD(s.key(k), 5);
            outText(": ");
            outU(s.target(k));
        }
    }
};

} // namespace

void showClassFile_default(const ClassFile& cf) {
    const bool modern = options & OPT_MODERN;
    // Today's mode has no banner: the listing begins with its first line of its own.
    if (!modern)
        print_info(out);
    const auto* sf = findAttributeBody<SourceFileAttribute>(cf.attributes, AttributeKind::SourceFile);
    if (sf != nullptr) {
        outText("Compiled from ");
        showAttributeSourceFile(cf, *sf);
    }
    outText(modern && sf == nullptr ? "Major version: " : "\n\nMajor version: ");
    outD(cf.major_version);
    outText("\nMinor version: ");
    outD(cf.minor_version);
    outText("\n\n");
    listingNotation().classLine(cf);
    outText("\n{\n");
    const KeptDeclarations keptForThisClass(cf);
    // The member summary: in the early listing only for a class with fields, today for
    // methods alone too.
    const bool summary = cf.fields_count != 0 || (modern && cf.methods_count != 0);
    if (summary) {
        showFields(cf);
        outChar('\n');
    }
    if (!(options & OPT_FIELDS_ONLY) && cf.methods_count != 0) {
        outChar('\n');
        showMethods(cf);
        outChar('\n');
    }
    // The class's own sections, set apart from the members by an empty line (none right
    // after the opening brace); the last one's line end comes before the closing brace.
    const bool afterMembers = summary || (!(options & OPT_FIELDS_ONLY) && cf.methods_count != 0);
    if (modern && hasLaterAttributes(cf.attributes) && showLaterAttributes(cf, cf.attributes, 0, afterMembers))
        outChar('\n');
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
        listingNotation().memberLine(cf, f, false);
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(f.attributes, AttributeKind::ConstantValue)) {
            outText(" = ");
            showConstant(cf, cv->constantvalue_index);
        }
        outChar(';');
        listingNotation().afterMember(cf, f, false);
        if (options & OPT_MODERN)
            showLaterAttributes(cf, f.attributes, 8, true);
    }
    // The methods set apart from the fields by an empty line; without fields they come first.
    const char* before = "    ";
    if (!cf.fields.empty()) {
        outChar('\n');
        before = "\n    ";
    }
    for (const MemberInfo& m : cf.methods) {
        outText(before);
        before = "\n    ";
        listingNotation().memberLine(cf, m, true);
        outChar(';');
        listingNotation().afterMember(cf, m, true);
    }
}

void showMethods(const ClassFile& cf) {
    for (std::size_t i = 0; i < cf.methods.size(); ++i) {
        const MemberInfo& m = cf.methods[i];
        methodProgress();
        outText(i == 0 ? "Method " : "\n\nMethod ");
        listingNotation().memberLine(cf, m, true);
        listingNotation().afterMember(cf, m, true);
        outChar('\n');
        const auto* ex = findAttributeBody<ExceptionsAttribute>(m.attributes, AttributeKind::Exceptions);
        if (ex != nullptr && ex->number_of_exceptions != 0) {
            showAttributeExceptions(cf, *ex);
            outChar('\n');
        }
        const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code);
        if (code != nullptr)
            showAttributeCode(cf, *code);
        if (options & OPT_MODERN) {
            // The Code attribute's own sections first, then the method's.
            bool lineOpen = code != nullptr;
            if (code != nullptr)
                lineOpen = showLaterAttributes(cf, code->attributes, 0, lineOpen);
            showLaterAttributes(cf, m.attributes, 0, lineOpen);
        }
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
        }
        ListingOperands operands;
        visitOperands(cf, insn, operands);
    });
}

} // namespace tessor
