// The option bits, set once by the command line: the driver reads them where it makes each
// printer's context (view/context.h), and the reader for its mode. The output format is not
// among them: it is the row of the format table that -o chose (driver/formats.h).
#pragma once
#include <cstdint>

namespace tessor {

enum : std::uint8_t {
    OPT_LVT = 0x01,           // list local variable tables
    OPT_LNT = 0x02,           // list line number tables
    OPT_MODERN = 0x08,        // later class files: pool tags 15 to 20, invokedynamic, later attributes
    OPT_VERBOSE = 0x10,       // progress and diagnostics on standard error
    OPT_FIELDS_ONLY = 0x20,   // default listing without method bodies
    OPT_NO_POOL_INDEX = 0x80, // with -m: the default listing without constant-pool indices (#12)
};

extern std::uint8_t options;

} // namespace tessor
