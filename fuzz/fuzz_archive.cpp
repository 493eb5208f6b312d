// libFuzzer entry over whole archives: every input is opened by the zip reader as an archive
// held in memory, the archives inside it as well, and each class entry goes through the run's
// one listing step with -m, in the default listing, the assembler listing with -v, JSON lines
// and references, with all output discarded.
//
// With TESSOR_FUZZ_OUTDIR=1 in the environment the listings are written with -d into a fresh
// directory, sandbox/1/2/3/4/5/6/7/d (the sandbox in $TMPDIR, else /tmp), for every input;
// afterwards the whole sandbox is walked (by descriptors, as deep as an entry name makes it),
// and anything outside that directory, a symbolic link or a temporary file left in it, or a
// file not named .j, .txt, .json or .tsv aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"
#include "driver/formats.h"
#include "driver/outdir.h"
#include "driver/sources.h"

namespace {

namespace fs = std::filesystem;

bool toFiles = false;
fs::path sandbox, chain, target; // chain: "1/.../7", target: sandbox/chain/d
// Above the sandbox, where a name with more ".." than the sandbox is deep would land: the
// listing-like names each ancestor held at the start.
std::vector<std::pair<fs::path, std::set<std::string>>> above;

[[noreturn]] void escaped(const fs::path& p, const char* why) {
    std::fprintf(stderr, "fuzz_archive: %s: %s\n", why, p.c_str());
    std::abort();
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool listingLike(const std::string& name) {
    return endsWith(name, ".j") || endsWith(name, ".txt") || endsWith(name, ".json") || endsWith(name, ".tsv") ||
           name.rfind(".tessor-", 0) == 0;
}

std::set<std::string> listingLikeNames(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); it != fs::directory_iterator(); it.increment(ec))
        if (listingLike(it->path().filename().string()))
            names.insert(it->path().filename().string());
    return names;
}

// The names in the open directory fd.
std::vector<std::string> namesIn(int fd) {
    std::vector<std::string> names;
    const int copy = ::dup(fd);
    DIR* d = copy < 0 ? nullptr : ::fdopendir(copy);
    if (d == nullptr)
        escaped(sandbox, "cannot read a directory");
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
}

// Walks the tree below dir by descriptors, one open at a time: a listing's path may be far
// longer than PATH_MAX, and its depth beyond the descriptors a process may hold. visit(fd,
// name, st, state, &inner) says whether to enter a directory, with the state for inside it;
// leave(fd, name) runs in a directory's parent once its entries are done.
template <class State, class Visit, class Leave>
void walkTree(const fs::path& dir, const State& rootState, Visit visit, Leave leave) {
    struct Level {
        std::vector<std::string> names;
        std::size_t next;
        State state;
        std::string name;
    };
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<Level> stack;
    stack.push_back({namesIn(fd), 0, rootState, ""});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next == top.names.size()) {
            const std::string name = top.name;
            stack.pop_back();
            if (stack.empty())
                break;
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = up;
            if (fd < 0)
                escaped(dir, "cannot go back up");
            leave(fd, name);
            continue;
        }
        const std::string name = top.names[top.next++];
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            escaped(dir / name, "cannot look at");
        State inner = top.state;
        if (!visit(fd, name, st, top.state, &inner) || !S_ISDIR(st.st_mode))
            continue;
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            escaped(dir / name, "cannot enter");
        ::close(fd);
        fd = sub;
        stack.push_back({namesIn(fd), 0, inner, name});
    }
    ::close(fd);
}

// Removes dir and everything below it, however deep.
void removeTree(const fs::path& dir) {
    walkTree(
        dir, 0,
        [](int fd, const std::string& name, const struct stat& st, int, int*) {
            if (!S_ISDIR(st.st_mode))
                ::unlinkat(fd, name.c_str(), 0);
            return true;
        },
        [](int fd, const std::string& name) { ::unlinkat(fd, name.c_str(), AT_REMOVEDIR); });
    ::rmdir(dir.c_str());
}

// Everything in the sandbox lies on the way to the target or below it, and no listing-like
// name has appeared above the sandbox.
void checkSandbox() {
    for (const auto& [dir, names] : above)
        for (const std::string& n : listingLikeNames(dir))
            if (names.count(n) == 0)
                escaped(dir / n, "written above the sandbox");
    const std::string way = chain.string();
    struct Where {
        bool inside = false; // below the target: only the names matter, not the path
        std::string rel;     // the path below the sandbox, while not inside
    };
    walkTree(
        sandbox, Where{},
        [&](int, const std::string& name, const struct stat& st, const Where& here, Where* inner) {
            if (!here.inside) {
                const std::string rel = here.rel.empty() ? name : here.rel + "/" + name;
                const bool onTheWay =
                    way == rel || (way.compare(0, rel.size(), rel) == 0 && way.size() > rel.size() && way[rel.size()] == '/');
                if (!onTheWay && rel != way + "/d")
                    escaped(sandbox / rel, "written outside the output directory");
                if (!S_ISDIR(st.st_mode))
                    escaped(sandbox / rel, "not a directory");
                *inner = {rel == way + "/d", rel};
                return true;
            }
            if (S_ISLNK(st.st_mode))
                escaped(name, "a symbolic link in the output directory");
            // A temporary file left behind ends in ".tmp"; a listing may well begin as one does
            // (an entry ".tessor-.class" is listed as ".tessor-.txt").
            if (S_ISREG(st.st_mode) &&
                !(endsWith(name, ".j") || endsWith(name, ".txt") || endsWith(name, ".json") || endsWith(name, ".tsv")))
                escaped(name, name.rfind(".tessor-", 0) == 0 ? "a temporary file left behind" : "a file that is no listing");
            *inner = {true, ""};
            return true;
        },
        [](int, const std::string&) {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tessor::discardOutput(true);
    const char* mode = std::getenv("TESSOR_FUZZ_OUTDIR");
    if (mode != nullptr && *mode != '\0' && *mode != '0') {
        // In $TMPDIR when set: a /tmp shared with other programs may gain listing-like
        // names of theirs while the fuzzer runs, which the check above the sandbox would
        // take for escapes.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tessor-fuzz-sandbox-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        sandbox = pattern;
        chain = "1/2/3/4/5/6/7";
        fs::create_directories(sandbox / chain);
        target = sandbox / chain / "d";
        toFiles = true;
        for (fs::path p = sandbox.parent_path(); !p.empty(); p = p.parent_path()) {
            above.emplace_back(p, listingLikeNames(p));
            if (p == p.root_path())
                break;
        }
        std::atexit([] { removeTree(sandbox); });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The formats by their -o words; each archive's inner archives as well.
    const struct {
        std::uint8_t bits;
        std::string_view format;
    } optionSets[] = {
        {tessor::OPT_MODERN | tessor::OPT_LVT | tessor::OPT_LNT, "default"},
        {tessor::OPT_MODERN | tessor::OPT_VERBOSE, "jasmin"},
        {tessor::OPT_MODERN, "json"},
        {tessor::OPT_MODERN, "refs"},
    };
    for (const auto& o : optionSets) {
        tessor::options = o.bits;
        tessor::chooseFormat(*tessor::formatNamed(o.format));
        if (toFiles) {
            removeTree(target);
            tessor::startOutput(); // a failed write of the last input ended only that run
            tessor::setOutputDirectory(target.c_str());
        }
        tessor::listArchiveBytes("fuzz.jar", data, size, tessor::listInput);
        if (toFiles) {
            tessor::setOutputDirectory(nullptr);
            checkSandbox();
        }
    }
    return 0;
}
