// Running the built tessor binary (or the library in-process) and capturing what it writes.
#pragma once
#include <string>
#include <vector>

#include "support/builder.h"

namespace testing_support {

struct RunResult {
    std::string out;    // standard output
    std::string err;    // standard error
    std::string merged; // both, as one stream (2>&1), in a separate run
    int status = -1;
};

// Runs the tessor binary with args (argv[0] is "tessor") in directory dir, feeding input on
// standard input. Standard output and error are captured apart; merged is filled only when
// asked for, by a second run with both streams on one pipe.
RunResult runTessor(const std::vector<std::string>& args, const std::string& dir = ".",
                    const std::string& input = "", bool alsoMerged = false);

// Starts the tessor binary with args in directory dir and the given descriptors as its
// standard input, output and error (-1 leaves that one closed); the caller's copies stay open.
// waitForExit returns the exit status, or 128 + the signal that ended the process.
int spawnTessor(const std::vector<std::string>& args, const std::string& dir, int in, int out, int err);
int waitForExit(int pid);

// Reads what fd delivers within timeoutMs (polling) until the text read so far ends with
// `until` or the descriptor ends; returns all of it.
std::string readUntil(int fd, const std::string& until, int timeoutMs);

// A fresh empty directory for one test; removed by the caller's TempDir.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string write(const std::string& name, const Bytes& bytes) const;
};

// The whole content of the file at path (empty when it cannot be read).
std::string readFile(const std::string& path);

// Lists bytes in-process through the library with the given options and captures stdout.
std::string listInProcess(const Bytes& classBytes, const std::vector<std::string>& options = {});

} // namespace testing_support
