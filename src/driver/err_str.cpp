// The text of every status code, as the driver prints it.
#include "base/status.h"

namespace tessor {

const char* const err_string[11] = {
    "No error",
    "Usage error",
    "Can't open file",
    "Can't close file",
    "Unexpected EOF",
    "File is not a java class file",
    "Undefined constant in constant pool",
    "Cannot read file",
    "Could not allocate enough memory",
    "Undefined field type",
    "Undefined opcode",
};

} // namespace tessor
