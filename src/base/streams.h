// The process's two streams: standard output, and standard error, which always flushes
// standard output first so that merged streams keep the order of events. Only the driver
// writes to them by name (and the reader's -v lines to standard error); every printer is
// handed the writer it writes to.
//
// Standard error shares standard output's buffer when both descriptors name the same open
// file (2>&1 into a file or a pipe): its bytes are appended to standard output's buffer in
// the order they are written, so the file receives one ordered stream and an error line costs
// no system call of its own. When that file is a terminal, or the streams differ, standard
// output's buffer is written out first and standard error's bytes follow at once.
//
// A write that is interrupted is retried and one that would block waits for the descriptor;
// any other failure of standard output reports "Error: Can't write standard output (...)"
// on standard error, drops everything written after it (also to standard error) and is seen
// by the driver through outputFailed(), which ends the run with exit status 1.
#pragma once
#include <string>
#include <string_view>

#include "base/out.h"

namespace tessor {

extern Writer out; // standard output
extern Writer err; // standard error

// A name that came from the input or the command line (an attribute or file name), on
// standard error: escaped as errEscapedName does where escape is set (today's mode, in which
// no name can steer a terminal), otherwise as it stands.
void errName(std::string_view s, bool escape);
// The same with every control character as "\ooo" (names that came from a class or an archive,
// which the early format never printed).
void errEscapedName(std::string_view s);

// Start of a run: clears the failure state of both streams and looks at what standard output
// and standard error are (a terminal, one file for both).
void startOutput();
// End of one file's steps: on a terminal, the listing so far is written out now.
void endOfFile();
// End of the run: writes out what is left; true when every write of the run succeeded.
bool finishOutput();
// True once standard output could not be written: no further input is to be read.
inline bool outputFailed() { return out.error != 0; }
// Another output of the run (a listing file under -d) failed with errno e, after its own
// line on standard error: the run stops as it does when standard output fails.
void stopOutput(int e);

// Redirects standard output into a string (tests) or into nothing (fuzzing); null restores it.
void captureOutput(std::string* into);
void discardOutput(bool discard);

} // namespace tessor
