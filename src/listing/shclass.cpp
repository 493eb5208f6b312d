// The default listing: banner, class line, fields, prototypes, methods, and each
// instruction with its decoded operands and absolute targets.
#include <iterator>

#include "base/out.h"
#include "base/texts.h"
#include "isa/opcodes.h"
#include "listing/constants.h"
#include "listing/later.h"
#include "listing/listing.h"
#include "listing/notation.h"
#include "render/constant_text.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "view/instruction.h"

namespace tessor {

namespace {

// The form of the index is left to the listing's notation; the blank after it and the bracketed
// constant are the same in either case.
void showIndexAndConstant(const ListingContext& cx, const PoolOperand& op) {
    cx.notation.poolIndex(cx, op.index);
    character(cx.out, ' ');
    showOpConstant(cx, op.constant);
}

void showLocal(Writer& out, const char* prefix, unsigned index) {
    text(out, prefix);
    decimal(out, index);
}

// The default listing's operands: the number, the pool index and its constant, locals by
// slot, and targets as absolute offsets.
struct ListingOperands {
    const ListingContext& cx;

    void immediate(std::int32_t value) {
        Writer& out = cx.out;
        character(out, ' ');
        signedNumber(out, value);
    }
    void constant(const PoolOperand& op) { showIndexAndConstant(cx, op); }
    void field(const PoolOperand& op) { showIndexAndConstant(cx, op); }
    void method(const PoolOperand& op) { showIndexAndConstant(cx, op); }
    void classRef(const PoolOperand& op) { showIndexAndConstant(cx, op); }
    // The notation gets the whole operand, with the instruction's count and fourth byte, and so
    // decides alone how they are laid out.
    void interfaceMethod(const PoolOperand& op, u1 count, u1 fourth) {
        cx.notation.interfaceCall(cx, op, count, fourth);
    }
    void dynamic(const PoolOperand& op, u2 reserved) {
        Writer& out = cx.out;
        showIndexAndConstant(cx, op);
        // Shown byte by byte, high byte first: 0x0102 is split into 0x01 and 0x02. The usual zero
        // prints nothing.
        if (reserved != 0) { // two bytes that should be zero
            text(out, " reserved val: \\x");
            hex2(out, reserved >> 8);
            text(out, "\\x");
            hex2(out, reserved & 0xFF);
        }
    }
    void newArray(u1 code) { text(cx.out, arrayTypeWord(code)); }
    // The dimension count stands between the index and the constant, so showIndexAndConstant,
    // which writes the two side by side, does not serve here.
    void multiArray(const PoolOperand& op, u1 dimensions) {
        Writer& out = cx.out;
        cx.notation.poolIndex(cx, op.index);
        text(out, " dim ");
        decimal(out, dimensions);
        character(out, ' ');
        showOpConstant(cx, op.constant);
    }
    void local(u2 slot) { showLocal(cx.out, " local", slot); }
    void increment(u2 slot, std::int32_t by) {
        Writer& out = cx.out;
        showLocal(out, " local", slot);
        text(out, " by ");
        signedNumber(out, by);
    }
    void ret(u2 slot) { showLocal(cx.out, " with local", slot); }
    void branch(u4 target) {
        Writer& out = cx.out;
        character(out, ' ');
        decimal(out, target);
    }
    // Serves both switch forms. A table with low 1 and high 3 begins " 1 to 3: default=", a lookup
    // with two pairs " 2 items: default=". The rows below come from key(k) and target(k) in both
    // cases, so only the heading depends on the form.
    void switchTable(const SwitchOperands& s) {
        Writer& out = cx.out;
        character(out, ' ');
        if (s.sw.table) {
            signedNumber(out, s.sw.low);
            text(out, " to ");
            signedNumber(out, s.sw.high);
        } else {
            signedNumber(out, s.sw.npairs);
            text(out, " items");
        }
        text(out, ": default=");
        decimal(out, s.defaultTarget());
        // The counter is 64 bits wide, so a count derived from a full 32-bit key range cannot
        // overflow it.
        for (std::int64_t k = 0; k < s.sw.count; ++k) {
            text(out, "\n          ");
            signedNumber(out, s.key(k), 5);
            text(out, ": ");
            decimal(out, s.target(k));
        }
    }
};

} // namespace

// Writes the listing from top to bottom. Most printers leave their last line open, so the line
// feeds written here belong to the layout. The kept declarations are created before the context,
// which holds their address, and so outlive it.
void showClassFile_default(const PrinterContext& printer) {
    KeptDeclarations kept;
    const ListingContext cx(printer, &kept);
    Writer& out = cx.out;
    const bool modern = cx.mode.modern;
    // Today's mode has no banner: the listing begins with its first line of its own.
    if (!modern)
        print_info(out);
    const auto* sf = findAttributeBody<SourceFileAttribute>(cx.cf.attributes, AttributeKind::SourceFile);
    if (sf != nullptr) {
        text(out, "Compiled from ");
        showAttributeSourceFile(cx, *sf);
    }
    // The two line feeds end the "Compiled from" line, or follow the banner, and leave a gap. In
    // today's mode without a source file nothing has been written yet, so the listing starts
    // directly with this line.
    text(out, modern && sf == nullptr ? "Major version: " : "\n\nMajor version: ");
    signedNumber(out, cx.cf.major_version);
    text(out, "\nMinor version: ");
    signedNumber(out, cx.cf.minor_version);
    text(out, "\n\n");
    cx.notation.classLine(cx);
    text(out, "\n{\n");
    // The member summary: in the early listing only for a class with fields, today for
    // methods alone too.
    const bool summary = cx.cf.fields_count != 0 || (modern && cx.cf.methods_count != 0);
    if (summary) {
        // Despite its name this also writes the prototypes of the methods, which is why a class
        // without fields can still need the call.
        showFields(cx);
        character(out, '\n');
    }
    if (!cx.mode.fieldsOnly && cx.cf.methods_count != 0) {
        character(out, '\n');
        showMethods(cx);
        character(out, '\n');
    }
    // The class's own sections, set apart from the members by an empty line (none right
    // after the opening brace); the last one's line end comes before the closing brace.
    const bool afterMembers = summary || (!cx.mode.fieldsOnly && cx.cf.methods_count != 0);
    // The call prints the sections and also yields whether a line is left open, so it must stay
    // last in the condition: it runs only in today's mode and only when there are later
    // attributes.
    if (modern && hasLaterAttributes(cx.cf.attributes) && showLaterAttributes(cx, cx.cf.attributes, 0, afterMembers))
        character(out, '\n');
    text(out, "}\n");
}

// The first name continues the current line; each further one goes on a line of its own, indented
// by 15 blanks. Without interfaces nothing is written.
void showInterfaces(const ListingContext& cx) {
    for (std::size_t i = 0; i < cx.cf.interfaces.size(); ++i) {
        if (i == 0) {
            showConstantClass(cx, cx.cf.interfaces[i]);
        } else {
            text(cx.out, ",\n               ");
            showConstant(cx, cx.cf.interfaces[i]);
        }
    }
}

// Writes the fields, then one prototype line per method. The last line stays open and
// showClassFile_default ends it.
void showFields(const ListingContext& cx) {
    Writer& out = cx.out;
    for (std::size_t i = 0; i < cx.cf.fields.size(); ++i) {
        const MemberInfo& f = cx.cf.fields[i];
        text(out, i == 0 ? "    " : "\n    ");
        cx.notation.memberLine(cx, f, false);
        // The value goes between the declaration and its semicolon, so a constant int field of 5
        // ends in " = 5;". A field without the attribute gets the semicolon alone.
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(f.attributes, AttributeKind::ConstantValue)) {
            text(out, " = ");
            showConstant(cx, cv->constantvalue_index);
        }
        character(out, ';');
        cx.notation.afterMember(cx, f, false);
        if (cx.mode.modern)
            showLaterAttributes(cx, f.attributes, 8, true);
    }
    // The methods set apart from the fields by an empty line; without fields they come first.
    const char* before = "    ";
    // This line feed ends the last field's line, and the one in the new prefix then leaves the
    // empty line. Without fields the first prototype starts with blanks only, as no line is open
    // yet.
    if (!cx.cf.fields.empty()) {
        character(out, '\n');
        before = "\n    ";
    }
    for (const MemberInfo& m : cx.cf.methods) {
        text(out, before);
        before = "\n    ";
        cx.notation.memberLine(cx, m, true);
        character(out, ';');
        cx.notation.afterMember(cx, m, true);
    }
}

