// Standard output and standard error that cannot be written, or would block, and standard
// output on a terminal: no byte is lost without a line saying so and exit status 1.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::readUntil;
using testing_support::runTessor;
using testing_support::spawnTessor;
using testing_support::TempDir;
using testing_support::waitForExit;

const std::string kFixtures = TESSOR_FIXTURES;
// A listing of 73 KB: three of them outgrow both a pipe and the output buffer.
const std::string kBig = kFixtures + "/corpus/Frame.class";

// Reads fd to its end.
std::string drain(int fd) {
    std::string got;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0)
            got.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return got;
    }
}

struct ErrAndStatus {
    std::string err;
    int status;
};

// Runs tessor with standard output on `out` (-1: closed) and captures standard error.
ErrAndStatus runWithOutput(const std::vector<std::string>& args, const std::string& dir, int out) {
    int errPipe[2];
    EXPECT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    const int pid = spawnTessor(args, dir, -1, out, errPipe[1]);
    close(errPipe[1]);
    ErrAndStatus r;
    r.err = drain(errPipe[0]);
    close(errPipe[0]);
    r.status = waitForExit(pid);
    return r;
}

// Standard output that fails: the first failure ends the run with one line and status 1,
// whether it happens when the buffer fills in the middle of a listing or when the last
// buffer is written out; no file after it is opened (so "Missing" is never reported).
TEST(UnwritableOutput, EndsTheRunWithOneLineAndStatus1) {
    TempDir dir;
    dir.write("A.class", simpleClass("A", {"a"}));
    const std::string full = "Error: Can't write standard output (No space left on device)\n";
    const std::string closed = "Error: Can't write standard output (Bad file descriptor)\n";
    struct Case {
        std::string label;
        std::vector<std::string> args;
        bool toFull; // /dev/full, else a closed descriptor
        std::string err;
    };
    const std::vector<Case> cases = {
        {"full, last buffer", {"A"}, true, full},
        {"full, then a missing file", {"A", "Missing"}, true, full},
        {"full, buffer fills mid-listing", {kBig, kBig, "Missing"}, true, full},
        {"full, verbose", {"-v", "A"}, true, "Disassembling \"A.class\"" + full},
        {"full, jasmin", {"-o", "jasmin", "A"}, true, full},
        {"closed, last buffer", {"A"}, false, closed},
        {"closed, buffer fills mid-listing", {kBig, kBig, "Missing"}, false, closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int fd = -1;
        if (c.toFull) {
            fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
        }
        ErrAndStatus r = runWithOutput(c.args, dir.path, fd);
        if (fd >= 0)
            close(fd);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

// Nothing to write is no failure: a run that only reports on standard error still ends 0.
TEST(UnwritableOutput, RunWithoutListingStillEnds0) {
    TempDir dir;
    int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ErrAndStatus r = runWithOutput({"Missing"}, dir.path, fd);
    close(fd);
    EXPECT_EQ(r.err, "Error: Can't open file \"Missing.class\"\n");
    EXPECT_EQ(r.status, 0);
}

// Standard error that fails cannot be reported: the listing is complete, the status is 1.
TEST(UnwritableOutput, FailedStandardErrorGivesStatus1) {
    TempDir dir;
    dir.write("A.class", simpleClass("A"));
    for (bool toFull : {true, false}) {
        SCOPED_TRACE(toFull ? "/dev/full" : "closed");
        int outPipe[2];
        ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
        int errFd = toFull ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
        const int pid = spawnTessor({"A", "Missing", "A"}, dir.path, -1, outPipe[1], errFd);
        close(outPipe[1]);
        if (errFd >= 0)
            close(errFd);
        EXPECT_EQ(drain(outPipe[0]), listed(simpleListing("A")) + listed(simpleListing("A")));
        close(outPipe[0]);
        EXPECT_EQ(waitForExit(pid), 1);
    }
    // Help and usage texts too.
    int errFd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(waitForExit(spawnTessor({"-h"}, dir.path, -1, -1, errFd)), 1);
    EXPECT_EQ(waitForExit(spawnTessor({"-x"}, dir.path, -1, -1, errFd)), 1);
    close(errFd);
}

// A reader that goes away ends tessor by SIGPIPE, as it ends other tools.
TEST(UnwritableOutput, ClosedPipeKeepsSigpipe) {
    int outPipe[2];
    ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
    close(outPipe[0]);
    int errPipe[2];
    ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    const int pid = spawnTessor({kBig}, ".", -1, outPipe[1], errPipe[1]);
    close(outPipe[1]);
    close(errPipe[1]);
    EXPECT_EQ(drain(errPipe[0]), "");
    close(errPipe[0]);
    EXPECT_EQ(waitForExit(pid), 128 + SIGPIPE);
}

// A non-blocking pipe that is read slowly: every byte arrives, in order, and the status is 0.
TEST(BlockingOutput, NonBlockingPipeLosesNothing) {
    const std::vector<std::string> args = {kBig, kBig, kBig};
    const auto expected = runTessor(args);
    ASSERT_GT(expected.out.size(), 200000u);
    int outPipe[2];
    ASSERT_EQ(pipe2(outPipe, O_CLOEXEC | O_NONBLOCK), 0);
    int errPipe[2];
    ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    const int pid = spawnTessor(args, ".", -1, outPipe[1], errPipe[1]);
    close(outPipe[1]);
    close(errPipe[1]);
    std::string got;
    for (;;) {
        pollfd ready = {outPipe[0], POLLIN, 0};
        poll(&ready, 1, 5000);
        char chunk[4096];
        const ssize_t n = read(outPipe[0], chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // the writer keeps finding the pipe full
    }
    close(outPipe[0]);
    EXPECT_EQ(drain(errPipe[0]), expected.err);
    close(errPipe[0]);
    EXPECT_EQ(got.size(), expected.out.size());
    EXPECT_TRUE(got == expected.out);
    EXPECT_EQ(waitForExit(pid), 0);
}

// On a terminal each file's listing, and each error line, appears while the next input is
// still awaited: the third input is a FIFO that gets its bytes only after we saw the rest.
TEST(TerminalOutput, EachFileAppearsBeforeTheNextIsRead) {
    TempDir dir;
    dir.write("A.class", simpleClass("A", {"a"}));
    const std::string fifo = dir.path + "/Slow.class";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw); // bytes as written, no "\r" added to line ends
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

    const std::string missing = "Error: Can't open file \"Missing.class\"\n";
    for (bool bothOnTerminal : {true, false}) {
        SCOPED_TRACE(bothOnTerminal ? "standard error on the terminal too" : "standard error on a pipe");
        int errPipe[2];
        ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
        const int pid = spawnTessor({"A", "Missing", "Slow"}, dir.path, -1, slave, bothOnTerminal ? slave : errPipe[1]);
        close(errPipe[1]);
        if (bothOnTerminal) {
            const std::string first = listed(simpleListing("A", {"a"})) + "\n" + missing;
            EXPECT_EQ(readUntil(master, first, 5000), first);
        } else {
            const std::string first = listed(simpleListing("A", {"a"}));
            EXPECT_EQ(readUntil(master, first, 5000), first);
            EXPECT_EQ(readUntil(errPipe[0], "\n" + missing, 5000), "\n" + missing);
        }
        const int slow = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(slow, 0);
        const Bytes c = simpleClass("Slow");
        ASSERT_EQ(write(slow, c.data(), c.size()), static_cast<ssize_t>(c.size()));
        close(slow);
        const std::string rest = listed(simpleListing("Slow")) + (bothOnTerminal ? "\n" : "");
        EXPECT_EQ(readUntil(master, rest, 5000), rest);
        if (!bothOnTerminal) {
            EXPECT_EQ(drain(errPipe[0]), "\n");
        }
        close(errPipe[0]);
        EXPECT_EQ(waitForExit(pid), 0);
    }
    close(slave);
    close(master);
}

} // namespace
} // namespace cli_tests
