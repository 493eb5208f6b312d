// -d DIR: one file per class under DIR, each holding exactly what standard output would have
// received for it; hostile names refused with their line while the run goes on; no file made
// outside DIR, whatever the names, the links placed in DIR beforehand or the failures.
// Every run takes place in a fresh tree, and after it the whole tree is compared with its
// state before the run: only DIR may have changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_helpers.h"
#include "support/zip_writer.h"

namespace cli_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::runTessor;
using testing_support::TempDir;
using testing_support::writeZip;
using testing_support::ZipMember;

const Bytes A = simpleClass("A"), B = simpleClass("B", {"run"});

// The listing of one class as a file of its own lists, with the given options.
std::string listingOf(const Bytes& cls, const std::vector<std::string>& options) {
    TempDir dir;
    dir.write("C.class", cls);
    std::vector<std::string> args = options;
    args.push_back("C.class");
    return runTessor(args, dir.path).out;
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every path of the tree below root (links not followed) with its kind, size and, for a
// link, its target; paths below skip are left out.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path p = it->path();
        if (p == skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0)
            continue;
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size);
        if (S_ISLNK(st.st_mode)) {
            what += " -> ";
            what += fs::read_symlink(p).string();
        } else if (S_ISREG(st.st_mode)) {
            what += ' ';
            what += readFile(p);
        }
        tree[p.lexically_relative(root).string()] = what;
    }
    return tree;
}

// The regular files below dir (relative names) with their bytes; links and other kinds by kind.
std::map<std::string, std::string> filesBelow(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir)) && !fs::is_directory(dir))
        return files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto st = it->symlink_status();
        if (fs::is_symlink(st))
            files[it->path().lexically_relative(dir).string()] = "link -> " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(st))
            files[it->path().lexically_relative(dir).string()] = readFile(it->path());
    }
    return files;
}

// Nothing that an escaping name could have made at the top of the file system.
void expectNothingOutsideTmp() {
    for (const char* p : {"/etc/x.j", "/etc/x.txt", "/x.j", "/tmp/x.j", "/elsewhere"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
}

// One run in a fresh tree: root/in holds the inputs, root/elsewhere an empty directory (a
// target for links), DIR is root/w/d (made by the run unless prepare makes it).
struct Case {
    std::string label;
    std::map<std::string, Bytes> inputs;   // below root/in
    std::vector<std::string> args;         // run in root; "w/d" is DIR
    std::string err;
    int status;
    std::map<std::string, std::string> files; // what DIR holds afterwards
    std::function<void(const fs::path& root)> prepare = nullptr;
    std::string input = "";                // standard input
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir root;
        const fs::path r = root.path;
        fs::create_directories(r / "in");
        fs::create_directories(r / "w");
        fs::create_directories(r / "elsewhere");
        for (const auto& [name, bytes] : c.inputs) {
            fs::create_directories((r / "in" / name).parent_path());
            root.write("in/" + name, bytes);
        }
        if (c.prepare)
            c.prepare(r);
        const auto before = snapshot(r, r / "w" / "d");
        const auto got = runTessor(c.args, root.path, c.input);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, c.err);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(filesBelow(r / "w" / "d"), c.files);
        EXPECT_EQ(snapshot(r, r / "w" / "d"), before);
        expectNothingOutsideTmp();
    }
}

Bytes zip(const std::vector<ZipMember>& members) { return writeZip(members); }

const std::vector<std::string> kJasmin = {"-m", "-o", "jasmin"};

