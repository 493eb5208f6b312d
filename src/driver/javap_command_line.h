// The program run under a name that ends in "javap": javap's command line and output.
#pragma once

namespace tessor {

// True when the program's name (argv[0]) makes it tessor-javap.
bool runsAsJavap(const char* programName);
// Parses javap's command line and lists every class it names; returns the exit status.
int runJavap(int argc, char** argv);

} // namespace tessor
