// Walking the arguments: a class file by its descriptor as ever; with -m, a directory by
// descriptors relative to their parents (openat, so that a rename cannot lead the walk
// outside it), and an archive's entries through the interface of its kind (archive/archive.h).
#include "driver/sources.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/image.h"
#include "archive/zip.h"
#include "base/options.h"
#include "base/streams.h"
#include "base/tempfile.h"
#include "driver/boot_layer.h"
#include "driver/classpath.h"
#include "driver/driver.h"
#include "driver/outdir.h"
#include "driver/report.h"

namespace tessor {

namespace {

bool endsWithClass(std::string_view name) {
    return name.size() >= 6 && name.substr(name.size() - 6) == ".class";
}

// Lists a class file through its input over the open fd, then closes it.
void listInputFile(Input& in, int fd, ListStep list) {
    list(in);
    if (::close(fd) != 0)
        errorLine("Error: ", STATUS_CANT_CLOSE, true, errno);
}

// Lists an open class file, then closes it.
void listOpenFile(int fd, ListStep list) {
    Input in;
    openInput(in, fd, false);
    listInputFile(in, fd, list);
}

// path opened for reading when it is a regular file once open (a rename since it was looked
// at cannot slip a FIFO or a device in): its descriptor and its size, or -1.
int openRegularFile(const std::string& path, std::uint64_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    *size = static_cast<std::uint64_t>(opened.st_size);
    return fd;
}

// A class file argument as it always was: ".class" added, opened, listed, closed.
void listClassFile(ListStep list) {
    if (!endsWithClass(buf))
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

// The class files and directories of an open directory, in byte order of their paths. An
// entry that cannot be looked at (gone since it was read, a link that leads nowhere) is kept
// when it may be one of them, so that opening it reports it.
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
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (e->d_type == DT_DIR)
                children.push_back({std::string(name) + "/", true});
            else if (endsWithClass(name))
                children.push_back({std::string(name), false});
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            children.push_back({std::string(name) + "/", true});
            continue;
        }
        // A link is read when it leads to a regular file; a link to a directory is not entered.
        const bool link = S_ISLNK(st.st_mode);
        if (link && ::fstatat(fd, e->d_name, &st, 0) != 0) {
            if (endsWithClass(name))
                children.push_back({std::string(name), false}); // a link that leads nowhere
            continue;
        }
        if (S_ISREG(st.st_mode) && endsWithClass(name))
            children.push_back({std::string(name), false});
    }
    ::closedir(d);
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.key < b.key; });
    return children;
}

// Every class file below the directory open as fd (named shown), depth first in path order,
// with one open descriptor a level. The path is one string that each level lengthens and
// shortens again, so memory grows with the depth and the names, not with their product.
void walkDirectory(int fd, const std::string& shown, ListStep list) {
    struct Level {
        int fd;
        std::size_t pathLength; // of path, up to and including this directory's name
        std::vector<Child> children;
        std::size_t next = 0;
    };
    std::string path = shown;
    // The part below the directory argument (the name under -d) begins here.
    const std::size_t belowAt = shown.empty() || shown.back() == '/' ? shown.size() : shown.size() + 1;
    std::vector<Level> stack;
    stack.push_back({fd, path.size(), childrenOf(fd)});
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
        path.resize(top.pathLength);
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += name;
        // Without blocking: a file replaced by a FIFO since it was looked at must not stall
        // the walk; what is opened is checked to be a regular file or a directory.
        const int sub = ::openat(top.fd, std::string(name).c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | (c.directory ? O_DIRECTORY | O_NOFOLLOW : 0));
        buf = path;
        if (sub < 0) {
            errorLine("Error: ", STATUS_CANT_OPEN, true, errno);
            continue;
        }
        struct stat st;
        const bool known = ::fstat(sub, &st) == 0;
        if (!known || (c.directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) {
            // No longer what it was when the directory was read.
            const int e = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : c.directory ? ENOTDIR : 0;
            ::close(sub);
            errorLine("Error: ", STATUS_CANT_OPEN, true, e);
            continue;
        }
        if (c.directory) {
            std::vector<Child> children = childrenOf(sub);
            stack.push_back({sub, path.size(), std::move(children)});
            continue;
        }
        nameFromSource(std::string_view(path).substr(belowAt));
        listOpenFile(sub, list);
        endOfFile();
    }
    for (Level& l : stack)
        ::close(l.fd);
}