std::vector<std::string> jasminArgs(std::vector<std::string> rest) {
    std::vector<std::string> a = {"-m", "-o", "jasmin", "-d", "w/d"};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

// Each hostile entry name gets its line, the run goes on with the next entry (B), and
// nothing is written but B's file.
TEST(OutputDirectory, HostileEntryNames) {
    const std::string lb = listingOf(B, kJasmin);
    const std::string long256(256, 'c'), long251(251, 'e'), long254(254, 'f');
    struct Name {
        std::string entry, shown;
    };
    const std::vector<Name> names = {
        {"../x.class", "../x.class"},
        {"a/../../x.class", "a/../../x.class"},
        {"/etc/x.class", "/etc/x.class"},
        {"a//b.class", "a//b.class"},
        {"./x.class", "./x.class"},
        {"a/./x.class", "a/./x.class"},
        {"..class", "..class"},
        {".class", ".class"},
        {"a/.class", "a/.class"},
        {std::string("a\0b.class", 9), "a\\000b.class"},
        {"a\nb/../../x.class", "a\\012b/../../x.class"},
        {long256 + "/D.class", long256 + "/D.class"},
        {long254 + ".class", long254 + ".class"}, // 256 bytes once ".j" replaces ".class"
    };
    std::vector<Case> cases;
    for (const Name& n : names)
        cases.push_back({n.shown, {{"a.jar", zip({{n.entry, A}, {"ok/B.class", B}})}}, jasminArgs({"in/a.jar"}),
                         "Error: Unsafe output name \"" + n.shown + "\"\n",
                         2, {{"ok/B.j", lb}}});
    // 251 bytes and ".j" make a name of 253: a file name like any other.
    cases.push_back({"251-byte name", {{"a.jar", zip({{long251 + ".class", A}})}}, jasminArgs({"in/a.jar"}), "", 0,
                     {{long251 + ".j", listingOf(A, kJasmin)}}});
    runCases(cases);
}

// A loose class file or standard input is named by its class; a name that is not text, or
// that would leave DIR, is refused in both modes (exit status 2 with -m, 0 without).
TEST(OutputDirectory, ClassNames) {
    const Bytes up = simpleClass("../../x"), nul = simpleClass(std::string("p/\0x", 4)),
                overlong = simpleClass("p/\xC0\xAFx"), surrogate = simpleClass("p/\xED\xA0\x80"),
                absolute = simpleClass("/etc/x"), nested = simpleClass("p/q/R"),
                accent = simpleClass("p/gr\xC3\xB6\xC3\x9F" "e"), pair = simpleClass("p/\xED\xA0\xBD\xED\xB8\x80x"),
                highOnly = simpleClass("p/\xED\xA0\xBDx");
    const std::string early = listingOf(nested, {"-o", "jasmin"});
    runCases({
        {"../../x", {{"X.class", up}}, jasminArgs({"in/X.class"}), "Error: Unsafe output name \"../../x\"\n", 2, {}},
        {"../../x early", {{"X.class", up}}, {"-d", "w/d", "in/X.class"},
         "Error: Unsafe output name \"../../x\"\n", 0, {}},
        {"/etc/x", {{"X.class", absolute}}, jasminArgs({"in/X.class"}), "Error: Unsafe output name \"/etc/x\"\n", 2,
         {}},
        {"NUL", {{"X.class", nul}}, jasminArgs({"in/X.class"}), "Error: Unsafe output name \"p/\\000x\"\n", 2, {}},
        {"overlong", {{"X.class", overlong}}, jasminArgs({"in/X.class"}),
         "Error: Unsafe output name \"p/\xC0\xAFx\"\n", 2, {}},
        {"surrogate", {{"X.class", surrogate}}, jasminArgs({"in/X.class"}),
         "Error: Unsafe output name \"p/\xED\xA0\x80\"\n", 2, {}},
        // U+1F600 as javac stores it, two surrogates: its file name is the proper UTF-8.
        {"surrogate pair", {{"X.class", pair}}, jasminArgs({"in/X.class"}), "", 0,
         {{"p/\xF0\x9F\x98\x80x.j", listingOf(pair, kJasmin)}}},
        {"surrogate pair, low half missing", {{"X.class", highOnly}}, jasminArgs({"in/X.class"}),
         "Error: Unsafe output name \"p/\xED\xA0\xBDx\"\n", 2, {}},
        {"the run goes on", {{"X.class", up}, {"R.class", nested}}, jasminArgs({"in/X.class", "in/R.class"}),
         "Error: Unsafe output name \"../../x\"\n", 2, {{"p/q/R.j", listingOf(nested, kJasmin)}}},
        {"early default listing, .txt appended", {{"R.class", nested}}, {"-d", "w/d", "in/R.class"}, "\n", 0,
         {{"p/q/R.txt", listingOf(nested, {})}}},
        {"early assembler listing", {{"R.class", nested}}, {"-o", "jasmin", "-d", "w/d", "in/R"}, "\n", 0,
         {{"p/q/R.j", early}}},
        {"UTF-8 name", {{"R.class", accent}}, jasminArgs({"in/R.class"}), "", 0,
         {{"p/gr\xC3\xB6\xC3\x9F" "e.j", listingOf(accent, kJasmin)}}},
        {"standard input", {}, jasminArgs({"-"}), "", 0, {{"p/q/R.j", listingOf(nested, kJasmin)}}, nullptr,
         std::string(nested.begin(), nested.end())},
    });
}

// No name is written twice in one run: two entries of one name, two arguments of one class,
// an entry and a loose class that meet; the first stays. A file of an earlier run is replaced.
TEST(OutputDirectory, WrittenTwiceAndReplaced) {
    const std::string la = listingOf(A, kJasmin), lb = listingOf(B, kJasmin);
    const Bytes pa = simpleClass("p/A");
    runCases({
        // Only the entry a class loader takes is written: the later one.
        {"two entries of one name", {{"a.jar", zip({{"p/A.class", A}, {"p/A.class", B}})}},
         jasminArgs({"in/a.jar"}), "Warning: Shadowed entry \"in/a.jar!/p/A.class\"\n", 0, {{"p/A.j", lb}}},
        {"one class twice", {{"A.class", A}}, jasminArgs({"in/A.class", "in/A.class"}),
         "Error: Output written twice \"w/d/A.j\"\n", 2, {{"A.j", la}}},
        {"one class twice, early", {{"A.class", A}}, {"-d", "w/d", "in/A.class", "in/A.class"},
         "\nError: Output written twice \"w/d/A.txt\"\n", 0, {{"A.txt", listingOf(A, {})}}},
        {"an entry and a loose class", {{"a.jar", zip({{"p/A.class", B}})}, {"A.class", pa}},
         {"-m", "-o", "jasmin", "-d", "w/d/", "in/a.jar", "in/A.class"},
         "Error: Output written twice \"w/d/p/A.j\"\n", 2, {{"p/A.j", lb}}},
        {"a file of an earlier run", {{"A.class", A}}, jasminArgs({"in/A.class"}), "", 0, {{"A.j", la}},
         [](const fs::path& r) {
             fs::create_directories(r / "w" / "d");
             std::ofstream(r / "w" / "d" / "A.j") << "old listing";
         }},
        {"a directory argument: the path below it", {{"tree/x/A.class", A}, {"tree/B.class", B}},
         jasminArgs({"in/tree"}), "", 0, {{"x/A.j", la}, {"B.j", lb}}},
    });
}

// The points of a tree under -d, each with the fault it would show: DIR made with every missing
// parent (not only its last component); an empty DIR refused as a file name is; a name that
// puts a file where this run made a directory, or the reverse, refused for that class alone
// (not ending the run).
TEST(OutputDirectory, Trees) {
    const std::string la = listingOf(A, kJasmin), lb = listingOf(B, kJasmin);
    const Bytes a = simpleClass("a"), ajb = simpleClass("a.j/B");
    runCases({
        {"DIR with missing parents", {{"A.class", A}}, {"-m", "-o", "jasmin", "-d", "w/d/new/sub", "in/A.class"}, "",
         0, {{"new/sub/A.j", la}}},
        {"DIR empty", {{"A.class", A}}, {"-m", "-d", "", "in/A.class"},
         "Error: Can't write file \"\" (No such file or directory)\n", 1, {}},
        {"DIR empty, early", {{"A.class", A}}, {"-d", "", "in/A.class"},
         "\nError: Can't write file \"\" (No such file or directory)\n", 1, {}},
        {"a file where a directory went", {{"a.jar", zip({{"a.class", A}, {"a.j/B.class", B}, {"c/C.class", B}})}},
         jasminArgs({"in/a.jar"}), "Error: Output name clash \"w/d/a.j/B.j\"\n", 2, {{"a.j", la}, {"c/C.j", lb}}},
        {"a directory where a file went", {{"1.jar", zip({{"x.j/B.class", B}})}, {"2.jar", zip({{"x.class", A}})}},
         jasminArgs({"in/1.jar", "in/2.jar", "in/A.class"}), "Error: Output name clash \"w/d/x.j\"\n", 2,
         {{"x.j/B.j", lb}, {"A.j", la}}, [](const fs::path& r) {
             std::ofstream(r / "in" / "A.class", std::ios::binary).write(reinterpret_cast<const char*>(A.data()),
                                                                       static_cast<std::streamsize>(A.size()));
         }},
        {"a clash, early", {{"1.class", a}, {"2.class", ajb}}, {"-o", "jasmin", "-d", "w/d", "in/1.class", "in/2.class"},
         "\nError: Output name clash \"w/d/a.j/B.j\"\n", 0, {{"a.j", listingOf(a, {"-o", "jasmin"})}}},
    });
}

// SIGINT, SIGTERM and SIGHUP while a listing file is being written: the temporary file is
// removed, and the run ends by the signal. The run is held in the middle of its listing by
// a full pipe as its standard error (-v writes its progress line there).
TEST(OutputDirectory, SignalsRemoveTheTemporaryFile) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TempDir root;
        root.write("A.class", A);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string fill(4096, 'x');
        while (write(fds[1], fill.data(), fill.size()) > 0) {
        }
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(root.path.c_str()) != 0)
                _exit(99);
            dup2(fds[1], 2);
            signal(sig, SIG_DFL);
            execl(TESSOR_BINARY, "tessor", "-m", "-v", "-d", "d", "A.class", static_cast<char*>(nullptr));
            _exit(98);
        }
        close(fds[1]);
        auto temporaries = [&] {
            int n = 0;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(root.path + "/d", ec))
                n += e.path().filename().string().rfind(".tessor-", 0) == 0;
            return n;
        };
        for (int i = 0; i < 500 && temporaries() == 0; ++i)
            usleep(10000);
        EXPECT_EQ(temporaries(), 1);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_EQ(temporaries(), 0);
        EXPECT_EQ(filesBelow(root.path + "/d"), (std::map<std::string, std::string>{}));
    }
}

