// Finding tessor-javap's classes: files, jar: and jrt: URLs, and class names through the
// system modules, the module path and the class path, each read whole into memory.
#include "driver/javap_classes.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <memory>

#include "archive/archive.h"
#include "archive/image.h"
#include "driver/classpath.h"
#include "reader/getbytes.h"
#include "reader/later_records.h"
#include "reader/reclass.h"

namespace tessor {

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The whole regular file at path, and its time of last change.
Found readFile(const std::string& path, FoundClass* found) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Found::No;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Found::No;
    }
    found->bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < found->bytes.size()) {
        const ssize_t n = ::read(fd, found->bytes.data() + have, found->bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    found->bytes.resize(have);
    found->modified = st.st_mtim.tv_sec;
    return Found::Yes;
}

// An archive file open for lookups.
struct OpenArchive {
    int fd = -1;
    archive::ByteStore store;
    std::unique_ptr<archive::Archive> kind;
    std::int64_t modified = 0;
    JarManifest manifest; // read once the archive is open
    ~OpenArchive() {
        if (fd >= 0)
            ::close(fd);
    }
    bool open(const std::string& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        modified = st.st_mtim.tv_sec;
        store.fd = fd;
        store.size = static_cast<std::uint64_t>(st.st_size);
        int reason = 0;
        kind = archive::archiveKindOf(store, &reason);
        return kind && kind->open(store).ok();
    }
    bool readEntry(std::size_t k, FoundClass* found) {
        const std::uint8_t* bytes = nullptr;
        std::size_t n = 0;
        archive::Warnings ignored = 0;
        if (!kind->read(k, &bytes, &n, &ignored).ok())
            return false;
        found->bytes.assign(bytes, bytes + n);
        // javap gives an entry the time the archive keeps for it, where it keeps one.
        const archive::EntryInfo info = kind->entry(k);
        found->modified = info.timed ? info.modified : modified;
        return true;
    }
};

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr)
        return path;
    std::string dir = cwd;
    std::string_view rest = path;
    while (rest.substr(0, 2) == "./")
        rest.remove_prefix(2);
    if (dir != "/")
        dir += '/';
    dir += rest;
    return dir;
}

// The image of the JDK at home, opened for lookups.
struct SystemImage {
    int fd = -1;
    archive::ByteStore store;
    archive::ImageArchive image;
    std::int64_t modified = 0;
    ~SystemImage() {
        if (fd >= 0)
            ::close(fd);
    }
    bool open(const std::string& home) {
        if (home.empty())
            return false;
        const std::string path = home + "/lib/modules";
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        modified = st.st_mtim.tv_sec;
        store.fd = fd;
        store.size = static_cast<std::uint64_t>(st.st_size);
        return image.openIndex(store).ok();
    }
    // MODULE/PATH read into *found.
    bool read(const std::string& resource, FoundClass* found) {
        if (!image.only(resource))
            return false;
        const std::uint8_t* bytes = nullptr;
        std::size_t n = 0;
        archive::Warnings ignored = 0;
        if (!image.read(0, &bytes, &n, &ignored).ok())
            return false;
        found->bytes.assign(bytes, bytes + n);
        found->modified = modified;
        found->name = "jrt:/" + resource;
        return true;
    }
};

bool fromSystem(const JavapLookup& lookup, SystemImage& sys, const std::string& file, FoundClass* found) {
    std::string module = lookup.module;
    if (module.empty())
        module = sys.image.moduleOf(packageOf(file));
    return !module.empty() && sys.read(module + "/" + file, found);
}

