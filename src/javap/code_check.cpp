// javap's checks of a method's code, in the order it makes them: the instructions with their
// targets, the exception table, then the line-number and local-variable tables.
#include "javap/code_check.h"

#include "isa/opcodes.h"
#include "reader/later_records.h"

namespace tessor::javap {

namespace {

// The checks run in a fixed order and keep only the first failure, so reordering them changes
// which message is reported. An empty string stands for "no problem yet" throughout, and later
// checks test it before writing their own message. findCodeProblem takes the result of
// instructionProblem, goes on to the exception table, and looks at the attribute tables only when
// both are sound. That split also decides inCode.
std::string outOfRange(std::int64_t bci, u4 codeLength) {
    return "Bytecode offset out of range; bci=" + std::to_string(bci) + ", codeLength=" + std::to_string(codeLength);
}

// The first problem of the instructions, or an empty text.
std::string instructionProblem(const CodeAttribute& code) {
    const u4 length = code.code_length;
    std::string problem;
    const auto target = [&](u4 t) {
        // The target is read as signed so that a jump before the code is reported with its
        // negative offset. With 20 bytes of code, 0xFFFFFFFB gives bci=-5; the sign is tested
        // before the unsigned comparison.
        const auto bci = static_cast<std::int32_t>(t);
        if (problem.empty() && (bci < 0 || static_cast<u4>(bci) >= length))
            problem = outOfRange(bci, length);
    };
    walkCode(instructionSet(true), code.code.data(), length, [&](const Instruction& insn) {
        // The walk goes on to the end of the code after a failure, so later instructions are
        // passed over to keep the first message.
        if (!problem.empty())
            return;
        // A switch whose table does not fit in the code is decoded without its operands.
        if (!insn.fits && (insn.op == OP_TABLESWITCH || insn.op == OP_LOOKUPSWITCH)) {
            // The operands start after the opcode and its padding, at a multiple of four: a switch
            // at offset 5 has two padding bytes and starts at 8. The sum is 64 bits wide so that
            // it cannot wrap.
            const std::uint64_t start = std::uint64_t{insn.offset} + 1 + static_cast<std::uint64_t>(getPadding(insn.offset));
            const u1* p = code.code.data() + (start < length ? start : length);
            const u4 left = start < length ? static_cast<u4>(length - start) : 0;
            // Word 0 is the default target, word 1 is low or npairs, and word 2 is high. A word
            // not wholly inside the code reads as 0: with 8 bytes left, word 1 is read but word 2
            // is not.
            const auto word = [&](u4 k) { return 4 * (k + 1) <= left ? u1tos4(p + 4 * k) : 0; };
            if (insn.op == OP_TABLESWITCH)
                problem = "Invalid tableswitch values low: " + std::to_string(word(1)) + " high: " + std::to_string(word(2));
            else
                problem = "Invalid lookupswitch npairs value: " + std::to_string(word(1));
            return;
        }
        switch (insn.operands) {
        case Operands::Branch:
        case Operands::BranchWide: target(insn.target); return;
        case Operands::TableSwitch:
            if (!insn.fits || insn.sw.high < insn.sw.low) {
                problem = "Invalid tableswitch values low: " + std::to_string(insn.sw.low) +
                          " high: " + std::to_string(insn.sw.high);
                return;
            }
            break;
        case Operands::LookupSwitch:
            if (!insn.fits || insn.sw.npairs < 0) {
                problem = "Invalid lookupswitch npairs value: " + std::to_string(insn.sw.npairs);
                return;
            }
            break;
        default: return;
        }
        // The default target is checked before the cases, so it is the one reported when both are
        // bad.
        target(defaultTarget(insn));
        for (std::int64_t k = 0; k < insn.sw.count && problem.empty(); ++k)
            target(switchTarget(insn, k));
    });
    return problem;
}

} // namespace

// The result is written to problem only when true is returned, and problem must not be null then.
bool findCodeProblem(const CodeAttribute& code, CodeProblem* problem) {
    const u4 length = code.code_length;
    std::string found = instructionProblem(code);
    for (const ExceptionTableEntry& e : code.exception_table()) {
        if (!found.empty())
            break;
        // The end is exclusive and may equal the code length, while start and handler must name a
        // byte inside. With a length of 10, an end of 10 passes and a handler of 10 fails.
        if (e.start_pc >= length)
            found = outOfRange(e.start_pc, length);
        else if (e.end_pc > length)
            found = outOfRange(e.end_pc, length);
        else if (e.handler_pc >= length)
            found = outOfRange(e.handler_pc, length);
    }
    if (!found.empty()) {
        *problem = {found, true};
        return true;
    }
    // With inclusive set, an offset equal to the code length passes, as the bounds of a variable's
    // range may; a line number's start must be below it.
    const auto check = [&](u4 bci, bool inclusive) {
        if (found.empty() && (inclusive ? bci > length : bci >= length))
            found = outOfRange(bci, length);
    };
    for (const AttributeSlot& a : code.attributes) {
        if (a == nullptr)
            continue;
        if (const auto* lnt = attributeBody<LineNumberTableAttribute>(*a))
            for (const LineNumberTableEntry& e : lnt->line_number_table())
                check(e.start_pc, false);
        if (const auto* lvt = attributeBody<LocalVariableTableAttribute>(*a))
            for (const LocalVariableTableEntry& e : lvt->local_variable_table()) {
                check(e.start_pc, true);
                // This is the exclusive end of the variable's range: start 4 and length 6 pass in
                // code of 10 bytes, and length 7 is reported as bci=11.
                check(u4{e.start_pc} + e.length, true);
            }
        if (const auto* lvtt = attributeBody<LocalVariableTypeTableAttribute>(*a))
            for (const LocalVariableTypeTableEntry& e : lvtt->local_variable_type_table()) {
                check(e.start_pc, true);
                check(u4{e.start_pc} + e.length, true);
            }
    }
    if (found.empty())
        return false;
    *problem = {found, false};
    return true;
}

} // namespace tessor::javap
