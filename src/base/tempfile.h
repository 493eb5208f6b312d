// Temporary files that hold bytes which cannot stay in memory or be read twice (standard input
// spooled to be read as an archive, a large archive inflated out of another): made without a
// name in the file system, so that nothing is left behind however the run ends.
#pragma once

namespace tessor {

// A new empty file open for reading and writing in $TMPDIR (else /tmp), with no name left in
// the file system; -1 with errno set when none can be made.
int openTemporaryFile();

// Writes the n bytes at p to fd at its offset; false with errno set when a write fails.
bool writeAll(int fd, const void* p, unsigned long n);

} // namespace tessor