// The class file `file` in one class-path element (a directory, a jar or zip), looked up as
// the class path's lookup finds it; a jar is opened once, on its first lookup, into jars.
bool fromElement(const std::string& element, const std::string& file, int release, FoundClass* found,
                 std::map<std::string, std::unique_ptr<OpenArchive>>& jars) {
    auto at = jars.find(element);
    if (at == jars.end()) {
        struct stat st;
        if (::stat(element.c_str(), &st) != 0)
            return false;
        if (S_ISDIR(st.st_mode)) {
            if (lookUpInDirectory(element, file).result != ElementLookup::Result::Found)
                return false;
            const std::string path = absolute(pathInDirectory(element, file));
            if (readFile(path, found) != Found::Yes)
                return false;
            found->name = path;
            return true;
        }
        auto a = std::make_unique<OpenArchive>();
        if (a->open(element))
            a->manifest = readJarManifest(*a->kind);
        else
            a.reset(); // passed over, as the class path passes over what is no archive
        at = jars.emplace(element, std::move(a)).first;
    }
    OpenArchive* a = at->second.get();
    if (a == nullptr)
        return false;
    const ElementLookup r = lookUpInJar(*a->kind, file, release, a->manifest);
    if (r.result != ElementLookup::Result::Found || !a->readEntry(r.entry, found))
        return false;
    found->name = "jar:file://" + absolute(element) + "!/" + std::string(a->kind->entry(r.entry).name);
    return true;
}

// The file names a class name may stand for: every '.' a '/', then, for nested classes, the
// last separators one after the other a '$' ("a/b/C/D.class", "a/b/C$D.class", ...).
std::vector<std::string> candidateFiles(const std::string& name) {
    std::vector<std::string> files;
    std::string path = name;
    std::replace(path.begin(), path.end(), '.', '/');
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        return files;
    for (;;) {
        files.push_back(path + ".class");
        const std::size_t at = path.rfind('/');
        if (at == std::string::npos)
            break;
        path[at] = '$';
    }
    return files;
}

// "%20" and the like in a file URL's path.
std::string decodeUrlPath(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// "jar:file:PATH!/ENTRY": the entry of the jar.
Found fromJarUrl(const std::string& arg, FoundClass* found) {
    const std::size_t bang = arg.find("!/");
    if (arg.rfind("jar:file:", 0) != 0 || bang == std::string::npos)
        return Found::No;
    std::string path = decodeUrlPath(std::string_view(arg).substr(9, bang - 9));
    while (path.size() > 1 && path[0] == '/' && path[1] == '/')
        path.erase(0, 1);
    OpenArchive a;
    if (!a.open(path))
        return Found::No;
    const std::size_t k = a.kind->find(arg.substr(bang + 2));
    if (k >= a.kind->count() || !a.readEntry(k, found))
        return Found::No;
    found->name = arg;
    return Found::Yes;
}

struct Child {
    std::string key; // the name, with "/" after a directory's: byte order of whole paths
    bool directory;
};

// The class files and directories in dir, in byte order of their paths.
std::vector<Child> childrenOf(const std::string& dir) {
    std::vector<Child> children;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return children;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::lstat((dir + "/" + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            children.push_back({name + "/", true});
        else if (endsWith(name, ".class") && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            children.push_back({name, false});
    }
    ::closedir(d);
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.key < b.key; });
    return children;
}

// Directories nested deeper than this below an argument are not entered.
constexpr std::size_t MAX_DIRECTORY_DEPTH = 512;

void walkDirectory(const std::string& root, const std::function<void(Found, FoundClass&)>& each) {
    // A stack of levels, each with its children still to visit: no recursion.
    struct Level {
        std::string path;
        std::vector<Child> children;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({root, childrenOf(root)});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next >= top.children.size()) {
            stack.pop_back();
            continue;
        }
        const Child c = top.children[top.next++];
        const std::string path = (top.path.back() == '/' ? top.path : top.path + "/") +
                                 (c.directory ? c.key.substr(0, c.key.size() - 1) : c.key);
        if (c.directory) {
            if (stack.size() < MAX_DIRECTORY_DEPTH)
                stack.push_back({path, childrenOf(path)});
            continue;
        }
        FoundClass found;
        const Found f = readFile(path, &found);
        found.name = absolute(path);
        each(f == Found::Yes ? f : Found::Unreadable, found);
    }
}

