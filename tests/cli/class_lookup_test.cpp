// Classes by name with -m: looked up on $CLASSPATH (directories, jars, jmod files, the
// versioned entries of multi-release jars), then in the default JDK's image ($JAVA_HOME, or
// the java on PATH) through its package table; jrt:/MODULE/PATH; "Class not found".
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_helpers.h"
#include "support/image_writer.h"
#include "support/zip_writer.h"

namespace cli_tests {
namespace {

using testing_support::ImageWriter;
using testing_support::runTessor;
using testing_support::TempDir;
using testing_support::writeZip;
using testing_support::ZipMember;
using testing_support::ZipOptions;

// Sets an environment variable (or unsets it, for nullopt) for the runs of one test.
class Env {
public:
    Env(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string modernListing(const Bytes& cls) {
    TempDir dir;
    dir.write("C.class", cls);
    return runTessor({"-m", "C.class"}, dir.path).out;
}

// Classes told apart by their one method.
Bytes version(const std::string& name, const std::string& which) { return simpleClass(name, {which}); }

// A JDK home of feature release 21 whose image holds q/Cls, q/Outer$In and a module-info.
struct FakeJdk {
    TempDir home;
    Bytes cls = version("q/Cls", "fromImage"), inner = version("q/Outer$In", "inner");
    std::string image;
    FakeJdk() {
        ImageWriter w;
        w.add("/java.base/q/Cls.class", cls);
        w.add("/java.base/q/Outer$In.class", inner);
        w.add("/java.base/module-info.class", simpleClass("module-info"));
        w.add("/other/q/Cls.class", version("q/Cls", "wrongModule"));
        w.package("q", {{"other", true}, {"java.base", false}});
        ::mkdir((home.path + "/lib").c_str(), 0755);
        image = home.write("lib/modules", w.write());
        home.write("release", {'J', 'A', 'V', 'A', '_', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '=', '"', '2', '1', '.', '0',
                               '.', '2', '"', '\n'});
    }
};

struct Case {
    std::vector<std::string> args;
    std::string out, err;
    int status;
};

void expectCases(const std::vector<Case>& cases, const std::string& dir) {
    for (const Case& c : cases) {
        std::string label;
        for (const auto& a : c.args)
            label += a + " ";
        SCOPED_TRACE(label);
        const auto r = runTessor(c.args, dir);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(ClassByName, FoundInTheDefaultJdksImage) {
    FakeJdk jdk;
    TempDir work;
    Env home("JAVA_HOME", jdk.home.path);
    Env path("CLASSPATH", std::nullopt);
    const std::string found = "Disassembling \"" + jdk.image + "!/java.base/q/Cls.class\".\n";
    expectCases({{{"-m", "q.Cls"}, modernListing(jdk.cls), "", 0},
                 {{"-m", "-v", "q/Cls"}, modernListing(jdk.cls), found, 0},
                 {{"-m", "q.Outer$In"}, modernListing(jdk.inner), "", 0},
                 {{"-m", "-v", "jrt:/java.base/q/Cls.class"}, modernListing(jdk.cls), found, 0},
                 {{"-m", "-v", "jrt:/java.base/q/Cls"}, modernListing(jdk.cls), found, 0},
                 {{"-m", "jrt:/java.base/q/"}, modernListing(jdk.cls) + modernListing(jdk.inner), "", 0},
                 {{"-m", "jrt:/java.base/q/None"}, "", "Error: Can't open file \"" + jdk.image + "!/java.base/q/None.class\"\n", 2},
                 {{"-m", "q.None", "q.Cls"}, modernListing(jdk.cls), "Error: Class not found \"q.None\"\n", 2},
                 {{"-m", "r.Cls"}, "", "Error: Class not found \"r.Cls\"\n", 2},
                 // Not class names: file names as before.
                 {{"-m", "q.Cls.class"}, "", "Error: Can't open file \"q.Cls.class\" (No such file or directory)\n", 2},
                 {{"-m", "q..Cls"}, "", "Error: Can't open file \"q..Cls.class\" (No such file or directory)\n", 2},
                 {{"-m", "9q.Cls"}, "", "Error: Can't open file \"9q.Cls.class\" (No such file or directory)\n", 2},
                 // Without -m nothing changes.
                 {{"q.Cls"}, "", "Error: Can't open file \"q.Cls.class\"\n", 0}},
                work.path);
}

TEST(ClassByName, TheClassPathComesBeforeTheImage) {
    FakeJdk jdk;
    TempDir cp;
    Env home("JAVA_HOME", jdk.home.path);
    // A directory, a jar, a jmod file and multi-release jars, each with its own q/Cls.
    ::mkdir((cp.path + "/dir").c_str(), 0755);
    ::mkdir((cp.path + "/dir/q").c_str(), 0755);
    const Bytes inDir = version("q/Cls", "fromDir"), inJar = version("q/Cls", "fromJar"),
                inJmod = version("q/Cls", "fromJmod"), v9 = version("q/Cls", "v9"), v21 = version("q/Cls", "v21"),
                v22 = version("q/Cls", "v22");
    cp.write("dir/q/Cls.class", inDir);
    cp.write("a.jar", writeZip({{"q/Cls.class", inJar}}));
    ZipOptions jmod;
    jmod.header = {'J', 'M', 1, 0};
    cp.write("x.jmod", writeZip({{"classes/q/Cls.class", inJmod}}, jmod));
    const std::string manifest = "Manifest-Version: 1.0\r\nmulti-release: TRUE\r\n\r\n";
    const std::vector<ZipMember> versions = {{"q/Cls.class", inJar},
                                             {"META-INF/versions/9/q/Cls.class", v9},
                                             {"META-INF/versions/21/q/Cls.class", v21},
                                             {"META-INF/versions/22/q/Cls.class", v22}};
    std::vector<ZipMember> mr = versions, plain = versions, up9 = {versions[0], versions[1], versions[3]};
    mr.insert(mr.begin(), {"META-INF/MANIFEST.MF", Bytes(manifest.begin(), manifest.end())});
    up9.insert(up9.begin(), mr[0]);
    const std::string notMr = "Manifest-Version: 1.0\n\nMulti-Release: true\n"; // not in the main section
    plain.insert(plain.begin(), {"META-INF/MANIFEST.MF", Bytes(notMr.begin(), notMr.end())});
    cp.write("mr.jar", writeZip(mr));
    cp.write("up9.jar", writeZip(up9));
    cp.write("plain.jar", writeZip(plain));
    cp.write("broken.jar", {'P', 'K', 3, 4, 0, 0});
    struct Path {
        std::string classPath, source; // source: where -v says q/Cls was found
        const Bytes* cls;
    };
    const std::vector<Path> paths = {
        {"dir", "dir/q/Cls.class", &inDir},
        {"missing:broken.jar:a.jar:dir", "a.jar!/q/Cls.class", &inJar},
        {"x.jmod", "x.jmod!/classes/q/Cls.class", &inJmod},
        {"mr.jar", "mr.jar!/META-INF/versions/21/q/Cls.class", &v21},
        {"up9.jar", "up9.jar!/META-INF/versions/9/q/Cls.class", &v9},
        {"plain.jar", "plain.jar!/q/Cls.class", &inJar},
        {"", "./q/Cls.class", &inDir}, // an empty element is the current folder
        {"nothing-here", jdk.image + "!/java.base/q/Cls.class", &jdk.cls},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE("CLASSPATH=" + p.classPath);
        const std::string element = p.classPath.empty() ? cp.path + "/dir" : cp.path;
        Env classPath("CLASSPATH", p.classPath);
        const auto r = runTessor({"-m", "-v", "q.Cls"}, element);
        EXPECT_EQ(r.out, modernListing(*p.cls));
        EXPECT_EQ(r.err.substr(0, r.err.find('"', 15) + 1), "Disassembling \"" + p.source + "\"");
        EXPECT_EQ(r.status, 0);
    }
    // With -d the listing's file is named after the class, wherever it was found.
    Env classPath("CLASSPATH", "mr.jar");
    const auto r = runTessor({"-m", "-d", "out", "q.Cls"}, cp.path);
    EXPECT_EQ(r.status, 0);
    struct stat st;
    EXPECT_EQ(::stat((cp.path + "/out/q/Cls.txt").c_str(), &st), 0);
}

TEST(ClassByName, TheDefaultJdkIsTheJavaOnThePath) {
    FakeJdk jdk;
    TempDir links;
    Env home("JAVA_HOME", std::nullopt);
    Env classPath("CLASSPATH", links.path);
    ::mkdir((jdk.home.path + "/bin").c_str(), 0755);
    jdk.home.write("bin/java", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    ::chmod((jdk.home.path + "/bin/java").c_str(), 0755);
    ::mkdir((links.path + "/bin").c_str(), 0755);
    ASSERT_EQ(::symlink((jdk.home.path + "/bin/java").c_str(), (links.path + "/bin/java").c_str()), 0);
    {
        Env path("PATH", "/nonexistent:" + links.path + "/bin");
        const auto r = runTessor({"-m", "q.Cls"}, links.path);
        EXPECT_EQ(r.out, modernListing(jdk.cls));
        EXPECT_EQ(r.status, 0);
    }
    {
        // A damaged image gets its line, in place of "Class not found".
        Env home("JAVA_HOME", links.path);
        ::mkdir((links.path + "/lib").c_str(), 0755);
        links.write("lib/modules", {0xDA, 0xDA, 0xFE, 0xCA, 0, 0, 2, 0});
        expectCases({{{"-m", "q.Cls"}, "", "Error: Damaged archive \"" + links.path + "/lib/modules\"\n", 2}}, links.path);
    }
    Env path("PATH", "/nonexistent");
    expectCases({{{"-m", "q.Cls"}, "", "Error: Class not found \"q.Cls\"\n", 2},
                 {{"-m", "jrt:/java.base/q/Cls"}, "", "Error: Can't open file \"jrt:/java.base/q/Cls\"\n", 2}},
                links.path);
}

} // namespace
} // namespace cli_tests
