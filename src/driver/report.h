// The status lines of the run on standard error, each about the input that buf names, and
// the run's record of whether any input failed (exit status 2 with -m).
#pragma once
#include <string_view>

#include "base/status.h"

namespace tessor {

// "<prefix><what>", then the name in quotes when withName (always with -m), then with -m
// " (REASON)" for a system error reason (an errno, 0 for none), and a line end.
void errorLine(const char* prefix, const char* what, bool withName, int reason = 0);
inline void errorLine(const char* prefix, StatusCode code, bool withName, int reason = 0) {
    errorLine(prefix, err_string[code], withName, reason);
}
// `Error: WHAT "NAME" (DETAIL)`: an archive or entry that could not be read (-m only).
void archiveError(const char* what, const char* detail = nullptr);
// `WHAT "NAME"` and a line end, a progress line of -v.
void progressLine(const char* what);

// `Error: WHAT "NAME"`, the name escaped, and the input counted as failed: a name refused as
// the name of an output file.
void nameError(const char* what, std::string_view name);

void clearFailures();
bool anyInputFailed();

} // namespace tessor
