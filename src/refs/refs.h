// References (`-o refs`): one tab-separated row for every use of a class, member or constant
// that a class makes (from its code, its fields' constants, its annotations' class and enum
// values and the bootstrap methods its invokedynamic and dynamic constants name), in the
// class's own order, for tools that ask "who uses X" of a whole application.
#pragma once
#include <string_view>

#include "base/out.h"
#include "base/status.h"
#include "reader/classfile.h"

namespace tessor {

// What the printer writes with: the class read, the name of its source (as the -v lines name
// it), the writer its rows go to, and the mode (today's mnemonics with -m, the early ones
// without).
struct RefsContext {
    const ClassFile& cf;
    std::string_view source;
    Writer& w;
    bool modern = true;
};

// The header row, which a run writes once before its first row (and each file under -d).
void refsHeader(Writer& w);

// Every row of the class, each ended by a line feed.
StatusCode showClassFile_refs(const RefsContext& c);

} // namespace tessor
