// The lines of one stretch of a listing (a class's sections, a method's directives),
// composed by prefixes: each line begins with "\n" when the line before it is still open,
// then its indentation, and the last line is left open for whatever follows (close() ends
// it instead).
#pragma once
#include "base/out.h"

namespace tessor {

struct Lines {
    Writer& out;
    bool open;            // the line before still awaits its end
    int indent = 0;       // the indentation of begin(), for lines that all keep one depth
    bool printed = false; // a line has been begun

    // A line indented by blanks.
    void newLine(int blanks) {
        if (open)
            character(out, '\n');
        open = printed = true;
        for (int i = 0; i < blanks; ++i)
            character(out, ' ');
    }
    // A line at the indentation of indent.
    void begin() { newLine(indent); }
    // Whole lines: the last one gets its line end.
    void close() {
        if (open)
            character(out, '\n');
        open = false;
    }
};

} // namespace tessor
