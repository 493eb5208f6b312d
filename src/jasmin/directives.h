// The index of one method's .line, .var and .catch entries: each table's entries in the
// order they are written (.line and .var in order of start_pc, table order among equal
// ones; .catch in table order, see below), with a cursor that follows the ascending
// instruction offsets of the code walk. The line and local variable entries are those of the
// first table of each kind, or with -m of every table in turn (the JVM merges them). It turns
// the directive lookups into one pass over each table instead of a scan per instruction. It
// is built and released together with the method's label table, and handed to the directive
// printers.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "reader/classfile.h"

namespace tessor {

struct DirectiveOrder {
    std::vector<u4> order; // entry positions (merged tables may hold more than a u2 counts)
    std::vector<u4> at;    // the offset each of them is written at, ascending
    std::size_t next = 0;  // first entry not yet passed
};

struct DirectiveIndex {
    std::vector<LineNumberTableEntry> lines;
    std::vector<LocalVariableTableEntry> vars;
    DirectiveOrder lineOrder, varOrder, catchOrder;
    // With -m, when the last entry before the next instruction start fell inside an
    // instruction: its line, which the JVM gives that start unless an entry falls on it.
    bool carryLine = false;
    u2 carriedLine = 0;
};

// Calls each(table) for the tables of kind (LineNumberTable or LocalVariableTable, record
// type Table) of code that the listing writes: the first one, or with every (-m) every one.
template <typename Table>
void forEachWrittenTable(const CodeAttribute& code, AttributeKind kind, bool every, auto&& each);

// Indexes the written line number and local variable tables of code and its exception table;
// every is as for forEachWrittenTable.
void buildDirectiveIndex(const CodeAttribute& code, bool every, DirectiveIndex& index);

template <typename Table>
void forEachWrittenTable(const CodeAttribute& code, AttributeKind kind, bool every, auto&& each) {
    for (const AttributeSlot& a : code.attributes)
        if (a != nullptr && a->kind == kind)
            if (const Table* t = attributeBody<Table>(*a)) {
                each(*t);
                if (!every)
                    return;
            }
}

// Calls print for each entry written at offset, passing over earlier ones; offsets must
// come in ascending order.
template <typename Entry, typename Print>
void directivesAt(DirectiveOrder& t, std::span<const Entry> entries, u4 offset, Print&& print) {
    while (t.next < t.order.size() && t.at[t.next] < offset)
        ++t.next;
    while (t.next < t.order.size() && t.at[t.next] == offset)
        print(entries[t.order[t.next++]]);
}

// Calls print for each entry not yet passed that is written before end, and passes it.
template <typename Entry, typename Print>
void directivesBefore(DirectiveOrder& t, std::span<const Entry> entries, u4 end, Print&& print) {
    while (t.next < t.order.size() && t.at[t.next] < end)
        print(entries[t.order[t.next++]]);
}

} // namespace tessor
