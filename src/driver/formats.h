// The output formats: a row each, with the words of -o that choose it, its bit in the options,
// the suffix of its files under -d and its printer. A new format is a row here and a folder
// of its own; nothing else in the driver knows the formats one by one.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "base/status.h"
#include "reader/classfile.h"

namespace tessor {

struct OutputFormat {
    std::string_view words[2]; // the -o words that choose it (the second may be empty)
    std::uint8_t bit;          // its option bit; 0 for the default listing
    std::string_view suffix;   // of its files under -d, in place of ".class"
    bool modernOnly;           // valid only with -m
    bool needsBytes;           // its printer is given the class file's bytes as well as the model
    // Prints the class cf, read from bytes (empty unless needsBytes), on standard output.
    StatusCode (*print)(const ClassFile& cf, std::span<const u1> bytes);
};

// The format that -o chose (the row whose bit is set in options).
const OutputFormat& currentFormat();
// The row of an -o word, or null for a word that names no format.
const OutputFormat* formatNamed(std::string_view word);
// The option bits of every format.
std::uint8_t formatBits();

} // namespace tessor
