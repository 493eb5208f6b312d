// libFuzzer entry over whole archives: every input is opened by the zip reader as an archive
// held in memory, and each class entry goes through the run's one listing step with -m, in
// the default listing and in the assembler listing with -v, with all output discarded.
//
// With TESSOR_FUZZ_OUTDIR=1 in the environment the listings are written with -d into a fresh
// directory, sandbox/1/2/3/4/5/6/7/d, for every input; afterwards the whole sandbox is
// walked, and anything outside that directory, a symbolic link or a temporary file left in
// it, or a file not named .j, .txt or .json aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "base/options.h"
#include "base/out.h"
#include "driver/driver.h"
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
    return endsWith(name, ".j") || endsWith(name, ".txt") || endsWith(name, ".json") || name.rfind(".tessor-", 0) == 0;
}

std::set<std::string> listingLikeNames(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); it != fs::directory_iterator(); it.increment(ec))
        if (listingLike(it->path().filename().string()))
            names.insert(it->path().filename().string());
    return names;
}

// Everything in the sandbox lies on the way to the target or below it, and no listing-like
// name has appeared above the sandbox.
void checkSandbox() {
    for (const auto& [dir, names] : above)
        for (const std::string& n : listingLikeNames(dir))
            if (names.count(n) == 0)
                escaped(dir / n, "written above the sandbox");
    const std::string way = chain.string();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(sandbox, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path p = it->path();
        const std::string rel = p.lexically_relative(sandbox).string();
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0)
            escaped(p, "cannot look at");
        const bool onTheWay = way == rel || (way.compare(0, rel.size(), rel) == 0 && way[rel.size()] == '/');
        if (onTheWay || rel == way + "/d") {
            if (!S_ISDIR(st.st_mode))
                escaped(p, "not a directory");
            continue;
        }
        if (rel.compare(0, way.size() + 3, way + "/d/") != 0)
            escaped(p, "written outside the output directory");
        if (S_ISLNK(st.st_mode))
            escaped(p, "a symbolic link in the output directory");
        if (S_ISREG(st.st_mode) && (p.filename().string().rfind(".tessor-", 0) == 0 ||
                                    !(endsWith(rel, ".j") || endsWith(rel, ".txt") || endsWith(rel, ".json"))))
            escaped(p, "a file that is no listing");
    }
    if (ec)
        escaped(sandbox, ec.message().c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tessor::discardOutput(true);
    const char* mode = std::getenv("TESSOR_FUZZ_OUTDIR");
    if (mode != nullptr && *mode != '\0' && *mode != '0') {
        char pattern[] = "/tmp/tessor-fuzz-sandbox-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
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
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(sandbox, ec);
        });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t optionSets[] = {
        tessor::OPT_MODERN | tessor::OPT_LVT | tessor::OPT_LNT,
        tessor::OPT_MODERN | tessor::OPT_FORMAT_JASMIN | tessor::OPT_VERBOSE,
        tessor::OPT_MODERN | tessor::OPT_FORMAT_JSON,
    };
    for (std::uint8_t o : optionSets) {
        tessor::options = o;
        if (toFiles) {
            std::error_code ec;
            fs::remove_all(target, ec);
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
