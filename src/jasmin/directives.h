// The index of one method's .line, .var and .catch entries: each table's entries in the
// order they are written (.line and .var in order of start_pc, table order among equal
// ones; .catch in table order, see below), with a cursor that follows the ascending
// instruction offsets of the code walk. It turns the directive lookups into one pass over
// each table instead of a scan per instruction. It is built and released together with
// the method's label table, and handed to the directive printers.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "reader/classfile.h"

namespace tessor {

struct DirectiveOrder {
    std::vector<u2> order; // entry positions
    std::vector<u4> at;    // the offset each of them is written at, ascending
    std::size_t next = 0;  // first entry not yet passed
};

struct DirectiveIndex {
    const LineNumberTableAttribute* lines = nullptr;
    const LocalVariableTableAttribute* vars = nullptr;
    DirectiveOrder lineOrder, varOrder, catchOrder;
};

// Indexes the first LineNumberTable and LocalVariableTable of code and its exception table.
void buildDirectiveIndex(const CodeAttribute& code, DirectiveIndex& index);

// Calls print for each entry written at offset, passing over earlier ones; offsets must
// come in ascending order.
template <typename Entry, typename Print>
void directivesAt(DirectiveOrder& t, std::span<const Entry> entries, u4 offset, Print&& print) {
    while (t.next < t.order.size() && t.at[t.next] < offset)
        ++t.next;
    while (t.next < t.order.size() && t.at[t.next] == offset)
        print(entries[t.order[t.next++]]);
}

} // namespace tessor
