// Readers of the six attribute kinds of the early format. Unlike the later ones they are read
// by their structure alone, whatever their attribute_length says.
#include <vector>

#include "reader/read_bodies.h"
#include "reader/read_support.h"

namespace tessor {

StatusCode readSourceFile(Input& in, ClassFile&, Attribute& a, ListPlace) {
    return readInlineWords(in, a, &SourceFileAttribute::sourcefile_index);
}

StatusCode readConstantValue(Input& in, ClassFile&, Attribute& a, ListPlace) {
    return readInlineWords(in, a, &ConstantValueAttribute::constantvalue_index);
}

// The record is stored once the whole structure is read; until then the attributes of its own
// list are held by a guard that releases them when the read fails.
StatusCode readCode(Input& in, ClassFile& cf, Attribute& a, ListPlace inner) {
    CodeAttribute c;
    TRY(get_unsigned_word(in, &c.max_stack));
    TRY(get_unsigned_word(in, &c.max_locals));
    TRY(get_unsigned_dword(in, &c.code_length));
    if (c.code_length > 0 && c.code_length <= in.len - in.pos) {
        // Already read ahead (as nearly all code is): copied straight into the storage.
        u1* bytes = static_cast<u1*>(allocate(cf.storage, c.code_length, 1));
        TRY(get_bytes(in, bytes, c.code_length));
        c.code = {bytes, c.code_length};
    } else {
        std::vector<u1> code;
        TRY(readByteRun(in, code, c.code_length));
        c.code = {storeEntries(cf.storage, code), code.size()};
    }
    std::vector<ExceptionTableEntry> table;
    TRY(readTable(in, c.exception_table_length, table, [&](ExceptionTableEntry& e) {
        return readWords(in, e.start_pc, e.end_pc, e.handler_pc, e.catch_type);
    }));
    c.exception_entries = storeEntries(cf.storage, table);
    TRY(get_unsigned_word(in, &c.attributes_count));
    GatheredSlots gathered{cf, {}};
    TRY(readAttributeList(in, cf, gathered.slots, c.attributes_count, inner));
    c.attributes = gathered.store();
    a.body.record = newRecord<CodeAttribute>(cf.storage);
    *static_cast<CodeAttribute*>(a.body.record) = c;
    return STATUS_OK;
}

StatusCode readExceptions(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    ExceptionsAttribute t;
    return readRecordOfList<u2>(in, cf.storage, a, t, t.number_of_exceptions,
                                [&](u2& index) { return get_unsigned_word(in, &index); });
}

StatusCode readLineNumberTable(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    LineNumberTableAttribute t;
    return readRecordOfList<LineNumberTableEntry>(in, cf.storage, a, t, t.line_number_table_length,
                                                  [&](LineNumberTableEntry& e) {
                                                      return readWords(in, e.start_pc, e.line_number);
                                                  });
}

StatusCode readLocalVariableTable(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    LocalVariableTableAttribute t;
    return readRecordOfList<LocalVariableTableEntry>(
        in, cf.storage, a, t, t.local_variable_table_length, [&](LocalVariableTableEntry& e) {
            return readWords(in, e.start_pc, e.length, e.name_index, e.descriptor_index, e.index);
        });
}

void releaseNothing(const ClassFile&, const Attribute&) {}

// A Code's own attributes.
void releaseCode(const ClassFile& cf, const Attribute& a) {
    if (const auto* code = attributeBody<CodeAttribute>(a))
        for (AttributeSlot& slot : code->attributes)
            freeAttribute(cf, slot);
}

} // namespace tessor
