// Building the directive index of one method.
#include "jasmin/directives.h"

#include <algorithm>
#include <span>

namespace tessor {

namespace {

template <typename Entry>
void orderByStart(DirectiveOrder& t, std::span<const Entry> entries) {
    t.next = 0;
    t.order.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        t.order[i] = static_cast<u4>(i);
    std::stable_sort(t.order.begin(), t.order.end(),
                     [&](u4 a, u4 b) { return entries[a].start_pc < entries[b].start_pc; });
    t.at.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        t.at[i] = entries[t.order[i]].start_pc;
}

// The JVM tries handlers in table order, so the .catch lines keep that order: each is
// written at the largest start_pc of its entry and all entries before it. A table whose
// start_pc never decreases puts every line at its own start_pc.
void orderHandlers(DirectiveOrder& t, std::span<const ExceptionTableEntry> entries) {
    t.next = 0;
    t.order.resize(entries.size());
    t.at.resize(entries.size());
    u4 latest = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        latest = std::max<u4>(latest, entries[i].start_pc);
        t.order[i] = static_cast<u4>(i);
        t.at[i] = latest;
    }
}

} // namespace

void buildDirectiveIndex(const CodeAttribute& code, bool every, DirectiveIndex& index) {
    index.lines.clear();
    index.vars.clear();
    forEachWrittenTable<LineNumberTableAttribute>(code, AttributeKind::LineNumberTable, every, [&](const auto& t) {
        index.lines.insert(index.lines.end(), t.line_number_table().begin(), t.line_number_table().end());
    });
    forEachWrittenTable<LocalVariableTableAttribute>(
        code, AttributeKind::LocalVariableTable, every, [&](const auto& t) {
            index.vars.insert(index.vars.end(), t.local_variable_table().begin(), t.local_variable_table().end());
        });
    orderByStart(index.lineOrder, std::span<const LineNumberTableEntry>{index.lines});
    orderByStart(index.varOrder, std::span<const LocalVariableTableEntry>{index.vars});
    orderHandlers(index.catchOrder, code.exception_table());
    index.carryLine = false;
}

} // namespace tessor