// The name a module-info class gives its module; empty for bytes of anything else.
std::string moduleNameOf(const std::vector<std::uint8_t>& bytes) {
    Input in;
    memoryInput(in, bytes.data(), bytes.size());
    ClassFile* cf = nullptr;
    std::string name;
    if (readClassFile(in, ReadRules{true, false, false}, &cf) == STATUS_OK)
        if (const auto* m = findAttributeBody<ModuleAttribute>(cf->attributes, AttributeKind::Module))
            if (const ConstantPoolEntry* e = poolEntryOfKind(*cf, m->module_name_index(), CONSTANT_Module))
                name = poolString(*cf, e->index1);
    if (cf != nullptr)
        freeClassFile(cf);
    return name;
}

// The value of a header of a manifest's main section ("Name: value", continued on lines that
// start with a space; names in any case); empty when it has none.
std::string mainHeader(std::string_view manifest, std::string_view header) {
    std::string value;
    bool in = false;
    while (!manifest.empty()) {
        std::size_t end = manifest.find('\n');
        std::string_view line = manifest.substr(0, end);
        manifest.remove_prefix(end == std::string_view::npos ? manifest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break; // the main section ends
        if (line[0] == ' ') {
            if (in)
                value += line.substr(1);
            continue;
        }
        if (in)
            break;
        const std::size_t colon = line.find(':');
        in = colon == header.size() && std::equal(header.begin(), header.end(), line.begin(), [](char a, char b) {
                 return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
             });
        if (in)
            value = line.substr(colon + 1);
    }
    const std::size_t first = value.find_first_not_of(' '), last = value.find_last_not_of(' ');
    return first == std::string::npos ? std::string{} : value.substr(first, last - first + 1);
}

// The name of the module a jar holds: its module-info's, or for a jar without one the
// manifest's Automatic-Module-Name, else the name made of the file's (less ".jar" and a version after '-', every run of other characters
// than letters and digits one '.', none at the ends); empty for what is no archive.
std::string jarModuleName(const std::string& path) {
    OpenArchive a;
    if (!a.open(path))
        return {};
    const std::size_t k = a.kind->find("module-info.class");
    FoundClass info;
    if (k < a.kind->count())
        return a.readEntry(k, &info) ? moduleNameOf(info.bytes) : std::string{};
    if (const std::size_t m = readJarManifest(*a.kind).entry; m < a.kind->count() && a.readEntry(m, &info))
        if (std::string named = mainHeader({reinterpret_cast<const char*>(info.bytes.data()), info.bytes.size()},
                                           "Automatic-Module-Name");
            !named.empty())
            return named;
    std::string base = path.substr(path.rfind('/') + 1);
    if (endsWith(base, ".jar"))
        base.resize(base.size() - 4);
    for (std::size_t i = 0; i + 1 < base.size(); ++i)
        if (base[i] == '-' && std::isdigit(static_cast<unsigned char>(base[i + 1]))) {
            std::size_t j = i + 1;
            while (j < base.size() && std::isdigit(static_cast<unsigned char>(base[j])))
                ++j;
            if (j == base.size() || base[j] == '.') {
                base.resize(i);
                break;
            }
        }
    std::string name;
    for (char c : base) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '.')
            name += '.';
    }
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the module path holds the module of that name: the directory of an exploded module
// or a jar; empty where it holds none. An element is an exploded module (a directory with a
// module-info.class, named by it), a jar, or a folder of modules: its jars, and its
// directories with a module-info.class, each named after the directory.
std::string moduleOnPath(const std::vector<std::string>& path, const std::string& module) {
    for (const std::string& element : path) {
        if (!isDirectory(element)) {
            if (isRegularFile(element) && jarModuleName(element) == module)
                return element;
            continue;
        }
        FoundClass info;
        if (readFile(element + "/module-info.class", &info) == Found::Yes) {
            if (moduleNameOf(info.bytes) == module)
                return element;
            continue;
        }
        DIR* d = ::opendir(element.c_str());
        if (d == nullptr)
            continue;
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(d))
            names.emplace_back(e->d_name);
        ::closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string entry = (element.back() == '/' ? element : element + "/") + name;
            if (name == "." || name == "..")
                continue;
            if (isDirectory(entry) ? name == module && isRegularFile(entry + "/module-info.class")
                                   : endsWith(name, ".jar") && jarModuleName(entry) == module)
                return entry;
        }
    }
    return {};
}

} // namespace

