// javap's code listing: "Code:", one line per instruction with its operands and the comment
// naming the constant it refers to, the exception table, and, with -l, the line number and
// local variable tables (with -v every attribute of the code, printed by the verbose part).
#include "isa/opcodes.h"
#include "javap/code_check.h"
#include "javap/printer.h"
#include "render/constant_text.h"
#include "view/instruction.h"

namespace tessor::javap {

namespace {

// printCode drives the listing: it asks findCodeProblem about the code first, then either writes
// an error line or walks the instructions through printInstruction. That hands an instruction's
// operands to an OperandWriter by way of visitOperands, and operands naming a constant end in
// appendConstantComment at this column. The exception table and the code's attributes come last,
// unless the problem lay in the code itself. Output goes to the Text of the shared Printer, whose
// stopped and failed members carry a fatal problem back to the caller.
constexpr std::size_t CODE_COMMENT_COLUMN = 46;

std::string_view thisClassName(const ClassFile& cf) { return classNameAt(cf, cf.this_class); }

// A view with null data, as a default-constructed one has, writes nothing. An empty view over real
// storage still goes to appendShown.
void appendText(Text& t, std::string_view s) {
    if (s.data() != nullptr)
        appendShown(t, s);
}

// The name passes through the name check, while the descriptor is written as text without it.
void appendNameAndType(Text& t, const ConstantView& v) {
    appendCheckedName(t, v.name, false);
    t << ':';
    appendText(t, v.descriptor);
}

// The operands of one instruction as javap writes them after its mnemonic.
struct OperandWriter {
    const Printer& p;
    const Instruction& insn;
    Text& t = p.t;

