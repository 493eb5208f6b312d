// The JSON handlers of the six attribute kinds of the early format; a Code attribute's code
// as one object per instruction, with its operands decoded and its pool index resolved.
#include <array>
#include <string_view>

#include "isa/opcodes.h"
#include "json/json_visitor.h"
#include "view/instruction.h"

namespace tessor {

void JsonVisitor::body(const AttributeHead&, const SourceFileAttribute& r) {
    beginObject(k.j);
    refField(k, "sourcefile", r.sourcefile_index);
    endObject(k.j);
}

void JsonVisitor::body(const AttributeHead&, const ConstantValueAttribute& r) {
    beginObject(k.j);
    refField(k, "constantvalue", r.constantvalue_index);
    endObject(k.j);
}

namespace {

// The mnemonic of each opcode, looked up once: empty for one the instruction set leaves
// undefined.
const std::array<std::string_view, 256>& mnemonics() {
    static const std::array<std::string_view, 256> table = [] {
        std::array<std::string_view, 256> t;
        for (unsigned op = 0; op < 256; ++op)
            t[op] = standardMnemonic(static_cast<u1>(op));
        return t;
    }();
    return table;
}

// The opcode by its mnemonic, which names it; an opcode the instruction set leaves undefined
// has none (null), and its number stands under numberKey.
void opcodeFields(JsonOut& j, std::string_view mnemonicKey, std::string_view numberKey, u1 op) {
    key(j, mnemonicKey);
    if (std::string_view m = mnemonics()[op]; !m.empty()) {
        valueWord(j, m);
    } else {
        valueNull(j);
        field(j, numberKey, op);
    }
}

// The instruction's own keys after offset, opcode and mnemonic: its operands, each pool
// index raw and resolved.
struct JsonOperands {
    JsonWalk& k;

    // A number under name (the free field, which the member of that name hides).
    void number(std::string_view name, std::uint64_t v) { tessor::field(k.j, name, v); }

    void index(const PoolOperand& op) {
        key(k.j, "index");
        ref(k, op.index, op.constant);
    }
    void immediate(std::int32_t value) {
        key(k.j, "value");
        valueSigned(k.j, value);
    }
    void constant(const PoolOperand& op) { index(op); }
    void field(const PoolOperand& op) { index(op); }
    void method(const PoolOperand& op) { index(op); }
    void classRef(const PoolOperand& op) { index(op); }
    void interfaceMethod(const PoolOperand& op, u1 count, u1 reserved) {
        index(op);
        number("count", count);
        number("reserved", reserved);
    }
    void dynamic(const PoolOperand& op, u2 reserved) {
        index(op);
        number("reserved", reserved);
    }
    void newArray(u1 code) { number("atype", code); }
    void multiArray(const PoolOperand& op, u1 dimensions) {
        index(op);
        number("dimensions", dimensions);
    }
    void local(u2 slot) { number("local", slot); }
    void ret(u2 slot) { local(slot); }
    void increment(u2 slot, std::int32_t by) {
        local(slot);
        immediate(by);
    }
    void branch(u4 target) { number("target", target); }
    void switchTable(const SwitchOperands& s) {
        JsonOut& j = k.j;
        key(j, "padding");
        beginArray(j);
        for (u4 p = 0; p < s.paddingLength; ++p)
            valueUnsigned(j, s.paddingByte(p));
        endArray(j);
        number("default", s.defaultTarget());
        if (s.sw.table) {
            key(j, "low");
            valueSigned(j, s.sw.low);
            key(j, "high");
            valueSigned(j, s.sw.high);
            key(j, "targets");
            beginArray(j);
            for (std::int64_t r = 0; r < s.sw.count; ++r)
                valueUnsigned(j, s.target(r));
            endArray(j);
        } else {
            key(j, "npairs");
            valueSigned(j, s.sw.npairs);
            key(j, "pairs");
            beginArray(j);
            for (std::int64_t r = 0; r < s.sw.count; ++r) {
                beginObject(j);
                key(j, "match");
                valueSigned(j, s.key(r));
                number("target", s.target(r));
                endObject(j);
            }
            endArray(j);
        }
    }
};

// The opening of an instruction's object, its offset and mnemonic, put in place at once; false
// where the buffer lacks room or the opcode has no mnemonic.
bool putInstructionHead(JsonOut& j, const Instruction& insn) {
    const std::string_view m = mnemonics()[insn.opcode];
    char* d = room(j.w, 48 + m.size());
    if (d == nullptr || m.empty())
        return false;
    Put p{d};
    if (!j.fresh)
        p.byte(',');
    p.run("{\"offset\":");
    p.number(insn.offset);
    p.run(",\"mnemonic\":\"");
    p.run(m);
    p.byte('"');
    done(j.w, p.d);
    j.fresh = false;
    j.open.push_back('}');
    return true;
}

void instruction(JsonWalk& k, const Instruction& insn, std::span<const u1> code) {
    JsonOut& j = k.j;
    if (!putInstructionHead(j, insn)) {
        beginObject(j);
        field(j, "offset", insn.offset);
        opcodeFields(j, "mnemonic", "opcode", insn.opcode);
    }
    if (!insn.fits) {
        // The last instruction runs past the code: its bytes as they stand.
        key(j, "truncated");
        valueBase64(j, code.subspan(insn.offset));
    } else {
        if (insn.widened)
            opcodeFields(j, "modified_mnemonic", "modified_opcode", insn.op);
        JsonOperands operands{k};
        visitOperands(k.cf, insn, operands);
    }
    endObject(j);
}

} // namespace

void JsonVisitor::beginCode(const AttributeHead&, const CodeAttribute& c, std::span<const u1> code) {
    beginObject(k.j);
    field(k.j, "max_stack", c.max_stack);
    field(k.j, "max_locals", c.max_locals);
    field(k.j, "code_length", c.code_length);
    key(k.j, "code");
    beginArray(k.j);
    walkCode(instructionSet(k.mode.modern), code.data(), c.code_length,
             [&](const Instruction& insn) { instruction(k, insn, code); });
    endArray(k.j);
}

void JsonVisitor::exceptionTable(std::span<const ExceptionTableEntry> rows) {
    key(k.j, "exception_table");
    beginArray(k.j);
    for (const ExceptionTableEntry& e : rows) {
        beginObject(k.j);
        field(k.j, "start_pc", e.start_pc);
        field(k.j, "end_pc", e.end_pc);
        field(k.j, "handler_pc", e.handler_pc);
        refField(k, "catch_type", e.catch_type);
        endObject(k.j);
    }
    endArray(k.j);
}

void JsonVisitor::table(const AttributeHead&, const ExceptionsAttribute&, std::span<const u2> rows) {
    refListObject(k, "exception_index_table", rows);
}

void JsonVisitor::table(const AttributeHead&, const LineNumberTableAttribute&, std::span<const LineNumberTableEntry> rows) {
    rowsObject(k, "line_number_table", rows, [](JsonWalk& w, const LineNumberTableEntry& e) {
        static constexpr std::string_view names[] = {"start_pc", "line_number"};
        numberRow(w.j, names, {e.start_pc, e.line_number});
    });
}

void JsonVisitor::table(const AttributeHead&, const LocalVariableTableAttribute&,
                        std::span<const LocalVariableTableEntry> rows) {
    rowsObject(k, "local_variable_table", rows, [](JsonWalk& w, const LocalVariableTableEntry& e) {
        localVariableRow(w, e.start_pc, e.length, e.name_index, "descriptor", e.descriptor_index, e.index);
    });
}

} // namespace tessor
