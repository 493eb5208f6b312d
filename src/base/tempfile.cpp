// Unnamed temporary files: O_TMPFILE where the file system has it, otherwise a file made by
// mkstemp and unlinked at once (it lives on while open, and a signal cannot leave it behind).
#include "base/tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tessor {

int openTemporaryFile() {
    const char* env = std::getenv("TMPDIR");
    const std::string dir = env != nullptr && *env != '\0' ? env : "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string path = dir + "/tessor-XXXXXX";
    const int made = ::mkostemp(path.data(), O_CLOEXEC);
    if (made < 0)
        return -1;
    ::unlink(path.c_str());
    return made;
}

bool writeAll(int fd, const void* p, unsigned long n) {
    const char* at = static_cast<const char*>(p);
    while (n > 0) {
        const ssize_t put = ::write(fd, at, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        n -= static_cast<unsigned long>(put);
    }
    return true;
}

} // namespace tessor
