// Tables of command-line runs: each row the arguments, what the run must give, and what
// standard input gets; run and checked alike, every failure named by the row's arguments.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace testing_support {

struct RunCase {
    std::vector<std::string> args;
    std::string out, err;
    int status = 0;
    std::string input = ""; // on standard input
};

// The arguments as one line, for the trace of a failing row.
inline std::string argumentLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += (line.empty() ? "" : " ") + a;
    return line;
}

// Runs each case's arguments in dir and checks standard output, standard error and the exit
// status.
inline void expectRuns(const std::vector<RunCase>& cases, const std::string& dir) {
    for (const RunCase& c : cases) {
        SCOPED_TRACE(argumentLine(c.args));
        const RunResult r = runTessor(c.args, dir, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

} // namespace testing_support
