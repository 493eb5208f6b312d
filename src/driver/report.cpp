// Status lines on standard error, with the name of the input being read.
#include "driver/report.h"

#include <cstring>

#include "base/options.h"
#include "base/out.h"
#include "driver/driver.h"

namespace tessor {

namespace {
// Set by errorLine, archiveError and nameError but not by progressLine, and kept until
// clearFailures, so one bad input marks the whole run.
bool failed = false;
} // namespace

// With OPT_MODERN off, withName true and ENOENT as reason, a failed open ends after the quoted
// name; with it on, the system's text for ENOENT follows in parentheses.
void errorLine(const char* prefix, const char* what, bool withName, int reason) {
    const bool modern = options & OPT_MODERN;
    text(err, prefix);
    text(err, what);
    if (withName || modern) {
        text(err, " \"");
        errName(buf);
        text(err, "\"");
    }
    if (modern && reason != 0) {
        text(err, " (");
        text(err, std::strerror(reason));
        text(err, ")");
    }
    text(err, "\n");
    failed = true;
}

void archiveError(const char* what, const char* detail) {
    text(err, "Error: ");
    text(err, what);
    text(err, " \"");
    errName(buf);
    text(err, "\"");
    if (detail != nullptr) {
        text(err, " (");
        text(err, detail);
        text(err, ")");
    }
    text(err, "\n");
    failed = true;
}

void progressLine(const char* what) {
    text(err, what);
    text(err, " \"");
    errName(buf);
    text(err, "\"\n");
}

// Takes the refused name as an argument because it can differ from buf, and escapes it since it
// may hold arbitrary bytes.
void nameError(const char* what, std::string_view name) {
    text(err, "Error: ");
    text(err, what);
    text(err, " \"");
    errEscapedName(name);
    text(err, "\"\n");
    failed = true;
}

void clearFailures() { failed = false; }
bool anyInputFailed() { return failed; }

} // namespace tessor