// --- archives ---

enum class Select { All, Prefix, Entry };

// Where an archive stands among the archives it is stored in: its depth (0 for a file
// argument's archive) and, for the names under -d, the path of its entries below DIR (the
// names of the entries that hold it, each followed by "/").
struct Nest {
    int depth = 0;
    std::string below;
    // What the entries read from a file argument's archive and the archives inside it may
    // still come to (MAX_NESTED_RATIO times its size); null until that archive is open.
    std::uint64_t* budget = nullptr;
};

// Takes an entry's size from what the archives inside an archive may still read: false after
// its error line when that is used up (a bomb of archives deflated inside archives).
bool spend(const Nest& nest, const archive::EntryInfo& e) {
    if (nest.budget == nullptr)
        return true;
    if (e.size > *nest.budget) {
        archiveLine({archive::Status::DamagedEntry, 0, {}});
        return false;
    }
    *nest.budget -= e.size;
    return true;
}

void listArchive(archive::Archive& a, const archive::ByteStore& store, const std::string& archiveName, Select sel,
                 std::string_view what, ListStep list, const Nest& nest);

// An entry that is no class: an archive stored in the archive (whatever its name) is listed
// as one, below its full name; anything else is passed over. An entry that cannot be read is
// passed over as well, as it was when no entry but a class was read, unless the system's read
// or the temporary file it needs failed: that is its error.
// False, and nothing said, when a named entry (named) is no archive.
bool listNestedEntry(archive::Archive& a, std::size_t k, const archive::EntryInfo& e, ListStep list, const Nest& nest,
                     Select sel = Select::All, std::string_view what = {}, bool named = false) {
    if (!spend(nest, e))
        return true;
    archive::ByteStore inner;
    archive::Warnings found = 0;
    int reason = 0;
    const archive::Outcome o = a.storeOf(k, &inner, &found);
    if (o.status == archive::Status::ReadError) {
        archiveLine(o); // what it holds is not known: perhaps an archive, left unlisted
        return true;
    }
    if (!o.ok() || !archive::ZipArchive::recognizes(inner, &reason)) {
        if (!named && (options & OPT_VERBOSE))
            progressLine("Passing over");
        return !named;
    }
    if (nest.depth >= archive::MAX_ARCHIVE_NESTING) {
        errorLine("Error: ", "Archive nested too deep", true);
        return true;
    }
    archiveWarnings(e.warnings | found);
    archive::ZipArchive zip;
    const std::string name = buf;
    listArchive(zip, inner, name, sel, what, list, {nest.depth + 1, nest.below + std::string(e.name) + "/", nest.budget});
    return true;
}

// One entry of an open archive (k in its listing order): its warnings, then its listing, or
// the line that says why it cannot be listed. A class found by its name keeps the naming of
// a file argument under -d (byClass).
void listEntry(archive::Archive& a, std::size_t k, const std::string& archiveName, ListStep list, const Nest& nest,
               bool byClass = false) {
    const archive::EntryInfo e = a.entry(k);
    buf = archiveName + "!/" + std::string(e.name);
    if (e.className.empty()) {
        listNestedEntry(a, k, e, list, nest);
        return;
    }
    archiveWarnings(e.warnings);
    // With -d only the entry a class loader takes is written: the others would write its file.
    if (writingFiles() && (e.warnings & archive::warningBit(archive::Status::Shadowed)))
        return;
    if (!spend(nest, e))
        return;
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    archive::Warnings found = 0;
    const archive::Outcome o = a.read(k, &bytes, &n, &found);
    archiveWarnings(found);
    if (!o.ok()) {
        archiveLine(o);
        return;
    }
    Input in;
    memoryInput(in, bytes, n);
    if (!byClass)
        nameFromSource(nest.below + std::string(e.className));
    list(in);
    endOfFile();
}

