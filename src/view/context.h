// What a printer writes one class with: the class, the writer its text goes to, and the mode
// the command line chose. The driver makes one per class listed; a test or a library caller
// makes its own, with a writer of its own, and nothing a printer does reaches another's.
// Every output's entry point takes a context; what lies below it takes the parts it needs.
#pragma once
#include <string_view>

#include "base/out.h"
#include "isa/opcodes.h"
#include "reader/classfile.h"

namespace tessor {

// The choices of the command line that a printer follows.
struct Mode {
    bool modern = false;        // -m: later class files, today's notation, the later instruction set
    bool localVariables = true; // local variable tables (-n lvt leaves them out)
    bool lineNumbers = true;    // line number tables (-n lnt leaves them out)
    bool fieldsOnly = false;    // -f: the default listing without method bodies
    bool poolIndices = true;    // constant-pool indices in the default listing (-m -n pool leaves them out)
    Writer* progress = nullptr; // -v: where a "." goes as each method begins; null for none
};

struct PrinterContext {
    const ClassFile& cf;
    Writer& out;
    Mode mode;
    InstructionSet instructions; // the instruction set of the mode
    std::string_view source;     // the input's name, as the status lines give it

    PrinterContext(const ClassFile& cf, Writer& out, const Mode& mode, std::string_view source = {})
        : cf(cf), out(out), mode(mode), instructions(instructionSet(mode.modern)), source(source) {}
};

// A "." on the progress writer as a method begins, under -v.
inline void methodProgress(const Mode& mode) {
    if (mode.progress != nullptr)
        text(*mode.progress, ".");
}

} // namespace tessor
