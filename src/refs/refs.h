// References (`-o refs`): one tab-separated row for every use of a class, member or constant
// that a class makes (from its code, its fields' constants, its annotations' class and enum
// values and the bootstrap methods its invokedynamic and dynamic constants name), in the
// class's own order, for tools that ask "who uses X" of a whole application.
#pragma once
#include <string_view>

#include "base/out.h"
#include "base/status.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {


// The header row, which a run writes once before its first row (and each file under -d).
void refsHeader(Writer& w);

// Every row of the context's class, each ended by a line feed, to its writer: its source named
// as the -v lines name it, today's mnemonics with -m and the early ones without.
StatusCode showClassFile_refs(const PrinterContext& c);

} // namespace tessor
