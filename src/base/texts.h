// The fixed texts: usage, help, the identification banner and the assembler header comment.
#pragma once
#include "base/out.h"

namespace tessor {

void print_usage();
void print_help();
// Today's help (with -m): on standard output, naming today's features.
void print_help_modern();
// The version line, on standard output.
void print_version();
void print_info(Writer& stream);
void print_info_jasmin(Writer& stream);

} // namespace tessor
