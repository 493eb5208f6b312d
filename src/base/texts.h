// The fixed texts: usage, help, the identification banner and the assembler header comment.
#pragma once
#include "base/out.h"

namespace tessor {

void print_usage(Writer& stream);
void print_help(Writer& stream);
void print_info(Writer& stream);
void print_info_jasmin(Writer& stream);

} // namespace tessor