    void pool(const PoolOperand& op) {
        t << '#' << static_cast<unsigned>(op.index);
    }
    // The caller has already written the operand, so this only moves to the comment column.
    // Passing false asks for the kind word, such as "Method ", before the constant's text.
    void comment(u2 index) {
        t.tabTo(CODE_COMMENT_COLUMN);
        t << "// ";
        appendConstantComment(p, index, false);
    }
    void immediate(std::int32_t v) { t << static_cast<std::int64_t>(v); }
    void constant(const PoolOperand& op) {
        pool(op);
        comment(op.index);
    }
    void field(const PoolOperand& op) { constant(op); }
    void method(const PoolOperand& op) { constant(op); }
    // The count follows the pool number after a comma and two spaces, as in "#5,  2". The last
    // operand is accepted because the visitor's interface has it, but it is not shown.
    void interfaceMethod(const PoolOperand& op, u1 count, u1) {
        pool(op);
        t << ",  " << static_cast<unsigned>(count);
        comment(op.index);
    }
    // The second operand is not read: the listing has a fixed 0 in its place.
    void dynamic(const PoolOperand& op, u2) {
        pool(op);
        t << ",  0";
        comment(op.index);
    }
    void classRef(const PoolOperand& op) { constant(op); }
    void newArray(u1 code) { t << arrayTypeWord(code); }
    void multiArray(const PoolOperand& op, u1 dimensions) {
        pool(op);
        t << ",  " << static_cast<unsigned>(dimensions);
        comment(op.index);
    }
    void local(u2 slot) { t << static_cast<unsigned>(slot); }
    void increment(u2 slot, std::int32_t by) { t << static_cast<unsigned>(slot) << ", " << static_cast<std::int64_t>(by); }
    void ret(u2 slot) { local(slot); }
    // The target is held unsigned but shown signed, so a branch to before the start of the code
    // reads as a negative offset: 0xFFFFFFFB prints as -5.
    void branch(u4 target) { t << static_cast<std::int64_t>(static_cast<std::int32_t>(target)); }
    void switchTable(const SwitchOperands& s) {
        // A table switch is headed by its range of keys, a lookup switch by its number of pairs.
        if (s.sw.table)
            t << "{ // " << static_cast<std::int64_t>(s.sw.low) << " to " << static_cast<std::int64_t>(s.sw.high);
        else
            t << "{ // " << static_cast<std::int64_t>(s.sw.npairs);
        t.endLine();
        for (std::int64_t k = 0; k < s.sw.count; ++k) {
            t << "            ";
            t.rightNumber(s.key(k), 12);
            t << ": " << static_cast<std::int64_t>(static_cast<std::int32_t>(s.target(k)));
            t.endLine();
        }
        t << "                 default: " << static_cast<std::int64_t>(static_cast<std::int32_t>(s.defaultTarget()));
        t.endLine();
        // The line is left open after the brace because printInstruction ends it, as it does for
        // other operands.
        t << "            }";
    }
};

// javap writes jsr, jsr_w and ret without their operands.
bool hasOperands(const Instruction& insn) {
    constexpr u1 OP_JSR = 168, OP_RET = 169, OP_JSR_W = 201;
    if (insn.op == OP_JSR || insn.op == OP_RET || insn.op == OP_JSR_W)
        return false;
    // A wide prefix is listed by its mnemonic alone, like an instruction without operands.
    return insn.operands != Operands::None && insn.operands != Operands::Wide;
}

void printInstruction(const Printer& p, const Instruction& insn) {
    Text& t = p.t;
    t << "      ";
    t.rightNumber(insn.offset, 4);
    t << ": ";
    std::string name(standardMnemonic(insn.op));
    if (insn.widened)
        name += "_w";
    // An instruction that does not fit in the code has no complete operands to visit, so only its
    // mnemonic is written. The mnemonic is padded only further down, which keeps this short form
    // free of trailing blanks.
    if (!hasOperands(insn) || !insn.fits) {
        t << name;
        t.endLine();
        return;
    }
    t.left(name, 13);
    t << ' ';
    OperandWriter w{p, insn};
    visitOperands(p.cf, insn, w);
    t.endLine();
}

void printExceptionTable(const Printer& p, const CodeAttribute& code) {
    // An empty table leaves out the heading too.
    if (code.exception_table().empty())
        return;
    Text& t = p.t;
    t << "      Exception table:";
    t.endLine();
    t << "         from    to  target type";
    t.endLine();
    for (const ExceptionTableEntry& e : code.exception_table()) {
        t << "         ";
        t.rightNumber(e.start_pc, 5);
        t << ' ';
        t.rightNumber(e.end_pc, 5);
        t << ' ';
        t.rightNumber(e.handler_pc, 5);
        t << "   ";
        // Catch type 0 is not a constant index: it marks a handler for every exception, so it must
        // be tested before the class name is looked up.
        if (e.catch_type == 0) {
            t << "any";
        } else {
            t << "Class ";
            appendText(t, classNameAt(p.cf, e.catch_type));
        }
        t.endLine();
    }
}

} // namespace

// The owner is dropped when it is the class being listed, unless ownerAlways is set. Within p/A, a
// call to its own run gives "run:()V", while one to p/B gives "p/B.run:()V".
void appendMemberComment(const Printer& p, const ConstantView& v, bool ownerAlways) {
    Text& t = p.t;
    if (ownerAlways || v.owner != thisClassName(p.cf)) {
        appendCheckedName(t, v.owner, true);
        t << '.';
    }
    appendNameAndType(t, v);
}

// With inPool set, the kind word is left out and members are written with their owner even when
// that is this class. Code comments pass false and get both the kind word and the shortened owner.
void appendConstantComment(const Printer& p, u2 index, bool inPool) {
    Text& t = p.t;
    const ConstantView v = resolveConstant(p.cf, index);
    switch (v.tag) {
    // These tags write nothing, so an operand that refers to one is followed by a bare "// ".
    case CONSTANT_Empty:
    case CONSTANT_Utf8:
    case CONSTANT_Unicode: return;
    case CONSTANT_Integer:
        // Narrowing to 32 bits before widening restores the sign: a stored 0xFFFFFFFF prints as
        // -1, not 4294967295.
        t << (inPool ? "" : "int ") << static_cast<std::int64_t>(static_cast<std::int32_t>(v.value));
        return;
    case CONSTANT_Float: t << (inPool ? "" : "float ") << javaFloat(static_cast<std::uint32_t>(v.value)) << 'f'; return;
    case CONSTANT_Long: t << (inPool ? "" : "long ") << static_cast<std::int64_t>(v.value) << 'l'; return;
    case CONSTANT_Double: t << (inPool ? "" : "double ") << javaDouble(v.value) << 'd'; return;
    case CONSTANT_Class:
        t << (inPool ? "" : "class ");
        appendCheckedName(t, v.text, true);
        return;
    case CONSTANT_String:
        t << (inPool ? "" : "String ");
        appendPoolString(t, v.text);
        return;
    case CONSTANT_Fieldref:
        t << (inPool ? "" : "Field ");
        appendMemberComment(p, v, inPool);
        return;
    case CONSTANT_Methodref:
        t << (inPool ? "" : "Method ");
        appendMemberComment(p, v, inPool);
        return;
    case CONSTANT_InterfaceMethodref:
        t << (inPool ? "" : "InterfaceMethod ");
        appendMemberComment(p, v, inPool);
        return;
    case CONSTANT_NameAndType: appendNameAndType(t, v); return;
    case CONSTANT_MethodHandle:
        t << (inPool ? "" : "MethodHandle ") << referenceKindName(v.reference_kind) << ' ';
        // A method handle names the owner in both forms, even when the member belongs to this
        // class.
        appendMemberComment(p, v, true);
        return;
    case CONSTANT_MethodType:
        // In the pool form a single space stands where the kind word would be, unlike the other
        // constants, which put nothing there.
        t << (inPool ? " " : "MethodType ");
        appendText(t, v.text);
        return;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        if (!inPool)
            t << (v.tag == CONSTANT_Dynamic ? "Dynamic " : "InvokeDynamic ");
        // The number here is the bootstrap value and not a constant index, giving text such as
        // "#0:run:()V".
        t << '#' << static_cast<unsigned>(v.bootstrap) << ':';
        appendNameAndType(t, v);
        return;
    case CONSTANT_Module: appendCheckedName(t, v.text, false); return;
    case CONSTANT_Package:
        appendText(t, v.text);
        return;
    }
}

void printCode(const Printer& p, const MemberInfo& method, const CodeAttribute& code) {
    Text& t = p.t;
    t << "    Code:";
    t.endLine();
    // The verbose head comes before the check, so it appears even when the code is then found bad.
    if (p.options.verbose)
        printCodeHeadVerbose(p, method, code);
    // Code that fails javap's checks gets its error line in place of the instructions; a
    // failure in the code itself ends the class there.
    CodeProblem problem;
    if (findCodeProblem(code, &problem)) {
        t << "Error: error at or after address 0: " << problem.message;
        t.endLine();
        // Only a problem in the instructions or exception table returns early. One in a
        // line-number or local-variable table replaces the instructions but still lets the
        // exception table and attributes below be written.
        if (problem.inCode) {
            p.stopped = true;
            // The verbose view puts the second error line and the closing brace into the listing
            // itself and leaves failed alone. The other views report to diagnostics and set
            // failed.
            if (p.options.verbose) {
                t << "Error: " << problem.message;
                t.endLine();
                t << "  }";
                t.endLine();
            } else {
                p.failed = true;
                text(p.diagnostics, "Error: Fatal error: ");
                text(p.diagnostics, problem.message);
                text(p.diagnostics, "\n");
            }
            return;
        }
    } else {
        walkCode(instructionSet(true), code.code.data(), code.code_length, [&](const Instruction& insn) { printInstruction(p, insn); });
    }
    printExceptionTable(p, code);
    printCodeAttributes(p, method, code);
}

} // namespace tessor::javap
