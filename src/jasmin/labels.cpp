// Building and searching the label table. Counting and filling share one collection walk,
// so the count always matches what is entered.
#include "jasmin/labels.h"

#include <algorithm>

#include "isa/opcodes.h"
#include "jasmin/directives.h"
#include "view/context.h"

namespace tessor {

// Turns the code offsets that a method's instructions and tables refer to into numbered labels.
// scanForLabels gives the raw count, duplicates included, so that the caller can provide an array
// of that size; insertLabels then fills, sorts and shrinks it. isLabel and getLabel search the
// result by halving, so they need the sorted, duplicate-free array and the count that insertLabels
// returned. The functions work on the array they are handed and leave the two variables here
// alone.
u4* labels = nullptr;
long num_labels = 0;

namespace {

// Hands every label offset of the method to add, in collection order.
template <typename Add>
void collectLabels(const PrinterContext& cx, const CodeAttribute& code, Add&& add) {
    for (const ExceptionTableEntry& e : code.exception_table()) {
        add(e.start_pc);
        add(e.end_pc);
        add(e.handler_pc);
    }
    walkCode(cx.instructions, code.code.data(), code.code_length, [&](const Instruction& insn) {
        switch (insn.operands) {
        case Operands::Branch:
        case Operands::BranchWide: add(insn.target); break;
        case Operands::TableSwitch:
        case Operands::LookupSwitch:
            add(defaultTarget(insn));
            for (std::int64_t k = 0; k < insn.sw.count; ++k)
                add(switchTarget(insn, k));
            break;
        default: break;
        }
    });
    // Range ends are labels only when local variables are listed, so the same offset can have
    // another number in another mode.
    if (cx.mode.localVariables)
        forEachWrittenTable<LocalVariableTableAttribute>(
            code, AttributeKind::LocalVariableTable, cx.mode.modern, [&](const auto& t) {
                for (const LocalVariableTableEntry& e : t.local_variable_table()) {
                    add(e.start_pc);
                    // The end is the first offset after the range: start 10 and length 5 enter 15.
                    // It can equal the code length, where no instruction starts.
                    add(static_cast<u4>(e.start_pc) + e.length);
                }
            });
}

} // namespace

long scanForLabels(const PrinterContext& cx, const CodeAttribute& code) {
    long count = 0;
    collectLabels(cx, code, [&](u4) { ++count; });
    return count;
}

long insertLabels(const PrinterContext& cx, const CodeAttribute& code, u4* array) {
    long n = 0;
    collectLabels(cx, code, [&](u4 offset) { array[n++] = offset; });
    std::sort(array, array + n, [](u4 a, u4 b) { return qsort_label_cmp(&a, &b) < 0; });
    return removeDuplicateLabels(array, n);
}

int qsort_label_cmp(const void* a, const void* b) {
    const u4 x = *static_cast<const u4*>(a), y = *static_cast<const u4*>(b);
    // Compared rather than subtracted, since an unsigned 1 - 2 would wrap to a large positive
    // value.
    return x > y ? 1 : x < y ? -1 : 0;
}

long removeDuplicateLabels(u4* array, long count) {
    if (count <= 1)
        return count < 0 ? 0 : count;
    long write = 1;
    // Relies on equal offsets being neighbours: 4, 4, 9 becomes 4, 9 and returns 2. write never
    // passes read, so no unread entry is overwritten.
    for (long read = 1; read < count; ++read)
        if (array[read] != array[read - 1])
            array[write++] = array[read];
    return write;
}

long isLabel(const u4* array, long count, u4 offset) {
    long low = 0, high = count - 1;
    while (low <= high) {
        const long middle = (low + high) / 2;
        // In 4, 9, 20 the offset 9 is found at index 1 and gets label 2; the added 1 keeps 0 free
        // for "no label". An empty table skips the loop, as high starts at -1.
        if (array[middle] == offset)
            return middle + 1;
        if (offset > array[middle])
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

long getLabel(const u4* array, long count, u4 offset) { return isLabel(array, count, offset); }

} // namespace tessor