// ARCHIVE!/INNER!/...: true when what begins with the name of an entry that is no class,
// followed by "!/" and holding an archive, after listing what the rest selects in that entry.
bool listInsideEntry(archive::Archive& a, const std::string& archiveName, Select sel, std::string_view what,
                     ListStep list, const Nest& nest) {
    for (std::size_t at = what.find("!/"); at != std::string_view::npos; at = what.find("!/", at + 1)) {
        const std::size_t k = archive::entryNamed(a, what.substr(0, at));
        if (k == a.count() || !a.entry(k).className.empty())
            continue;
        const archive::EntryInfo e = a.entry(k);
        buf = archiveName + "!/" + std::string(e.name);
        if (listNestedEntry(a, k, e, list, nest, sel, what.substr(at + 2), true))
            return true;
    }
    return false;
}

// ARCHIVE!/INNER (".class" was added to what the argument names): the archive stored in the
// entry INNER, which is no class, whole; false when there is none.
bool listWholeInnerArchive(archive::Archive& a, const std::string& archiveName, std::string_view name, ListStep list,
                           const Nest& nest) {
    const std::size_t k = archive::entryNamed(a, name);
    if (k == a.count() || !a.entry(k).className.empty())
        return false;
    const archive::EntryInfo e = a.entry(k);
    buf = archiveName + "!/" + std::string(e.name);
    return listNestedEntry(a, k, e, list, nest, Select::All, {}, true);
}

// The entries of an opened archive that sel and what choose, in listing order.
void listEntries(archive::Archive& a, const std::string& archiveName, Select sel, std::string_view what,
                 ListStep list, const Nest& nest) {
    if (sel != Select::All && listInsideEntry(a, archiveName, sel, what, list, nest))
        return;
    if (sel == Select::Entry) {
        const std::size_t k = a.find(what);
        if (k < a.count()) {
            listEntry(a, k, archiveName, list, nest);
        } else if (!listWholeInnerArchive(a, archiveName, what.substr(0, what.size() - 6), list, nest)) {
            buf = archiveName + "!/" + std::string(what);
            errorLine("Error: ", STATUS_CANT_OPEN, true);
        }
        return;
    }
    bool matched = false;
    for (std::size_t k = 0; k < a.count() && !outputFailed(); ++k) {
        if (a.entry(k).name.substr(0, what.size()) != what)
            continue;
        matched = true;
        listEntry(a, k, archiveName, list, nest);
    }
    if (!matched && sel != Select::All) {
        buf = archiveName + "!/" + std::string(what);
        errorLine("Error: ", STATUS_CANT_OPEN, true);
    }
}

void listArchive(archive::Archive& a, const archive::ByteStore& store, const std::string& archiveName, Select sel,
                 std::string_view what, ListStep list, const Nest& nest) {
    const archive::Outcome o = a.open(store);
    if (!o.ok()) {
        buf = archiveName;
        archiveLine(o);
        return;
    }
    if (nest.budget != nullptr) {
        listEntries(a, archiveName, sel, what, list, nest);
        return;
    }
    std::uint64_t budget = archive::MAX_NESTED_RATIO * store.size;
    Nest top = nest;
    top.budget = &budget;
    listEntries(a, archiveName, sel, what, list, top);
}

// An open archive file: its store and its kind.
struct ArchiveFile {
    int fd = -1;
    archive::ByteStore store;
    std::unique_ptr<archive::Archive> kind;
};