std::vector<std::string> javapModulePath(std::string_view text) {
    std::vector<std::string> elements;
    while (!text.empty()) {
        const std::size_t colon = std::min(text.find(':'), text.size());
        if (colon > 0)
            elements.emplace_back(text.substr(0, colon));
        text.remove_prefix(std::min(colon + 1, text.size()));
    }
    return elements;
}

bool forEachClassIn(const std::string& arg, const std::function<void(Found, FoundClass&)>& each) {
    struct stat st;
    if (::stat(arg.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        walkDirectory(arg, each);
        return true;
    }
    OpenArchive a;
    if (!S_ISREG(st.st_mode) || !a.open(arg))
        return false;
    const bool image = dynamic_cast<archive::ImageArchive*>(a.kind.get()) != nullptr;
    const std::string prefix = image ? "jrt:/" : "jar:file://" + absolute(arg) + "!/";
    for (std::size_t k = 0; k < a.kind->count(); ++k) {
        const archive::EntryInfo e = a.kind->entry(k);
        if (e.className.empty())
            continue;
        FoundClass found;
        const bool ok = a.readEntry(k, &found);
        found.name = prefix + std::string(e.name);
        each(ok ? Found::Yes : Found::Unreadable, found);
    }
    return true;
}

std::vector<std::string> javapClassPath(const char* text) { return text != nullptr ? classPathOf(text) : classPath(); }

struct JavapFinder::Held {
    SystemImage sys;
    bool opened = false, haveSystem = false;
    std::map<std::string, std::unique_ptr<OpenArchive>> jars;
    bool placed = false;
    std::string appModule; // where the module path holds --module's module, when no system module has it
    // The system image, opened on the first lookup that needs it.
    bool system(const std::string& home) {
        if (!opened)
            haveSystem = sys.open(home);
        opened = true;
        return haveSystem;
    }
};

JavapFinder::JavapFinder(JavapLookup lookup) : lookup_(std::move(lookup)), held_(std::make_unique<Held>()) {}

JavapFinder::~JavapFinder() = default;

bool JavapFinder::hasModule(const std::string& module) {
    if (held_->system(lookup_.systemHome) && held_->sys.image.only(module + "/module-info.class"))
        return true;
    if (!held_->placed)
        held_->appModule = moduleOnPath(lookup_.modulePath, module), held_->placed = true;
    return !held_->appModule.empty();
}

Found JavapFinder::find(const std::string& arg, FoundClass* found) {
    if (arg.rfind("jar:", 0) == 0)
        return fromJarUrl(arg, found);
    SystemImage& sys = held_->sys;
    if (arg.rfind("jrt:/", 0) == 0) {
        if (!held_->system(lookup_.systemHome) || !sys.read(arg.substr(5), found))
            return Found::No;
        found->modified = 0; // javap gives a class named by its jrt: URL no time (the epoch)
        return Found::Yes;
    }
    if (endsWith(arg, ".class") && readFile(arg, found) == Found::Yes) {
        found->name = absolute(arg);
        return Found::Yes;
    }
    if (!lookup_.module.empty())
        hasModule(lookup_.module); // finds where the module path holds it, once
    const std::vector<std::string> files = candidateFiles(arg);
    const bool haveSystem = !files.empty() && held_->system(lookup_.systemHome);
    for (const std::string& file : files) {
        if (haveSystem && fromSystem(lookup_, sys, file, found))
            return Found::Yes;
        if (!held_->appModule.empty() && fromElement(held_->appModule, file, lookup_.release, found, held_->jars))
            return Found::Yes;
        if (!lookup_.module.empty())
            continue;
        for (const std::string& element : lookup_.classPath)
            if (fromElement(element, file, lookup_.release, found, held_->jars))
                return Found::Yes;
    }
    return Found::No;
}

} // namespace tessor
