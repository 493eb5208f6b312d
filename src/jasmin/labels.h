// The label table of one method: every code offset that a branch, a switch, an exception
// entry or a local variable range names, numbered from 1 in ascending order.
#pragma once
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

extern u4* labels;      // the current method's table, sorted, each offset once
extern long num_labels; // entries in use

// Offsets insertLabels will enter, duplicates included.
long scanForLabels(const PrinterContext& cx, const CodeAttribute& code);
// Enters them into array (room for scanForLabels' count), sorts, merges duplicates;
// returns the number of distinct offsets.
long insertLabels(const PrinterContext& cx, const CodeAttribute& code, u4* array);
int qsort_label_cmp(const void* a, const void* b);
long removeDuplicateLabels(u4* array, long count);
// The label number of offset (1-based position), or 0 when it has none.
long isLabel(const u4* array, long count, u4 offset);
// isLabel under its second name, the one the code listing asks by.
long getLabel(const u4* array, long count, u4 offset);

} // namespace tessor