// The open regular file fd of the given size when it holds an archive: true and the open
// archive file, which then owns fd.
bool archiveOfFile(int fd, std::uint64_t size, ArchiveFile* file) {
    file->store.fd = fd;
    file->store.size = size;
    int reason = 0;
    file->kind = archive::archiveKindOf(file->store, &reason);
    if (!file->kind)
        return false;
    file->fd = fd;
    return true;
}

// An existing regular file that holds an archive: true and the open archive file.
bool openArchive(const std::string& path, ArchiveFile* file) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::uint64_t size = 0;
    const int fd = openRegularFile(path, &size);
    if (fd < 0)
        return false;
    if (archiveOfFile(fd, size, file))
        return true;
    ::close(fd);
    return false;
}

void listArchiveFile(ArchiveFile& file, const std::string& archiveName, Select sel, std::string_view what,
                     ListStep list) {
    listArchive(*file.kind, file.store, archiveName, sel, what, list, Nest{});
    if (::close(file.fd) != 0) {
        buf = archiveName;
        errorLine("Error: ", STATUS_CANT_CLOSE, true, errno);
    }
}

// What follows "!/" (or "jrt:/"): one entry, ".class" added, or every entry below a PREFIX/.
Select selection(std::string* what) {
    if (what->empty() || what->back() == '/')
        return Select::Prefix;
    if (!endsWithClass(*what))
        *what += ".class";
    return Select::Entry;
}

// --- classes by name ---

// What one place of a lookup by name gave.
enum class Lookup {
    NotHere,  // the search goes on
    Listed,   // the class was found and listed
    NotFound, // the search ends without the class
    Reported, // the search ends with the line already written
};

// The class file `file` in one class-path element, a directory or a zip archive (jar or jmod;
// every other file is passed over, as the JVM passes it over), as classpath.h finds it.
Lookup listFromElement(const std::string& element, const std::string& file, int release, ListStep list) {
    using Result = ElementLookup::Result;
    struct stat st;
    if (::stat(element.c_str(), &st) != 0)
        return Lookup::NotHere;
    if (S_ISDIR(st.st_mode)) {
        const ElementLookup r = lookUpInDirectory(element, file);
        if (r.result != Result::Found)
            return r.result == Result::NotHere ? Lookup::NotHere : Lookup::NotFound;
        std::uint64_t size = 0;
        const int fd = openRegularFile(pathInDirectory(element, file), &size);
        if (fd < 0)
            return Lookup::NotFound; // there, but the JVM could not read it either
        buf = pathInDirectory(element, file);
        listOpenFile(fd, list);
        return Lookup::Listed;
    }
    ArchiveFile a;
    if (!openArchive(element, &a))
        return Lookup::NotHere;
    Lookup found = Lookup::NotHere;
    if (dynamic_cast<archive::ZipArchive*>(a.kind.get()) != nullptr && a.kind->open(a.store).ok()) {
        const ElementLookup r = lookUpInJar(*a.kind, file, release);
        if (r.invalidManifest) {
            buf = element;
            warningLine("Invalid manifest");
        }
        if (r.result == Result::Found) {
            listEntry(*a.kind, r.entry, element, list, Nest{}, true);
            found = Lookup::Listed;
        } else if (r.result == Result::FoundEmpty) {
            buf = element + "!/" + std::string(a.kind->entry(r.entry).name);
            Input in;
            memoryInput(in, nullptr, 0);
            list(in);
            found = Lookup::Listed;
        } else if (r.result == Result::Ends) {
            found = Lookup::NotFound;
        }
    }
    ::close(a.fd);
    return found;
}

