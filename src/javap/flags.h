// The access flags javap accepts where they stand (a class, a field, a method) in a class
// file of a given version, and its line for a bit it does not.
#pragma once
#include "javap/text.h"

namespace tessor::javap {

enum class FlagPlace { Class, Field, Method };

// The bits of flags that javap knows no flag for at place in a class file of that major
// version.
unsigned unmatchedFlags(FlagPlace place, unsigned flags, unsigned major);

// When flags hold such a bit: the line "Error: Access Flags: Unmatched bit position 0x2 for
// location CLASS for class file format RELEASE_25" (javap writes it on standard output), and
// true.
bool printUnmatchedFlags(Text& t, FlagPlace place, unsigned flags, unsigned major);

} // namespace tessor::javap
