// Walking the arguments: a class file by its descriptor as ever; with -m, a directory by
// descriptors relative to their parents (openat, so that a rename cannot lead the walk
// outside it), and an archive's entries through the zip reader, in byte order of their names.
#include "driver/sources.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "archive/zip.h"
#include "base/options.h"
#include "base/out.h"
#include "driver/driver.h"
#include "driver/outdir.h"
#include "driver/report.h"

namespace tessor {

namespace {

bool endsWithClass(std::string_view name) {
    return name.size() >= 6 && name.substr(name.size() - 6) == ".class";
}

// Lists an open class file, then closes it.
void listOpenFile(int fd, ListStep list) {
    Input in;
    openInput(in, fd, false);
    list(in);
    if (::close(fd) != 0)
        errorLine("Error: ", STATUS_CANT_CLOSE, true, errno);
}

// A class file argument as it always was: ".class" added (unless asGiven), opened, listed,
// closed.
void listClassFile(ListStep list, bool asGiven = false) {
    if (!asGiven && !endsWithClass(buf))
        buf += ".class";
    int fd = ::open(buf.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errorLine("Error: ", STATUS_CANT_OPEN, true, errno);
        return;
    }
    listOpenFile(fd, list);
}

// --- directories ---

struct Child {
    std::string key; // the name, with "/" after a directory's: byte order of whole paths
    bool directory;
};

// The class files and directories of an open directory, in byte order of their paths.
std::vector<Child> childrenOf(int fd) {
    std::vector<Child> children;
    const int copy = ::dup(fd);
    DIR* d = copy < 0 ? nullptr : ::fdopendir(copy);
    if (d == nullptr) {
        if (copy >= 0)
            ::close(copy);
        return children;
    }
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            children.push_back({std::string(name) + "/", true});
            continue;
        }
        // A link is read when it leads to a regular file; a link to a directory is not entered.
        if (S_ISLNK(st.st_mode) && ::fstatat(fd, e->d_name, &st, 0) != 0)
            continue;
        if (S_ISREG(st.st_mode) && endsWithClass(name))
            children.push_back({std::string(name), false});
    }
    ::closedir(d);
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.key < b.key; });
    return children;
}

