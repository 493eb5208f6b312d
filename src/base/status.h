// Status codes that every failing step returns, and their texts.
#pragma once

namespace tessor {

using StatusCode = int;

enum : StatusCode {
    STATUS_OK = 0,
    STATUS_USAGE = 1,
    STATUS_CANT_OPEN = 2,
    STATUS_CANT_CLOSE = 3,
    STATUS_EOF = 4,
    STATUS_NOT_CLASS = 5,
    STATUS_BAD_CONSTANT = 6,
    STATUS_READ_ERROR = 7,
    STATUS_NO_MEMORY = 8,
    STATUS_BAD_FIELD_TYPE = 9,
    STATUS_BAD_OPCODE = 10,
};

// Indexed by status code, 0 to 10.
extern const char* const err_string[11];

} // namespace tessor
