// The run: command line, file loop, and the choice of listing.
#pragma once
#include <span>
#include <string>

#include "base/status.h"

#include "reader/classfile.h"
#include "reader/getbytes.h"
#include "view/context.h"

namespace tessor {

// The name of the file being processed, used in every message about it.
extern std::string buf;

// Parses the command line and lists every file argument; returns the exit status.
int runTessor(int argc, char** argv);
// Reads, lists and releases one input of any source, reporting a failure on standard error.
void listInput(Input& in);
// The mode of a printer's context under the option bits.
Mode modeOf(std::uint8_t bits);
// Prints the context's class in the run's format (driver/formats.h); bytes are the class
// file's, which a format that needs them is given. Returns its status code.
StatusCode showClassFile(const PrinterContext& cx, std::span<const u1> bytes = {});

} // namespace tessor