std::string joined(const std::string& dir, std::string_view name) {
    return dir.empty() || dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

// Every class file below the directory open as fd (named shown), depth first in path order,
// with one open descriptor a level.
void walkDirectory(int fd, const std::string& shown, ListStep list) {
    struct Level {
        int fd;
        std::string shown;
        std::string below; // the path below the directory argument (the name under -d)
        std::vector<Child> children;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({fd, shown, "", childrenOf(fd)});
    while (!stack.empty() && !outputFailed()) {
        Level& top = stack.back();
        if (top.next == top.children.size()) {
            ::close(top.fd);
            stack.pop_back();
            continue;
        }
        const Child& c = top.children[top.next++];
        std::string_view name = c.key;
        if (c.directory)
            name.remove_suffix(1);
        const std::string path = joined(top.shown, name);
        const std::string below = joined(top.below, name);
        const std::string leaf(name);
        // Without blocking: a file replaced by a FIFO since it was looked at must not stall
        // the walk; what is opened is checked to be a regular file or a directory.
        const int sub = ::openat(top.fd, leaf.c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | (c.directory ? O_DIRECTORY | O_NOFOLLOW : 0));
        if (sub < 0) {
            buf = path;
            errorLine("Error: ", STATUS_CANT_OPEN, true, errno);
            continue;
        }
        struct stat st;
        if (::fstat(sub, &st) != 0 || (c.directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) {
            ::close(sub);
            continue;
        }
        if (c.directory) {
            std::vector<Child> children = childrenOf(sub);
            stack.push_back({sub, path, below, std::move(children)});
            continue;
        }
        buf = path;
        nameFromSource(below);
        listOpenFile(sub, list);
        endOfFile();
    }
    for (Level& l : stack)
        ::close(l.fd);
}

// --- archives ---

enum class Select { All, Prefix, Entry };

// The entries of an opened archive that sel and what choose, in byte order of their names.
void listEntries(archive::ZipArchive& zip, const std::string& archiveName, Select sel, std::string_view what,
                 ListStep list) {
    bool matched = false;
    for (std::uint32_t i : zip.byName()) {
        if (outputFailed())
            return;
        const std::string_view name = zip.name(i);
        if (sel == Select::Entry ? name != what : name.substr(0, what.size()) != what)
            continue;
        matched = true;
        buf = archiveName + "!/" + std::string(name);
        if (!endsWithClass(name)) {
            if (options & OPT_VERBOSE)
                progressLine("Passing over");
            continue;
        }
        const std::uint8_t* bytes = nullptr;
        std::size_t n = 0;
        int reason = 0;
        switch (zip.read(i, &bytes, &n, &reason)) {
        case archive::ZipStatus::Ok: {
            Input in;
            memoryInput(in, bytes, n);
            nameFromSource(name);
            list(in);
            endOfFile();
            break;
        }
        case archive::ZipStatus::Encrypted: archiveError("Unsupported entry", "encrypted"); break;
        case archive::ZipStatus::UnsupportedMethod: {
            const std::string method = "method " + std::to_string(zip.entry(i).method);
            archiveError("Unsupported entry", method.c_str());
            break;
        }
        case archive::ZipStatus::CantInflate: archiveError("Can't inflate", "built without libdeflate"); break;
        case archive::ZipStatus::ReadError: errorLine("Error: ", STATUS_READ_ERROR, true, reason); break;
        case archive::ZipStatus::DamagedArchive:
        case archive::ZipStatus::DamagedEntry: archiveError("Damaged entry"); break;
        }
    }
    if (!matched && sel != Select::All) {
        buf = archiveName + "!/" + std::string(what);
        errorLine("Error: ", STATUS_CANT_OPEN, true);
    }
}

void listArchive(const archive::ByteStore& store, const std::string& archiveName, Select sel, std::string_view what,
                 ListStep list) {
    archive::ZipArchive zip;
    int reason = 0;
    const archive::ZipStatus s = zip.open(store, &reason);
    if (s != archive::ZipStatus::Ok) {
        buf = archiveName;
        if (s == archive::ZipStatus::ReadError)
            errorLine("Error: ", STATUS_READ_ERROR, true, reason);
        else
            archiveError("Damaged archive");
        return;
    }
    listEntries(zip, archiveName, sel, what, list);
}

// An open descriptor on a regular file: true when it begins as an archive.
bool isArchive(int fd) {
    std::uint8_t head[8];
    ssize_t n;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 && archive::looksLikeArchive(head, static_cast<std::size_t>(n));
}

// An existing regular file that begins as an archive: its descriptor (and size), else -1.
// When it is a regular file but not an archive, *classFile receives its open descriptor
// (when asked for): it is read as a class file, whatever its name, and not opened twice.
int openArchive(const std::string& path, std::uint64_t* size, int* classFile = nullptr) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat opened;
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    if (!regular || !isArchive(fd)) {
        if (regular && classFile != nullptr)
            *classFile = fd;
        else
            ::close(fd);
        return -1;
    }
    *size = static_cast<std::uint64_t>(opened.st_size);
    return fd;
}

void listArchiveFile(int fd, std::uint64_t size, const std::string& archiveName, Select sel, std::string_view what,
                     ListStep list) {
    archive::ByteStore store;
    store.fd = fd;
    store.size = size;
    listArchive(store, archiveName, sel, what, list);
    if (::close(fd) != 0) {
        buf = archiveName;
        errorLine("Error: ", STATUS_CANT_CLOSE, true, errno);
    }
}

// With -m: a directory, an archive, or ARCHIVE!/ENTRY and ARCHIVE!/PREFIX/. False when the
// argument is none of these and is a class file as before.
bool listModernArgument(const std::string& arg, ListStep list) {
    struct stat st;
    if (::stat(arg.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            const int fd = ::open(arg.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                errorLine("Error: ", STATUS_CANT_OPEN, true, errno);
                return true;
            }
            walkDirectory(fd, arg, list);
            return true;
        }
        std::uint64_t size = 0;
        int classFile = -1;
        const int fd = openArchive(arg, &size, &classFile);
        if (fd >= 0)
            listArchiveFile(fd, size, arg, Select::All, "", list);
        else if (classFile >= 0)
            listOpenFile(classFile, list); // buf names it already; the class names its file
        else
            listClassFile(list, true); // anything else that exists, opened by the name it has
        return true; // a name that exists as given is never split at "!/" nor given ".class"
    }
    for (std::size_t at = arg.find("!/"); at != std::string::npos; at = arg.find("!/", at + 1)) {
        const std::string archiveName = arg.substr(0, at);
        std::uint64_t size = 0;
        const int fd = openArchive(archiveName, &size);
        if (fd < 0)
            continue;
        std::string what = arg.substr(at + 2);
        Select sel = Select::Prefix;
        if (!what.empty() && what.back() != '/') {
            sel = Select::Entry;
            if (!endsWithClass(what))
                what += ".class";
        }
        listArchiveFile(fd, size, archiveName, sel, what, list);
        return true;
    }
    return false;
}

} // namespace

bool listArgument(const char* arg, bool first, ListStep list) {
    buf = arg;
    nameFromClass();
    if (first && buf == "-") {
        Input in;
        openInput(in, 0, true);
        list(in);
        return true;
    }
    if ((options & OPT_MODERN) && listModernArgument(std::string(arg), list))
        return false;
    buf = arg;
    listClassFile(list);
    return false;
}

void listArchiveBytes(const std::string& name, const std::uint8_t* bytes, std::size_t n, ListStep list) {
    archive::ByteStore store;
    store.mem = bytes;
    store.size = n;
    listArchive(store, name, Select::All, "", list);
}

} // namespace tessor