// The line that ends the run reaches the file also when standard output and standard error
// are that one file (> log 2>&1), in both modes.
TEST(OutputDirectory, LastLineWithMergedStreams) {
    for (const char* mode : {"-m", "-f"}) {
        SCOPED_TRACE(mode);
        TempDir root;
        root.write("A.class", A);
        const std::string command = std::string("cd '") + root.path + "' && '" + TESSOR_BINARY + "' " + mode +
                                    " -d A.class/d A.class > log 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        EXPECT_EQ(readFile(root.path + "/log"), std::string(mode[1] == 'm' ? "" : "\n") +
                                                    "Error: Can't write file \"A.class/d\" (Not a directory)\n");
    }
}

// No symbolic link below DIR is followed: a link in place of a directory ends the run (the
// link's target stays empty); a link in place of the file is replaced by the file; DIR itself
// may be a link.
TEST(OutputDirectory, SymbolicLinks) {
    const std::string la = listingOf(A, kJasmin);
    auto linkIn = [](const std::string& name, const std::string& target) {
        return [=](const fs::path& r) {
            fs::create_directories(r / "w" / "d");
            fs::create_symlink(target, r / "w" / "d" / name);
        };
    };
    runCases({
        {"DIR/com -> elsewhere", {{"a.jar", zip({{"com/x/Y.class", A}, {"B.class", B}})}}, jasminArgs({"in/a.jar"}),
         "Error: Can't write file \"w/d/com/x/Y.j\" (Not a directory)\n", 1,
         {{"B.j", listingOf(B, kJasmin)}, {"com", "link -> ../../elsewhere"}}, linkIn("com", "../../elsewhere")},
        {"DIR/A.j -> elsewhere/secret", {{"A.class", A}}, jasminArgs({"in/A.class"}), "", 0, {{"A.j", la}},
         [](const fs::path& r) {
             std::ofstream(r / "elsewhere" / "secret") << "secret";
             fs::create_directories(r / "w" / "d");
             fs::create_symlink(r / "elsewhere" / "secret", r / "w" / "d" / "A.j");
         }},
        {"DIR is a link", {{"A.class", A}}, {"-m", "-o", "jasmin", "-d", "w/link", "in/A.class"}, "", 0, {{"A.j", la}},
         [](const fs::path& r) {
             fs::create_directories(r / "w" / "d");
             fs::create_symlink("d", r / "w" / "link");
         }},
    });
}

