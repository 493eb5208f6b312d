// Listing files under -d DIR. DIR is opened once (made with its missing parents; it may itself
// be a symbolic link); below it every directory is made with mkdirat and entered with
// openat(O_DIRECTORY | O_NOFOLLOW), and each listing is written, as it is made, to a fresh
// temporary file (O_CREAT | O_EXCL | O_NOFOLLOW) in its final directory and renamed over the
// final name, so that no name, however it is made, can reach a file outside DIR, and a reader
// never sees half a listing. SIGINT, SIGTERM and SIGHUP remove the temporary file first.
#include "driver/outdir.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/options.h"
#include "base/streams.h"
#include "driver/formats.h"
#include "driver/report.h"
#include "driver/written_tree.h"
#include "view/mutf8.h"

namespace tessor {

namespace {

bool active = false;
std::string directory;          // DIR as the command line gives it
int directoryFd = -1;           // DIR, opened at the first listing file
WrittenTree written;
bool fromSource = false;
std::string sourceName;
unsigned temporaryCount = 0;

// The listing file being written: its directory, final name and temporary name. The signal
// handler reads the last two of these, so they are plain and set before the file exists.
struct Current {
    int parentFd = -1;
    int fd = -1;
    std::string name, leaf;
    int failure = 0;            // errno of a file that could not be made
    bool directoryFailed = false; // DIR itself could not be made
};
Current current;
// The writer of the listing file being written, and its buffer.
char listingBuffer[1 << 17];
Writer listingFile = bufferedWriter(-1, listingBuffer, sizeof listingBuffer);
volatile std::sig_atomic_t temporaryLive = 0;
int temporaryDirFd = -1;
char temporaryName[64];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[3];
bool handlersSet[3] = {};

extern "C" void removeTemporaryAndEnd(int sig) {
    if (temporaryLive)
        ::unlinkat(temporaryDirFd, temporaryName, 0);
    // The action is the default again (SA_RESETHAND): the signal ends the run once this returns.
    ::raise(sig);
}

// While listing files, each of the signals that would end the run removes the temporary file
// first; a signal that is ignored stays ignored.
void catchSignals(bool on) {
    for (int k = 0; k < 3; ++k) {
        if (on && !handlersSet[k]) {
            struct sigaction now;
            if (::sigaction(kSignals[k], nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
                continue;
            struct sigaction a = {};
            a.sa_handler = removeTemporaryAndEnd;
            a.sa_flags = SA_RESETHAND;
            sigemptyset(&a.sa_mask);
            handlersSet[k] = ::sigaction(kSignals[k], &a, &previousActions[k]) == 0;
        } else if (!on && handlersSet[k]) {
            ::sigaction(kSignals[k], &previousActions[k], nullptr);
            handlersSet[k] = false;
        }
    }
}

constexpr std::string_view kClass = ".class";

std::string_view suffix() { return currentFormat().suffix; }

std::string shownPath(const std::string& name) {
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// The line that ends the run: PATH is DIR itself, or a name below it.
void cantWritePath(const std::string& path, int e) {
    text(err, "Error: Can't write file \"");
    errEscapedName(path);
    text(err, "\" (");
    text(err, std::strerror(e));
    text(err, ")\n");
    stopOutput(e);
}

void cantWrite(const std::string& name, int e) { cantWritePath(shownPath(name), e); }

// DIR's descriptor, opened at the first use, when DIR does not exist made with every missing
// parent (as mkdir -p makes them); -1 and errno.
int openDirectory() {
    if (directoryFd >= 0)
        return directoryFd;
    directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0 && errno == ENOENT) {
        for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
            if (::mkdir(directory.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST)
                return -1;
            if (slash == std::string::npos)
                break;
        }
        directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return directoryFd;
}

// The directory that holds the last component of name, made as needed below DIR: an open
// descriptor (the caller closes it unless it is DIR's), or -1 and errno.
int parentOf(const std::string& name) {
    int fd = directoryFd;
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

// A new temporary file in the directory fd, its name where the signal handler finds it: the
// descriptor, or -1 and errno.
int createTemporary(int fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".tessor-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCount++) + ".tmp";
        temporaryLive = 0;
        std::memcpy(temporaryName, name.c_str(), name.size() + 1);
        temporaryDirFd = fd;
        temporaryLive = 1;
        const int file = ::openat(fd, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file >= 0)
            return file;
        temporaryLive = 0;
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void closeParent() {
    if (current.parentFd >= 0 && current.parentFd != directoryFd)
        ::close(current.parentFd);
    current.parentFd = -1;
}

} // namespace

void setOutputDirectory(const char* dir) {
    if (directoryFd >= 0)
        ::close(directoryFd);
    directoryFd = -1;
    written.clear();
    catchSignals(dir != nullptr);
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
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Form f = utf8FormAt(s, i);
        if (!f.begins || !f.fits || !f.continued)
            return false;
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000}; // below these a form is overlong
        if (f.value < least[f.length] || (f.value >= 0xD800 && f.value <= 0xDFFF) || f.value > 0x10FFFF)
            return false;
        i += f.length;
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

namespace {

// A class name's supplementary characters, each stored as two surrogates of three bytes
// (modified UTF-8), as the four bytes of UTF-8; every other byte as it stands.
std::string joinSurrogatePairs(std::string_view s) {
    std::string joined;
    joined.reserve(s.size());
    // The value of the surrogate stored at i, from first to last, or 0.
    auto surrogate = [&](std::size_t i, std::uint32_t first, std::uint32_t last) -> std::uint32_t {
        if (i >= s.size())
            return 0;
        const Utf8Form f = utf8FormAt(s, i);
        return f.length == 3 && f.fits && f.continued && f.value >= first && f.value <= last ? f.value : 0;
    };
    for (std::size_t i = 0; i < s.size();) {
        const std::uint32_t high = surrogate(i, 0xD800, 0xDBFF), low = high != 0 ? surrogate(i + 3, 0xDC00, 0xDFFF) : 0;
        if (low != 0) {
            char bytes[4];
            joined.append(bytes, encodeUtf8(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00), bytes));
            i += 6;
            continue;
        }
        joined += s[i++];
    }
    return joined;
}

} // namespace

bool outputNameOf(const ClassFile& cf, std::string* name) {
    std::string given, path;
    bool text = true;
    if (fromSource) {
        given = sourceName;
        path = given;
    } else {
        const ConstantPoolEntry* c = poolEntryOfKind(cf, cf.this_class, CONSTANT_Class);
        const ConstantPoolEntry* u = c != nullptr ? poolEntryOfKind(cf, c->index1, CONSTANT_Utf8) : nullptr;
        if (u != nullptr && u->bytes != nullptr)
            given.assign(reinterpret_cast<const char*>(u->bytes), u->length);
        path = joinSurrogatePairs(given);
        text = u != nullptr && wellFormedUtf8(path);
    }
    std::string_view stem = path;
    if (stem.size() >= kClass.size() && stem.substr(stem.size() - kClass.size()) == kClass)
        stem.remove_suffix(kClass.size());
    if (!text || !safeOutputName(stem, suffix())) {
        nameError("Unsafe output name", given);
        return false;
    }
    *name = std::string(stem) + std::string(suffix());
    switch (written.look(*name)) {
    case WrittenTree::Found::New: return true;
    case WrittenTree::Found::Twice: nameError("Output written twice", shownPath(*name)); return false;
    case WrittenTree::Found::Clash: nameError("Output name clash", shownPath(*name)); return false;
    }
    return false;
}

Writer& beginListingFile(const std::string& name) {
    current.name = name;
    current.failure = 0;
    current.directoryFailed = false;
    if (openDirectory() < 0) {
        current.failure = errno;
        current.directoryFailed = true;
    } else if ((current.parentFd = parentOf(name)) < 0) {
        current.failure = errno;
    } else {
        const std::size_t slash = name.rfind('/');
        current.leaf = slash == std::string::npos ? name : name.substr(slash + 1);
        current.fd = createTemporary(current.parentFd);
        if (current.fd < 0) {
            current.failure = errno;
            closeParent();
        }
    }
    // A file that cannot be made still gets its listing, into nothing, so that the lines on
    // standard error come as they would, and the one that ends the run after them.
    listingFile = bufferedWriter(current.fd, listingBuffer, sizeof listingBuffer);
    return listingFile;
}

void endListingFile() {
    flush(listingFile);
    int e = listingFile.error;
    if (current.failure != 0) {
        if (current.directoryFailed)
            cantWritePath(directory, current.failure);
        else
            cantWrite(current.name, current.failure);
        return;
    }
    if (::close(current.fd) != 0 && e == 0)
        e = errno;
    current.fd = -1;
    if (e == 0 && ::renameat(current.parentFd, temporaryName, current.parentFd, current.leaf.c_str()) != 0)
        e = errno;
    if (e != 0)
        ::unlinkat(current.parentFd, temporaryName, 0);
    temporaryLive = 0;
    closeParent();
    if (e != 0) {
        cantWrite(current.name, e);
        return;
    }
    written.add(current.name);
}

} // namespace tessor
