// The status lines of the run on standard error, each about the input that buf names, and
// the run's record of whether any input failed (exit status 2 with -m).
#pragma once
#include <string_view>

#include "archive/archive.h"
#include "base/status.h"

namespace tessor {

// "<prefix><what>", then the name in quotes when withName (always with -m), then with -m
// " (REASON)" for a system error reason (an errno, 0 for none), and a line end.
void errorLine(const char* prefix, const char* what, bool withName, int reason = 0);
inline void errorLine(const char* prefix, StatusCode code, bool withName, int reason = 0) {
    errorLine(prefix, err_string[code], withName, reason);
}
// The line of an archive's or entry's outcome (-m only): `Error: WHAT "NAME" (DETAIL)`, which
// counts the input as failed, or `Warning: WHAT "NAME"`, which does not.
void archiveLine(const archive::Outcome& o);
// The line of each warning in ws, in their order.
void archiveWarnings(archive::Warnings ws);
// `Warning: WHAT "NAME"`, which does not count the input as failed.
void warningLine(const char* what);
// `WHAT "NAME"` and a line end, a progress line of -v.
void progressLine(const char* what);

// `Error: WHAT "NAME"`, the name escaped, and the input counted as failed: a name refused as
// the name of an output file.
void nameError(const char* what, std::string_view name);

void clearFailures();
bool anyInputFailed();

} // namespace tessor