// Where DIR cannot be made, the run ends at once with the line and exit status 1 (whoever
// runs it: a regular file stands where a directory would be).
TEST(OutputDirectory, CannotWrite) {
    runCases({
        {"DIR below a regular file", {{"A.class", A}, {"B.class", B}},
         {"-m", "-o", "jasmin", "-d", "in/A.class/d", "in/A.class", "in/B.class"},
         "Error: Can't write file \"in/A.class/d\" (Not a directory)\n", 1, {}},
        {"DIR below a regular file, early", {{"A.class", A}}, {"-d", "in/A.class/d", "in/A.class"},
         "\nError: Can't write file \"in/A.class/d\" (Not a directory)\n", 1, {}},
        {"a directory where the file goes", {{"A.class", A}}, jasminArgs({"in/A.class"}),
         "Error: Can't write file \"w/d/A.j\" (Is a directory)\n", 1, {},
         [](const fs::path& r) { fs::create_directories(r / "w" / "d" / "A.j"); }},
        {"a file where a directory goes", {{"a.jar", zip({{"p.j/A.class", A}})}}, jasminArgs({"in/a.jar"}),
         "Error: Can't write file \"w/d/p.j/A.j\" (Not a directory)\n", 1, {{"p.j", "x"}},
         [](const fs::path& r) {
             fs::create_directories(r / "w" / "d");
             std::ofstream(r / "w" / "d" / "p.j") << "x";
         }},
    });
}

