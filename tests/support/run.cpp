// Child-process runner and temporary directories for the command-line tests.
#include "support/run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"
#include "driver/formats.h"
#include "support/model.h"

#ifndef TESSOR_BINARY
// execv takes this as a path and does no PATH search, so a relative value like this fallback is
// resolved in the directory that the child has already changed to.
#define TESSOR_BINARY "tessor"
#endif

namespace testing_support {

namespace {

// One run; when merged, standard error goes to the standard output pipe.
RunResult runOnce(const std::vector<std::string>& args, const std::string& dir, const std::string& input,
                  bool merged) {
    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec matters here: a child that kept its own copy of inPipe[1] would never see the
    // end of its standard input.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        std::abort();
    const int pid = spawnTessor(args, dir, inPipe[0], outPipe[1], merged ? outPipe[1] : errPipe[1]);
    // The child's ends must be closed here too. While this process held a write end, the reads
    // below would never return 0 and the loop would not end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult r;
    std::size_t written = 0;
    int inFd = inPipe[1];
    // tessor may end without reading all its input (the input of a run that names no "-"
    // first): the write below then fails with EPIPE, which must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    } else {
        // A blocking write of a large input could wait on a child that is itself waiting for its
        // full output pipe to be read.
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    // Only the two outputs decide the end; input left over does not hold it up. In a merged run
    // the error pipe has no writer, so it ends at once.
    while (outOpen || errOpen) {
        // poll skips negative descriptors and reports no events for them, so a finished stream
        // keeps its slot and the indexes stay fixed.
        pollfd fds[3] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0},
                         {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char chunk[65536];
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report POLLHUP without POLLIN; the read that
            // follows then returns 0 and closes the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(chunk, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // A partial write only advances written. After the last byte or an error the end is
            // closed, which gives the child its end of input.
            if (n < 0 || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0)
        close(inFd);
    // Waiting comes after the outputs are drained, since a child blocked on a full pipe would
    // never exit.
    r.status = waitForExit(pid);
    return r;
}

} // namespace

int spawnTessor(const std::vector<std::string>& args, const std::string& dir, int in, int out, int err) {
    std::vector<std::string> copy = {"tessor"};
    copy.insert(copy.end(), args.begin(), args.end());
    // The pointers refer to the strings in copy, which must not change from here on; execv needs
    // the closing null.
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Moved above 2 first, so that one of them being 0, 1 or 2 cannot clobber another.
        const int wanted[3] = {in, out, err};
        int moved[3];
        for (int i = 0; i < 3; ++i)
            moved[i] = wanted[i] < 0 ? -1 : fcntl(wanted[i], F_DUPFD_CLOEXEC, 10);
        // dup2 clears close-on-exec on the new descriptor, so 0, 1 and 2 survive execv while the
        // copies from 10 upwards do not.
        for (int i = 0; i < 3; ++i) {
            if (moved[i] < 0)
                close(i);
            else
                dup2(moved[i], i);
        }
        signal(SIGPIPE, SIG_DFL); // as a shell starts it, whatever this process does
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execv(TESSOR_BINARY, argv.data());
        // _exit skips the exit handlers and the stdio buffers inherited from the test process,
        // which would otherwise be flushed twice.
        _exit(127);
    }
    return static_cast<int>(pid);
}

int waitForExit(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A process ended by signal 11, for example, gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readUntil(int fd, const std::string& until, int timeoutMs) {
    std::string got;
    // Compares only the tail of what has been read. An empty until matches at once, without
    // reading.
    while (got.size() < until.size() || got.compare(got.size() - until.size(), until.size(), until) != 0) {
        pollfd ready = {fd, POLLIN, 0};
        // The timeout starts anew with each poll, so it limits the silence between two pieces, not
        // the whole wait.
        const int n = poll(&ready, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char chunk[4096];
        const ssize_t r = read(fd, chunk, sizeof chunk);
        if (r <= 0)
            break;
        got.append(chunk, static_cast<std::size_t>(r));
    }
    return got;
}

RunResult runTessor(const std::vector<std::string>& args, const std::string& dir, const std::string& input,
                    bool alsoMerged) {
    RunResult r = runOnce(args, dir, input, false);
    // The program runs a second time in the same directory, so its effects on files there happen
    // twice; status, out and err stay those of the first run.
    if (alsoMerged)
        r.merged = runOnce(args, dir, input, true).out;
    return r;
}

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/tessor-test-XXXXXX";
    const char* p = mkdtemp(pattern);
    if (p == nullptr)
        std::abort();
    path = p;
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a file system error, as suits a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const {
    std::string full = path + "/" + name;
    FILE* f = std::fopen(full.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return full;
}

std::string listInProcess(const Bytes& classBytes, const std::vector<std::string>& options) {
    TempDir dir;
    std::string file = dir.write("In.class", classBytes);
    std::vector<std::string> args = {"tessor"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string captured, errors;
    // A run sets the option bits and the format; the tests that call printers directly
    // expect them as they were, whichever test ran before.
    const OptionScope keep(tessor::options, tessor::currentFormat().words[0]);
    // Both captures point at local strings, so they are reset before the return. The error text is
    // collected only to keep it off the test's own output.
    tessor::captureOutput(&captured);
    tessor::err.capture = &errors;
    tessor::runTessor(static_cast<int>(args.size()), argv.data());
    tessor::captureOutput(nullptr);
    tessor::err.capture = nullptr;
    return captured;
}

} // namespace testing_support
