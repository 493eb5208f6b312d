// The fixed texts: usage, help, the identification banner and the assembler header comment.
#pragma once
#include "base/out.h"

namespace tessor {

void print_usage(Writer& stream);
void print_help(Writer& stream);
// Today's help (with -m), naming today's features; the driver writes it on standard output.
void print_help_modern(Writer& stream);
// The version line.
void print_version(Writer& stream);
void print_info(Writer& stream);
void print_info_jasmin(Writer& stream);

} // namespace tessor
