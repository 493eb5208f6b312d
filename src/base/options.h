// The option bits, set once by the command line and read by the reader and the listings.
#pragma once
#include <cstdint>

namespace tessor {

enum : std::uint8_t {
    OPT_LVT = 0x01,           // list local variable tables
    OPT_LNT = 0x02,           // list line number tables
    OPT_FORMAT_JASMIN = 0x04, // assembler listing instead of the default one
    OPT_MODERN = 0x08,        // later class files: pool tags 15 to 20, invokedynamic, later attributes
    OPT_VERBOSE = 0x10,       // progress and diagnostics on standard error
    OPT_FIELDS_ONLY = 0x20,   // default listing without method bodies
    OPT_FORMAT_JSON = 0x40,   // JSON lines instead of a listing (with OPT_MODERN only)
    OPT_NO_POOL_INDEX = 0x80, // with -m: the default listing without constant-pool indices (#12)
};

extern std::uint8_t options;

} // namespace tessor
