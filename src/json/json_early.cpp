// The JSON handlers of the six attribute kinds of the early format; a Code attribute's code
// as one object per instruction, with its operands decoded and its pool index resolved.
#include "isa/opcodes.h"
#include "json/json_bodies.h"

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

// The instruction's own keys after offset, opcode and mnemonic, by its operand form.
void operandFields(JsonWalk& k, const Instruction& insn, std::span<const u1> code) {
    JsonOut& j = k.j;
    switch (insn.operands) {
    case Operands::None:
    case Operands::Wide: break;
    case Operands::SignedByte:
    case Operands::SignedShort:
        key(j, "value");
        valueSigned(j, insn.value);
        break;
    case Operands::PoolByte:
    case Operands::PoolShort:
    case Operands::FieldRef:
    case Operands::MethodRef:
    case Operands::ClassRef:
        key(j, "index");
        ref(k, insn.index);
        break;
    case Operands::InterfaceRef:
        key(j, "index");
        ref(k, insn.index);
        field(j, "count", insn.count);
        field(j, "reserved", insn.reserved);
        break;
    case Operands::InvokeDynamic:
        key(j, "index");
        ref(k, insn.index);
        field(j, "reserved", insn.reserved);
        break;
    case Operands::Local:
    case Operands::Ret: field(j, "local", insn.local); break;
    case Operands::Increment:
        field(j, "local", insn.local);
        key(j, "value");
        valueSigned(j, insn.value);
        break;
    case Operands::Branch:
    case Operands::BranchWide: field(j, "target", insn.target); break;
    case Operands::TableSwitch:
    case Operands::LookupSwitch: {
        key(j, "padding");
        beginArray(j);
        for (u4 p = insn.offset + 1; p < insn.offset + 1 + static_cast<u4>(getPadding(insn.offset)); ++p)
            valueUnsigned(j, code[p]);
        endArray(j);
        field(j, "default", defaultTarget(insn));
        if (insn.sw.table) {
            key(j, "low");
            valueSigned(j, insn.sw.low);
            key(j, "high");
            valueSigned(j, insn.sw.high);
            key(j, "targets");
            beginArray(j);
            for (std::int64_t r = 0; r < insn.sw.count; ++r)
                valueUnsigned(j, switchTarget(insn, r));
            endArray(j);
        } else {
            key(j, "npairs");
            valueSigned(j, insn.sw.npairs);
            key(j, "pairs");
            beginArray(j);
            for (std::int64_t r = 0; r < insn.sw.count; ++r) {
                beginObject(j);
                key(j, "match");
                valueSigned(j, switchKey(insn.sw, r));
                field(j, "target", switchTarget(insn, r));
                endObject(j);
            }
            endArray(j);
        }
        break;
    }
    case Operands::ArrayType: field(j, "atype", insn.count); break;
    case Operands::MultiArray:
        key(j, "index");
        ref(k, insn.index);
        field(j, "dimensions", insn.count);
        break;
    }
}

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
        operandFields(k, insn, code);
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
    walkCode(code.data(), codeLength, [&](const Instruction& insn) { instruction(k, insn, code); });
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