// A write that fails (a file size limit, a full file system) ends the run with the line and
// exit status 1, and leaves neither the file nor its temporary file.
TEST(OutputDirectory, FailingWrites) {
    Bytes big = classWithMethods("Big", std::vector<std::string>(2000, "m")).build();
    TempDir root;
    root.write("Big.class", big);
    // A file size limit of 4 KiB, SIGXFSZ ignored: the write fails with EFBIG.
    const int pid = fork();
    if (pid == 0) {
        if (chdir(root.path.c_str()) != 0)
            _exit(99);
        const int e = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(e, 2);
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        execl(TESSOR_BINARY, "tessor", "-m", "-d", "d", "Big.class", static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(root.path + "/err.txt"), "Error: Can't write file \"d/Big.txt\" (File too large)\n");
    EXPECT_EQ(filesBelow(root.path + "/d"), (std::map<std::string, std::string>{}));

    // A full file system: a small tmpfs, mounted only when the test may mount one.
    if (geteuid() != 0)
        GTEST_SKIP() << "not root: no tmpfs to fill";
    const std::string mnt = root.path + "/m";
    fs::create_directories(mnt);
    if (mount("tessor-test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    {
        std::ofstream fill(mnt + "/fill", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && fill; ++i)
            fill.write(block.data(), block.size());
    }
    auto got = runTessor({"-m", "-d", "m/d", "Big.class"}, root.path);
    EXPECT_EQ(got.err, "Error: Can't write file \"m/d/Big.txt\" (No space left on device)\n");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(filesBelow(mnt + "/d"), (std::map<std::string, std::string>{}));
    umount(mnt.c_str());
}

// Without -d nothing changes; -d needs its argument.
TEST(OutputDirectory, Options) {
    TempDir dir;
    dir.write("A.class", A);
    auto got = runTessor({"-m", "A.class", "-d", "x"}, dir.path);
    EXPECT_EQ(got.out, listingOf(A, {"-m"}));
    EXPECT_EQ(got.status, 2); // "-d" is a file argument after the first one
    auto missing = runTessor({"-d"}, dir.path);
    EXPECT_EQ(missing.err, "tessor: option requires an argument -- 'd'\n" + kUsage);
    EXPECT_EQ(missing.status, 1);
}

} // namespace
} // namespace cli_tests