// The class file `file` in the image of the JDK at home, when a module of the JVM's boot layer
// holds its package (the image's package table): that module's class, or not found. An image
// whose index or module descriptors cannot be read gets its line (the JDK itself could not
// start), and the lookup ends there.
Lookup listFromImage(const std::string& home, const std::string& file, ListStep list) {
    const std::string path = home + "/lib/modules";
    archive::ByteStore store;
    store.fd = openRegularFile(path, &store.size);
    if (store.fd < 0)
        return Lookup::NotHere;
    archive::ImageArchive image;
    Lookup found = Lookup::NotHere;
    const archive::Outcome o = image.openIndex(store);
    if (!o.ok()) {
        buf = path;
        archiveLine(o);
        found = Lookup::Reported;
    } else if (const std::string module = image.moduleOf(packageOf(file)); !module.empty()) {
        std::string unreadable;
        switch (inBootLayer(image, module, store.size, &unreadable)) {
        case BootLayerAnswer::Out: break;
        case BootLayerAnswer::Unreadable:
            buf = unreadable.empty() ? path : path + "!/" + unreadable;
            archiveLine({unreadable.empty() ? archive::Status::DamagedArchive : archive::Status::DamagedEntry, 0, {}});
            found = Lookup::Reported;
            break;
        case BootLayerAnswer::In:
            found = Lookup::NotFound;
            if (image.only(module + "/" + file)) {
                listEntry(image, 0, path, list, Nest{}, true);
                found = Lookup::Listed;
            }
            break;
        }
    }
    ::close(store.fd);
    return found;
}

// In place of the listing of a class that the class path holds in a package java.*: the line
// of the system class loader's refusal, naming the file found.
void refuseProhibited(Input&) { errorLine("Error: ", "Prohibited package name", true); }

// A class name that names no file: a class of a package of the boot layer's modules from the
// image, every other one from the class path. False when arg is no class name, or names a
// class file as it did before.
bool listClassByName(const std::string& arg, ListStep list) {
    struct stat st;
    if (!isClassName(arg) || ::stat((arg + ".class").c_str(), &st) == 0)
        return false;
    const std::string file = classFileName(arg);
    const std::string home = defaultJdkHome();
    Lookup found = home.empty() ? Lookup::NotHere : listFromImage(home, file, list);
    if (found == Lookup::NotHere) {
        const int release = home.empty() ? 0 : featureRelease(home);
        const ListStep fromClassPath = prohibitedPackage(file) ? refuseProhibited : list;
        for (const std::string& element : classPath())
            if ((found = listFromElement(element, file, release, fromClassPath)) != Lookup::NotHere)
                break;
    }
    if (found == Lookup::Listed || found == Lookup::Reported)
        return true;
    buf = arg;
    errorLine("Error: ", "Class not found", true);
    return true;
}

// jrt:/MODULE/PATH and jrt:/MODULE/PREFIX/: resources of the default JDK's image.
bool listJrt(const std::string& arg, ListStep list) {
    if (arg.rfind("jrt:/", 0) != 0)
        return false;
    const std::string home = defaultJdkHome();
    const std::string path = home + "/lib/modules";
    ArchiveFile file;
    if (home.empty() || !openArchive(path, &file)) {
        buf = arg;
        errorLine("Error: ", STATUS_CANT_OPEN, true);
        return true;
    }
    std::string what = arg.substr(5);
    const Select sel = selection(&what);
    listArchiveFile(file, path, sel, what, list);
    return true;
}

// An argument that exists, open as fd: a directory walked, an archive listed, anything else
// read as a class file, whatever its name (buf names it already; the class names its file).
void listOpenArgument(int fd, const std::string& arg, ListStep list) {
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        walkDirectory(fd, arg, list);
        return;
    }
    Input in;
    openInput(in, fd, false);
    if (known && S_ISREG(st.st_mode)) {
        // Whether it is an archive is seen in the bytes the class reader reads first anyway.
        const std::span<const u1> head = peekInput(in);
        ArchiveFile file;
        file.store.head = head.data();
        file.store.headSize = head.size();
        if (archiveOfFile(fd, static_cast<std::uint64_t>(st.st_size), &file)) {
            file.store.headSize = 0; // the reader's buffer, which listing the entries reuses
            listArchiveFile(file, arg, Select::All, "", list);
            return;
        }
    }
    listInputFile(in, fd, list);
}

