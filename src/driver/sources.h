// The named byte sources of a run: standard input, a class file, every class file below a
// directory, every class entry of an archive (with -m). Each is handed to one listing step
// with buf naming it; the failures to reach a source are reported here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/getbytes.h"

namespace tessor {

// Reads, lists and releases one input (the driver's one path for every source).
using ListStep = void (*)(Input& in);

// One command-line argument. Returns true when it was standard input, the run's last input.
bool listArgument(const char* arg, bool first, ListStep list);
// Every class entry of an archive held in memory and named name (as an archive argument).
void listArchiveBytes(const std::string& name, const std::uint8_t* bytes, std::size_t n, ListStep list);

} // namespace tessor
