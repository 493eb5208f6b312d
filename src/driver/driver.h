// The run: command line, file loop, and the choice of listing.
#pragma once
#include <string>

#include "base/status.h"

#include "reader/classfile.h"

namespace tessor {

// The name of the file being processed, used in every message about it.
extern std::string buf;

// Parses the command line and lists every file argument; returns the exit status.
int runTessor(int argc, char** argv);
// Prints the listing that the options choose; returns its status code.
StatusCode showClassFile(const ClassFile& cf);

} // namespace tessor