// With -m: a directory, an archive, ARCHIVE!/ENTRY and ARCHIVE!/PREFIX/, jrt:/..., or a
// class by its name. False when the argument is none of these and is a class file as before.
bool listModernArgument(const std::string& arg, ListStep list) {
    // A name that exists as given is opened as given, and the open file tells what it is: one
    // lookup of the path for each file of a long command line.
    const int fd = ::open(arg.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        listOpenArgument(fd, arg, list);
        return true; // a name that exists as given is never split at "!/" nor given ".class"
    }
    const int e = errno;
    struct stat st;
    if (::stat(arg.c_str(), &st) == 0) {
        errorLine("Error: ", STATUS_CANT_OPEN, true, e); // it is there, but cannot be read
        return true;
    }
    // A name as long as the system's bound on a path names no archive: a long name of many
    // "!/" (from a list of names, which has no bound) costs no copy of its front for each.
    for (std::size_t at = arg.find("!/"); at != std::string::npos && at < PATH_MAX; at = arg.find("!/", at + 1)) {
        const std::string archiveName = arg.substr(0, at);
        ArchiveFile file;
        if (!openArchive(archiveName, &file))
            continue;
        std::string what = arg.substr(at + 2);
        const Select sel = selection(&what);
        listArchiveFile(file, archiveName, sel, what, list);
        return true;
    }
    return listJrt(arg, list) || listClassByName(arg, list);
}

// Whether the bytes of a first read too short to tell (a pipe may deliver one byte at first)
// are the beginning of an archive's: of a zip's signature, or of a jmod's header and one.
bool mayBeginArchive(std::span<const u1> head) {
    static constexpr std::string_view beginnings[] = {"PK\3\4", "PK\5\6", {"JM\1\0PK\3\4", 8}, {"JM\1\0PK\5\6", 8}};
    return std::any_of(std::begin(beginnings), std::end(beginnings), [&](std::string_view b) {
        return !head.empty() && head.size() < b.size() && std::equal(head.begin(), head.end(), b.begin());
    });
}

// Standard input whose first bytes are an archive's: spooled to a temporary file as it is
// read, and listed from there as an archive named "-". False when it is no archive. When
// the first read brought too few bytes to tell, the spooled copy that is no archive is read
// as the class file it may be.
bool listStandardInputArchive(Input& in, ListStep list) {
    const std::span<const u1> head = peekInput(in);
    const bool unsure = mayBeginArchive(head);
    if (!unsure && !archive::looksLikeArchive(head.data(), head.size()))
        return false;
    const int fd = openTemporaryFile();
    if (fd < 0) {
        errorLine("Error: ", STATUS_READ_ERROR, true, errno);
        return true;
    }
    bool ok = writeAll(fd, head.data(), head.size());
    std::uint64_t size = head.size();
    std::vector<u1> piece(1 << 16);
    while (ok) {
        const ssize_t got = ::read(0, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = writeAll(fd, piece.data(), static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    ArchiveFile file;
    if (ok && !archiveOfFile(fd, size, &file) && unsure && ::lseek(fd, 0, SEEK_SET) == 0) {
        Input spooled;
        openInput(spooled, fd, false);
        listInputFile(spooled, fd, list);
        return true;
    }
    if (!ok || file.fd < 0) {
        errorLine("Error: ", STATUS_READ_ERROR, true, errno);
        ::close(fd);
        return true;
    }
    const std::string name = buf; // buf names each entry in turn
    listArchiveFile(file, name, Select::All, "", list);
    return true;
}

} // namespace

bool listArgument(const char* arg, bool first, ListStep list) {
    buf = arg;
    nameFromClass();
    if (first && buf == "-") {
        Input in;
        openInput(in, 0, true);
        if (!(options & OPT_MODERN) || !listStandardInputArchive(in, list))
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
    int reason = 0;
    std::unique_ptr<archive::Archive> a = archive::archiveKindOf(store, &reason);
    if (a)
        listArchive(*a, store, name, Select::All, "", list, Nest{});
}

} // namespace tessor
