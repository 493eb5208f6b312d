// The JSON handlers of the six attribute kinds of the early format; a Code attribute's code
// as one object per instruction, with its operands decoded and its pool index resolved.
#include "isa/opcodes.h"
#include "json/json_bodies.h"
#include "view/instruction.h"

namespace tessor {

bool decodeBody_json(JsonWalk& k, u4, const SourceFileAttribute*) {
    beginObject(k.j);
    const bool ok = refField(k, "sourcefile");
    endObject(k.j);
    return ok;
}

bool decodeBody_json(JsonWalk& k, u4, const ConstantValueAttribute*) {
    beginObject(k.j);
    const bool ok = refField(k, "constantvalue");
    endObject(k.j);
    return ok;
}

namespace {

// The opcode by its mnemonic, which names it; an opcode the instruction set leaves undefined
// has none (null), and its number stands under numberKey.
void opcodeFields(JsonOut& j, std::string_view mnemonicKey, std::string_view numberKey, u1 op) {
    key(j, mnemonicKey);
    if (std::string_view m = standardMnemonic(op); !m.empty()) {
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

void instruction(JsonWalk& k, const Instruction& insn, std::span<const u1> code) {
    JsonOut& j = k.j;
    beginObject(j);
    field(j, "offset", insn.offset);
    opcodeFields(j, "mnemonic", "opcode", insn.opcode);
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

bool decodeBody_json(JsonWalk& k, u4, const CodeAttribute*) {
    beginObject(k.j);
    u4 codeLength = 0;
    if (!wordField(k, "max_stack") || !wordField(k, "max_locals") || !dword(k, codeLength))
        return false;
    field(k.j, "code_length", codeLength);
    const std::span<const u1> code = takeBytes(k, codeLength);
    if (k.status != STATUS_OK)
        return false;
    key(k.j, "code");
    beginArray(k.j);
    walkCode(instructionSet(k.mode.modern), code.data(), codeLength, [&](const Instruction& insn) { instruction(k, insn, code); });
    endArray(k.j);
    u2 count = 0, attributes = 0;
    if (!word(k, count))
        return false;
    key(k.j, "exception_table");
    beginArray(k.j);
    for (u2 i = 0; i < count; ++i) {
        beginObject(k.j);
        if (!wordField(k, "start_pc") || !wordField(k, "end_pc") || !wordField(k, "handler_pc") ||
            !refField(k, "catch_type"))
            return false;
        endObject(k.j);
    }
    endArray(k.j);
    if (!word(k, attributes) || !attributeList(k, attributes))
        return false;
    endObject(k.j);
    return true;
}

bool countedRefList(JsonWalk& k, std::string_view name) {
    return listObject(
        k, name,
        [&] {
            u2 index = 0;
            if (!word(k, index))
                return false;
            ref(k, index);
            return true;
        },
        false);
}

bool decodeBody_json(JsonWalk& k, u4, const ExceptionsAttribute*) { return countedRefList(k, "exception_index_table"); }

namespace {

// A row of numbers alone (a line number table's), put in place whole where the buffer has
// room for size bytes; a row cut short by the end of the input is left open as it would be
// written key by key.
bool numberRow(JsonWalk& k, std::initializer_list<std::string_view> columns, char* d) {
    Put p{d};
    if (!k.j.fresh)
        p.byte(',');
    p.byte('{');
    bool first = true;
    for (std::string_view c : columns) {
        u2 v = 0;
        if (!word(k, v)) {
            done(k.j.w, p.d);
            k.j.open.push_back('}');
            k.j.fresh = first;
            return false;
        }
        p.run(first ? "\"" : ",\"");
        first = false;
        p.run(c);
        p.run("\":");
        p.number(v);
    }
    p.byte('}');
    done(k.j.w, p.d);
    k.j.fresh = false;
    return true;
}

} // namespace

bool rowTable(JsonWalk& k, std::string_view name, std::initializer_list<std::string_view> columns) {
    bool numbers = true;
    std::size_t size = 3; // a comma and the braces
    for (std::string_view c : columns) {
        numbers = numbers && c.back() != '!';
        size += c.size() + 9; // a comma, the quotes, a colon and five digits
    }
    return listObject(
        k, name,
        [&] {
            if (char* d = numbers ? room(k.j.w, size) : nullptr)
                return numberRow(k, columns, d);
            beginObject(k.j);
            for (std::string_view c : columns) {
                const bool isRef = c.back() == '!';
                if (!(isRef ? refField(k, c.substr(0, c.size() - 1)) : wordField(k, c)))
                    return false;
            }
            endObject(k.j);
            return true;
        },
        false);
}

bool decodeBody_json(JsonWalk& k, u4, const LineNumberTableAttribute*) {
    return rowTable(k, "line_number_table", {"start_pc", "line_number"});
}

bool decodeBody_json(JsonWalk& k, u4, const LocalVariableTableAttribute*) {
    return rowTable(k, "local_variable_table", {"start_pc", "length", "name!", "descriptor!", "index"});
}

} // namespace tessor
