// Status lines on standard error, with the name of the input being read.
#include "driver/report.h"

#include <cstring>
#include <string>

#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"

namespace tessor {

namespace {
// Set by errorLine, archiveError and nameError but not by progressLine, and kept until
// clearFailures, so one bad input marks the whole run.
bool failed = false;
} // namespace

void errorLine(const char* prefix, const char* what, bool withName, int reason) {
    const bool modern = options & OPT_MODERN;
    text(err, prefix);
    text(err, what);
    if (withName || modern) {
        text(err, " \"");
        errName(buf, options & OPT_MODERN);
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

namespace {

// `LEVEL: WHAT "NAME"`, then " (DETAIL)" when there is one.
void statusLine(const char* level, const char* what, const std::string& detail) {
    text(err, level);
    text(err, what);
    text(err, " \"");
    errName(buf, options & OPT_MODERN);
    text(err, "\"");
    if (!detail.empty()) {
        text(err, " (");
        errEscapedName(detail); // a compressor's name comes from the image
        text(err, ")");
    }
    text(err, "\n");
}

} // namespace

void archiveLine(const archive::Outcome& o) {
    using archive::Status;
    const char* what = nullptr;
    std::string detail;
    switch (o.status) {
    case Status::Ok: return;
    case Status::ReadError: errorLine("Error: ", STATUS_READ_ERROR, true, o.error); return;
    case Status::DamagedArchive: what = "Damaged archive"; break;
    case Status::DamagedEntry: what = "Damaged entry"; break;
    case Status::Unsupported: what = "Unsupported entry"; detail = o.detail; break;
    case Status::CantInflate: what = "Can't inflate"; detail = "built without libdeflate"; break;
    case Status::LocalHeaderDiffers: statusLine("Warning: ", "Local header differs", detail); return;
    case Status::CrcMismatch: statusLine("Warning: ", "CRC mismatch", detail); return;
    case Status::Shadowed: statusLine("Warning: ", "Shadowed entry", detail); return;
    case Status::ClassUnderDirectoryName: statusLine("Warning: ", "Class stored under a directory name", detail); return;
    }
    statusLine("Error: ", what, detail);
    failed = true;
}

void archiveWarnings(archive::Warnings ws) {
    using archive::Status;
    for (auto s = static_cast<unsigned>(archive::FIRST_WARNING); s <= static_cast<unsigned>(archive::LAST_WARNING); ++s)
        if (ws & archive::warningBit(static_cast<Status>(s)))
            archiveLine({static_cast<Status>(s), 0, {}});
}

void warningLine(const char* what) { statusLine("Warning: ", what, {}); }

void progressLine(const char* what) {
    text(err, what);
    text(err, " \"");
    errName(buf, options & OPT_MODERN);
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
