// The run: command line, file loop, and the choice of listing.
#pragma once
#include <string>

#include "base/status.h"

#include "reader/classfile.h"
#include "reader/getbytes.h"

namespace tessor {

// The name of the file being processed, used in every message about it.
extern std::string buf;

// Parses the command line and lists every file argument; returns the exit status.
int runTessor(int argc, char** argv);
// Reads, lists and releases one input of any source, reporting a failure on standard error.
void listInput(Input& in);
// Prints the listing that the options choose; returns its status code.
StatusCode showClassFile(const ClassFile& cf);

} // namespace tessor
