// The output formats: a row each, with the words of -o that choose it, the suffix of its files
// under -d and its printer. A new format is a row here and a folder of its own, whose entry
// point takes the printer's context (view/context.h); nothing else in the driver knows the
// formats one by one.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "base/out.h"
#include "base/status.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

struct OutputFormat {
    std::string_view words[2]; // the -o words that choose it (the second may be empty)
    std::string_view suffix;   // of its files under -d, in place of ".class"
    bool modernOnly;           // valid only with -m
    bool needsBytes;           // its printer is given the class file's bytes as well as the model
    bool endsLines;            // its printer ends its own lines: the driver adds no line end
    // The line written before the first class of a run, and at the start of each file under
    // -d; null for none.
    void (*header)(Writer& w);
    // Prints the context's class, read from bytes (empty unless needsBytes), to its writer.
    StatusCode (*print)(const PrinterContext& cx, std::span<const u1> bytes);
};

// The format of the run: the row that -o chose, the default listing until it chooses one.
const OutputFormat& currentFormat();
void chooseFormat(const OutputFormat& format);
// The row of an -o word, or null for a word that names no format.
const OutputFormat* formatNamed(std::string_view word);
// The first row: the default listing.
const OutputFormat& defaultFormat();

} // namespace tessor
