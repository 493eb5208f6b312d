// Listing files under -d DIR. DIR is opened once (it may itself be a symbolic link); below
// it every directory is made with mkdirat and entered with openat(O_DIRECTORY | O_NOFOLLOW),
// and each listing is written to a fresh temporary file (O_CREAT | O_EXCL | O_NOFOLLOW) in
// its final directory and renamed over the final name, so that no name, however it is made,
// can reach a file outside DIR, and a reader never sees half a listing.
#include "driver/outdir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "base/options.h"
#include "base/out.h"
#include "driver/formats.h"
#include "driver/report.h"

namespace tessor {

namespace {

bool active = false;
std::string directory;          // DIR as the command line gives it
int directoryFd = -1;           // DIR, opened at the first listing file
std::set<std::string> written;  // the names below DIR that this run has written
bool fromSource = false;
std::string sourceName;
unsigned temporaryCount = 0;

constexpr std::string_view kClass = ".class";

std::string_view suffix() { return currentFormat().suffix; }

std::string shownPath(const std::string& name) {
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

void cantWrite(const std::string& name, int e) {
    const std::string path = shownPath(name);
    text(err, "Error: Can't write file \"");
    errEscapedName(path);
    text(err, "\" (");
    text(err, std::strerror(e));
    text(err, ")\n");
    stopOutput(e);
}

// Writes all n bytes to fd; 0 or the errno of the failure.
int writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done > 0) {
            p += static_cast<std::size_t>(done);
            n -= static_cast<std::size_t>(done);
            continue;
        }
        if (done == 0)
            return EIO;
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// DIR's descriptor, opened (and made, when it does not exist) at the first use; -1 and errno.
int openDirectory() {
    if (directoryFd >= 0)
        return directoryFd;
    directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0 && errno == ENOENT) {
        if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return directoryFd;
}

// The directory that holds the last component of name, made as needed below DIR: an open
// descriptor (the caller closes it unless it is DIR's), or -1 and errno.
int parentOf(const std::string& name) {
    int fd = openDirectory();
    if (fd < 0)
        return -1;
    std::size_t from = 0;
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', from)) {
        const std::string component = name.substr(from, slash - from);
        from = slash + 1;
        if (::mkdirat(fd, component.c_str(), 0777) != 0 && errno != EEXIST) {
            const int e = errno;
            if (fd != directoryFd)
                ::close(fd);
            errno = e;
            return -1;
        }
        const int sub = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int e = errno;
        if (fd != directoryFd)
            ::close(fd);
        if (sub < 0) {
            errno = e;
            return -1;
        }
        fd = sub;
    }
    return fd;
}

// Writes bytes to a new temporary file in the directory fd and renames it to leaf; 0 or the
// errno of the failure (the temporary file is removed then).
int writeAndRename(int fd, const std::string& leaf, const std::string& bytes) {
    std::string temporary;
    int file = -1;
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt) {
        temporary = ".tessor-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCount++) + ".tmp";
        file = ::openat(fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file < 0 && errno != EEXIST)
            return errno;
    }
    if (file < 0)
        return EEXIST;
    int e = writeAll(file, bytes.data(), bytes.size());
    if (::close(file) != 0 && e == 0)
        e = errno;
    if (e == 0 && ::renameat(fd, temporary.c_str(), fd, leaf.c_str()) != 0)
        e = errno;
    if (e != 0)
        ::unlinkat(fd, temporary.c_str(), 0);
    return e;
}

} // namespace

void setOutputDirectory(const char* dir) {
    if (directoryFd >= 0)
        ::close(directoryFd);
    directoryFd = -1;
    written.clear();
    active = dir != nullptr;
    directory = dir != nullptr ? dir : "";
    fromSource = false;
    sourceName.clear();
}

bool writingFiles() { return active; }

void nameFromSource(std::string_view name) {
    fromSource = true;
    sourceName.assign(name);
}

void nameFromClass() {
    fromSource = false;
    sourceName.clear();
}

bool wellFormedUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        std::uint32_t v;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            v = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            v = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            v = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= n)
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            v = (v << 6) | (t & 0x3F);
        }
        if ((n == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (n == 3 && (v < 0x10000 || v > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

bool safeOutputName(std::string_view stem, std::string_view suffix) {
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = stem.find('/', from);
        const bool last = slash == std::string_view::npos;
        const std::string_view component = stem.substr(from, last ? std::string_view::npos : slash - from);
        if (component.empty() || component == "." || component == ".." ||
            component.find('\0') != std::string_view::npos)
            return false;
        if (component.size() + (last ? suffix.size() : 0) > 255)
            return false;
        if (last)
            return true;
        from = slash + 1;
    }
}

bool outputNameOf(const ClassFile& cf, std::string* name) {
    std::string given;
    bool text = true;
    if (fromSource) {
        given = sourceName;
    } else {
        const ConstantPoolEntry* c = poolEntryOfKind(cf, cf.this_class, CONSTANT_Class);
        const ConstantPoolEntry* u = c != nullptr ? poolEntryOfKind(cf, c->index1, CONSTANT_Utf8) : nullptr;
        if (u != nullptr && u->bytes != nullptr)
            given.assign(reinterpret_cast<const char*>(u->bytes), u->length);
        text = u != nullptr && wellFormedUtf8(given);
    }
    std::string_view stem = given;
    if (stem.size() >= kClass.size() && stem.substr(stem.size() - kClass.size()) == kClass)
        stem.remove_suffix(kClass.size());
    if (!text || !safeOutputName(stem, suffix())) {
        nameError("Unsafe output name", given);
        return false;
    }
    *name = std::string(stem) + std::string(suffix());
    if (written.count(*name) != 0) {
        nameError("Output written twice", shownPath(*name));
        return false;
    }
    return true;
}

void writeListingFile(const std::string& name, const std::string& bytes) {
    const int fd = parentOf(name);
    if (fd < 0) {
        cantWrite(name, errno);
        return;
    }
    const std::size_t slash = name.rfind('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    const int e = writeAndRename(fd, leaf, bytes);
    if (fd != directoryFd)
        ::close(fd);
    if (e != 0) {
        cantWrite(name, e);
        return;
    }
    written.insert(name);
}

} // namespace tessor