// Each method prints its heading, its throws list, its code and then, in today's mode, its later
// sections. A method without code, such as an abstract or native one, goes from the throws list
// straight to the sections.
void showMethods(const ListingContext& cx) {
    Writer& out = cx.out;
    for (std::size_t i = 0; i < cx.cf.methods.size(); ++i) {
        const MemberInfo& m = cx.cf.methods[i];
        methodProgress(cx.mode);
        text(out, i == 0 ? "Method " : "\n\nMethod ");
        cx.notation.memberLine(cx, m, true);
        cx.notation.afterMember(cx, m, true);
        character(out, '\n');
        const auto* ex = findAttributeBody<ExceptionsAttribute>(m.attributes, AttributeKind::Exceptions);
        // An Exceptions attribute may be present and empty; it must not print a heading with no
        // classes after it.
        if (ex != nullptr && ex->number_of_exceptions != 0) {
            showAttributeExceptions(cx, *ex);
            character(out, '\n');
        }
        const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code);
        if (code != nullptr)
            showAttributeCode(cx, *code);
        if (cx.mode.modern) {
            // The Code attribute's own sections first, then the method's.
            bool lineOpen = code != nullptr;
            // The state of the line is handed from call to call. After code the line is open,
            // since showAttributeCode ends without a line feed; without code it was closed above.
            // The result of the first call tells the second where it starts.
            if (code != nullptr)
                lineOpen = showLaterAttributes(cx, code->attributes, 0, lineOpen);
            showLaterAttributes(cx, m.attributes, 0, lineOpen);
        }
    }
}

// No line feed comes before offset 0, because the caller has just ended its heading line. The last
// instruction's line stays open.
void showCode(const ListingContext& cx, const CodeAttribute& code) {
    Writer& out = cx.out;
    walkCode(cx.instructions, code.code.data(), code.code_length, [&](const Instruction& insn) {
        if (insn.offset != 0)
            character(out, '\n');
        decimal(out, insn.offset, 5);
        character(out, ' ');
        text(out, mnemonic(cx.instructions, insn.opcode));
        // An instruction that runs past the end of the code shows its offset and mnemonic only, as
        // its operands are not all there. The return leaves just this callback.
        if (!insn.fits)
            return;
        if (insn.widened) {
            character(out, '\n');
            decimal(out, insn.offset + 1, 5);
            character(out, ' ');
            text(out, mnemonic(cx.instructions, insn.op));
        }
        // visitOperands picks the handler that fits the instruction's operands, and the handler
        // appends to the line begun above.
        ListingOperands operands{cx};
        visitOperands(cx.cf, insn, operands);
    });
}

} // namespace tessor
