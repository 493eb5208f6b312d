// Classes by name with -m: a package of the default JDK's image ($JAVA_HOME, or the java on
// PATH) from its module, through the image's package table; every other one from $CLASSPATH
// as the launcher reads it and the JVM's class loader searches it (directories, jars, jmod
// files read as zips, wildcards, the versioned entries of multi-release jars, manifests that
// do not read); jrt:/MODULE/PATH; "Class not found".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_helpers.h"
#include "support/image_writer.h"
#include "support/run_table.h"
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
        w.add("/java.base/module-info.class", testing_support::moduleInfo({.name = "java.base", .exports = {{"q", {}}}}));
        w.add("/other/q/Cls.class", version("q/Cls", "wrongModule"));
        w.package("q", {{"other", true}, {"java.base", false}});
        ::mkdir((home.path + "/lib").c_str(), 0755);
        image = home.write("lib/modules", w.write());
        home.write("release", {'J', 'A', 'V', 'A', '_', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '=', '"', '2', '1', '.', '0',
                               '.', '2', '"', '\n'});
    }
};

// A row of a table of runs (arguments, expected output, errors and status), and the runner.
using Case = testing_support::RunCase;
const auto expectCases = testing_support::expectRuns;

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

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The first quoted name of the -v lines: where the class was found.
std::string foundAt(const std::string& err) {
    const std::size_t open = err.find('"');
    return open == std::string::npos ? "" : err.substr(open + 1, err.find('"', open + 1) - open - 1);
}

TEST(ClassByName, APackageOfTheImageComesFromItsModuleOnly) {
    FakeJdk jdk;
    TempDir cp;
    Env home("JAVA_HOME", jdk.home.path);
    // Package q is the image's: its classes on the class path are never taken, found or not.
    ::mkdir((cp.path + "/q").c_str(), 0755);
    cp.write("q/Cls.class", version("q/Cls", "fromDir"));
    cp.write("q/Missing.class", version("q/Missing", "fromDir"));
    cp.write("a.jar", writeZip({{"q/Cls.class", version("q/Cls", "fromJar")}, {"q/Missing.class", version("q/Missing", "fromJar")}}));
    for (const char* classPath : {".", "a.jar", "a.jar:."}) {
        SCOPED_TRACE(classPath);
        Env path("CLASSPATH", std::string(classPath));
        expectCases({{{"-m", "q.Cls"}, modernListing(jdk.cls), "", 0},
                     {{"-m", "q.Missing"}, "", "Error: Class not found \"q.Missing\"\n", 2}},
                    cp.path);
    }
}

TEST(ClassByName, OtherPackagesFromTheClassPath) {
    FakeJdk jdk;
    TempDir cp;
    Env home("JAVA_HOME", jdk.home.path);
    // A directory, a jar, jmod files and multi-release jars, each with its own r/Cls.
    ::mkdir((cp.path + "/dir").c_str(), 0755);
    ::mkdir((cp.path + "/dir/r").c_str(), 0755);
    const Bytes inDir = version("r/Cls", "fromDir"), inJar = version("r/Cls", "fromJar"),
                inJmod = version("r/Cls", "fromJmod"), v8 = version("r/Cls", "v8"), v9 = version("r/Cls", "v9"),
                v21 = version("r/Cls", "v21"), v22 = version("r/Cls", "v22");
    cp.write("dir/r/Cls.class", inDir);
    cp.write("a.jar", writeZip({{"r/Cls.class", inJar}}));
    ZipOptions jmod;
    jmod.header = {'J', 'M', 1, 0};
    // A jmod file is a zip to the class loader: its classes/ are no classes of the class path.
    cp.write("x.jmod", writeZip({{"classes/r/Cls.class", inJmod}}, jmod));
    cp.write("top.jmod", writeZip({{"r/Cls.class", inJmod}}, jmod));
    const std::vector<ZipMember> versions = {{"r/Cls.class", inJar},
                                             {"META-INF/versions/9/r/Cls.class", v9},
                                             {"META-INF/versions/21/r/Cls.class", v21},
                                             {"META-INF/versions/22/r/Cls.class", v22}};
    const auto withManifest = [&](const std::string& name, const std::string& manifest, std::vector<ZipMember> ms) {
        ms.insert(ms.begin(), {name, text(manifest)});
        return writeZip(ms);
    };
    cp.write("mr.jar", withManifest("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nmulti-release: TRUE\r\n\r\n", versions));
    cp.write("lower.jar", withManifest("meta-inf/manifest.mf", "Multi-Release: true\n", versions));
    cp.write("up9.jar", withManifest("META-INF/MANIFEST.MF", "Multi-Release: true\n", {versions[0], versions[1], versions[3]}));
    cp.write("v8.jar", withManifest("META-INF/MANIFEST.MF", "Multi-Release: true\n",
                                    {versions[0], {"META-INF/versions/8/r/Cls.class", v8}}));
    cp.write("unended.jar", withManifest("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\nMulti-Release: true", versions));
    cp.write("plain.jar", withManifest("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n\nName: r/\nMulti-Release: true\n", versions));
    cp.write("broken.jar", {'P', 'K', 3, 4, 0, 0});
    cp.write("text.jar", text("no zip\n"));
    struct Path {
        std::string classPath, source; // source: where -v says r/Cls was found
        const Bytes* cls;
    };
    const std::vector<Path> paths = {
        {"dir", "dir/r/Cls.class", &inDir},
        {"dir/", "dir/r/Cls.class", &inDir},
        {"dir//", "dir/r/Cls.class", &inDir}, // a trailing slash gives no "//" in the name
        {"missing:broken.jar:text.jar:a.jar:dir", "a.jar!/r/Cls.class", &inJar},
        {"x.jmod:dir", "dir/r/Cls.class", &inDir},
        {"top.jmod", "top.jmod!/r/Cls.class", &inJmod},
        {"mr.jar", "mr.jar!/META-INF/versions/21/r/Cls.class", &v21},
        {"lower.jar", "lower.jar!/META-INF/versions/21/r/Cls.class", &v21},
        {"up9.jar", "up9.jar!/META-INF/versions/9/r/Cls.class", &v9},
        {"v8.jar", "v8.jar!/META-INF/versions/8/r/Cls.class", &v8},
        {"unended.jar", "unended.jar!/r/Cls.class", &inJar}, // its last line, without an end, is dropped
        {"plain.jar", "plain.jar!/r/Cls.class", &inJar},
        {"", "./r/Cls.class", &inDir},       // an empty CLASSPATH is the current directory
        {"x.jar:", "./r/Cls.class", &inDir}, // and so is an empty element
    };
    for (const Path& p : paths) {
        SCOPED_TRACE("CLASSPATH=" + p.classPath);
        const std::string at = p.source[0] == '.' ? cp.path + "/dir" : cp.path;
        Env classPath("CLASSPATH", p.classPath);
        const auto r = runTessor({"-m", "-v", "r.Cls"}, at);
        EXPECT_EQ(r.out, modernListing(*p.cls));
        EXPECT_EQ(foundAt(r.err), p.source);
        EXPECT_EQ(r.status, 0);
    }
    {
        // CLASSPATH unset is the current directory too.
        Env classPath("CLASSPATH", std::nullopt);
        const auto r = runTessor({"-m", "-v", "r.Cls"}, cp.path + "/dir");
        EXPECT_EQ(r.out, modernListing(inDir));
        EXPECT_EQ(foundAt(r.err), "./r/Cls.class");
        Env away("CLASSPATH", std::nullopt);
        expectCases({{{"-m", "r.Cls"}, "", "Error: Class not found \"r.Cls\"\n", 2}}, cp.path);
    }
    // With -d the listing's file is named after the class, wherever it was found.
    Env classPath("CLASSPATH", "mr.jar");
    const auto r = runTessor({"-m", "-d", "out", "r.Cls"}, cp.path);
    EXPECT_EQ(r.status, 0);
    struct stat st;
    EXPECT_EQ(::stat((cp.path + "/out/r/Cls.txt").c_str(), &st), 0);
}

TEST(ClassByName, WildcardsStandForTheJarsOfADirectory) {
    TempDir cp;
    Env home("JAVA_HOME", cp.path + "/no-jdk");
    ::mkdir((cp.path + "/lib").c_str(), 0755);
    ::mkdir((cp.path + "/lib/sub").c_str(), 0755);
    ::mkdir((cp.path + "/lib/r").c_str(), 0755);
    ::mkdir((cp.path + "/lib/d.jar").c_str(), 0755);
    ::mkdir((cp.path + "/lib/d.jar/r").c_str(), 0755);
    ::mkdir((cp.path + "/dir").c_str(), 0755);
    ::mkdir((cp.path + "/dir/r").c_str(), 0755);
    const Bytes one = version("r/One", "lib"), upper = version("r/Up", "lib"), inDir = version("r/One", "dir"),
                dirJar = version("r/DirJar", "lib");
    cp.write("lib/one.jar", writeZip({{"r/One.class", one}}));
    cp.write("lib/U.JAR", writeZip({{"r/Up.class", upper}}));
    cp.write("lib/M.Jar", writeZip({{"r/Mixed.class", upper}}));  // neither ".jar" nor ".JAR"
    cp.write("lib/x:y.jar", writeZip({{"r/Colon.class", upper}})); // a ":" would split it
    cp.write("lib/sub/s.jar", writeZip({{"r/Sub.class", upper}})); // not below the directory
    cp.write("lib/r/Loose.class", upper);                           // the directory is no element
    cp.write("lib/d.jar/r/DirJar.class", dirJar);                   // a directory named like a jar is one
    cp.write("dir/r/One.class", inDir);
    cp.write("dir/r/Only.class", inDir);
    Env path("CLASSPATH", "lib/*:dir");
    expectCases({{{"-m", "r.One"}, modernListing(one), "", 0},
                 {{"-m", "r.Up"}, modernListing(upper), "", 0},
                 {{"-m", "r.DirJar"}, modernListing(dirJar), "", 0},
                 {{"-m", "r.Only"}, modernListing(inDir), "", 0},
                 {{"-m", "r.Mixed"}, "", "Error: Class not found \"r.Mixed\"\n", 2},
                 {{"-m", "r.Colon"}, "", "Error: Class not found \"r.Colon\"\n", 2},
                 {{"-m", "r.Sub"}, "", "Error: Class not found \"r.Sub\"\n", 2},
                 {{"-m", "r.Loose"}, "", "Error: Class not found \"r.Loose\"\n", 2}},
                cp.path);
    {
        Env alone("CLASSPATH", "*");
        const auto r = runTessor({"-m", "-v", "r.One"}, cp.path + "/lib");
        EXPECT_EQ(r.out, modernListing(one));
        EXPECT_EQ(foundAt(r.err), "one.jar!/r/One.class");
    }
    // A wildcard of no jars stays as it is, and "*.jar" is no wildcard.
    for (const char* classPath : {"lib/r/*:dir", "nowhere/*:dir", "lib/*.jar:dir"}) {
        Env other("CLASSPATH", std::string(classPath));
        expectCases({{{"-m", "r.One"}, modernListing(inDir), "", 0}}, cp.path);
    }
}

TEST(ClassByName, WhereTheJvmsSearchEnds) {
    TempDir cp;
    Env home("JAVA_HOME", cp.path + "/no-jdk");
    ::mkdir((cp.path + "/dirA").c_str(), 0755);
    ::mkdir((cp.path + "/dirA/r").c_str(), 0755);
    ::mkdir((cp.path + "/dirA/r/Cls.class").c_str(), 0755); // the class's name as a directory
    ::mkdir((cp.path + "/dir").c_str(), 0755);
    ::mkdir((cp.path + "/dir/r").c_str(), 0755);
    const Bytes inDir = version("r/Cls", "dir"), top = simpleClass("Top"), inJar = version("r/Cls", "jar");
    cp.write("dir/r/Cls.class", inDir);
    cp.write("dir/Top.class", simpleClass("Top", {"fromDir"}));
    const auto jarWith = [&](const std::string& manifest) {
        return writeZip({{"META-INF/MANIFEST.MF", text(manifest)}, {"r/Cls.class", inJar}, {"Top.class", top}});
    };
    // Read as the class loader opens the jar (it mentions "multi-release: true" or "class-path: "):
    // the jar is passed over. Read only as a class of a named package is defined: the search ends.
    cp.write("passed.jar", jarWith("Bad Name: x\nMulti-Release: true\n"));
    cp.write("classpath.jar", jarWith("Class-Path: x.jar\n\nName: r/\nBad Name: z\n"));
    cp.write("ends.jar", jarWith("Manifest-Version: 1.0\n\nBad Name: x\n"));
    cp.write("empty.jar", writeZip({{"r/Cls.class/", {}}}));
    const std::string passed = "Warning: Invalid manifest \"passed.jar\"\n", ends = "Warning: Invalid manifest \"ends.jar\"\n";
    const std::vector<std::pair<std::string, std::vector<Case>>> table = {
        {"dirA:dir", {{{"-m", "r.Cls"}, "", "Error: Class not found \"r.Cls\"\n", 2}}},
        {"passed.jar:dir",
         {{{"-m", "r.Cls"}, modernListing(inDir), passed, 0},
          {{"-m", "Top"}, modernListing(simpleClass("Top", {"fromDir"})), passed, 0}}},
        {"classpath.jar:dir",
         {{{"-m", "r.Cls"}, modernListing(inDir), "Warning: Invalid manifest \"classpath.jar\"\n", 0}}},
        {"ends.jar:dir",
         {{{"-m", "r.Cls"}, "", ends + "Error: Class not found \"r.Cls\"\n", 2},
          {{"-m", "Top"}, modernListing(top), "", 0}}}, // the unnamed package needs no manifest
        // The JVM reads an empty directory entry of the name as no bytes at all.
        {"empty.jar:dir", {{{"-m", "r.Cls"}, "", "Error: Unexpected EOF \"empty.jar!/r/Cls.class/\"\n", 2}}},
    };
    for (const auto& [classPath, cases] : table) {
        SCOPED_TRACE("CLASSPATH=" + classPath);
        Env path("CLASSPATH", classPath);
        expectCases(cases, cp.path);
    }
}

// A JDK home whose image has modules of each standing towards the boot layer, each holding
// one class in a package of its own name (module "a.b" holds a/b/C): the package table, the
// tree of modules and their module-info classes.
struct LayeredJdk {
    TempDir home;
    std::string image;
    explicit LayeredJdk(const std::vector<testing_support::ModuleDescription>& modules, const Bytes& broken = {},
                        bool tree = true) {
        ImageWriter w;
        std::vector<std::string> names;
        for (const auto& module : modules) {
            names.push_back(module.name);
            std::string dir = module.name;
            std::replace(dir.begin(), dir.end(), '.', '/');
            w.add("/" + module.name + "/" + dir + "/C.class", version(dir + "/C", "image"));
            w.add("/" + module.name + "/module-info.class",
                  module.name == "broken" ? broken : testing_support::moduleInfo(module));
            w.package(module.name, {{module.name, false}});
        }
        // A package table that names a module of no module-info: no module to the JVM.
        w.add("/ghost/ghost/C.class", version("ghost/C", "image"));
        w.package("ghost", {{"ghost", false}});
        if (tree)
            w.modules(names);
        ::mkdir((home.path + "/lib").c_str(), 0755);
        image = home.write("lib/modules", w.write());
    }
};

TEST(ClassByName, OnlyTheBootLayersPackagesAreTheImages) {
    constexpr unsigned STATIC = 0x0040;
    const std::vector<testing_support::ModuleDescription> modules = {
        {.name = "root", .required = {{"needed", 0}, {"optional", STATIC}}, .exports = {{"root", {}}}, .uses = {"s/S"}},
        {.name = "needed", .required = {{"deeper", 0}}, .exports = {{"needed", {"root"}}}},
        {.name = "deeper"},
        {.name = "optional", .exports = {{"optional", {"root"}}}},
        {.name = "qualified", .exports = {{"qualified", {"root"}}}},
        {.name = "bound", .required = {{"boundneeds", 0}}, .uses = {"t/T"}, .provides = {{"s/S", {"bound/C"}}}},
        {.name = "boundneeds"},
        {.name = "chained", .provides = {{"t/T", {"chained/C"}}}},
        {.name = "unused", .provides = {{"u/U", {"unused/C"}}}},
        {.name = "incubating", .exports = {{"incubating", {}}}, .provides = {{"s/S", {"incubating/C"}}}, .resolution = 9},
        {.name = "warned", .provides = {{"s/S", {"warned/C"}}}, .resolution = 8},
        {.name = "notbydefault", .exports = {{"notbydefault", {}}}, .resolution = 1},
        {.name = "deprecated", .exports = {{"deprecated", {}}}, .resolution = 2},
    };
    LayeredJdk jdk(modules);
    TempDir cp;
    Env home("JAVA_HOME", jdk.home.path);
    Env path("CLASSPATH", std::string("."));
    std::vector<Case> cases;
    for (const auto& module : modules) {
        const std::string& m = module.name;
        ::mkdir((cp.path + "/" + m).c_str(), 0755);
        cp.write(m + "/C.class", version(m + "/C", "classPath"));
        cp.write(m + "/Other.class", version(m + "/Other", "classPath"));
    }
    ::mkdir((cp.path + "/ghost").c_str(), 0755);
    cp.write("ghost/C.class", version("ghost/C", "classPath"));
    cp.write("ghost/Other.class", version("ghost/Other", "classPath"));
    // In the layer: roots, what they require (not statically), providers bound to services
    // that the layer uses, and what those require and bind in turn.
    for (const char* m : {"root", "needed", "deeper", "bound", "boundneeds", "chained", "deprecated"})
        cases.push_back({{"-m", std::string(m) + ".C"}, modernListing(version(std::string(m) + "/C", "image")), "", 0});
    for (const char* m : {"root", "chained"})
        cases.push_back({{"-m", std::string(m) + ".Other"}, "", "Error: Class not found \"" + std::string(m) + ".Other\"\n", 2});
    // Outside it: the class path's.
    for (const char* m : {"optional", "qualified", "unused", "incubating", "warned", "notbydefault", "ghost"}) {
        cases.push_back({{"-m", std::string(m) + ".C"}, modernListing(version(std::string(m) + "/C", "classPath")), "", 0});
        cases.push_back({{"-m", std::string(m) + ".Other"}, modernListing(version(std::string(m) + "/Other", "classPath")), "", 0});
    }
    expectCases(cases, cp.path);
}

TEST(ClassByName, AModuleInfoThatDoesNotReadEndsTheLookup) {
    Bytes cut = testing_support::moduleInfo({.name = "broken"});
    cut.resize(cut.size() - 1);
    const Bytes wrongName = testing_support::moduleInfo({.name = "other"});
    const Bytes notModule = simpleClass("module-info");
    for (const Bytes* broken : {static_cast<const Bytes*>(&cut), &wrongName, &notModule}) {
        LayeredJdk jdk({{.name = "root", .exports = {{"root", {}}}}, {.name = "inner"}, {.name = "broken"}}, *broken);
        Env home("JAVA_HOME", jdk.home.path);
        Env path("CLASSPATH", std::string("."));
        const std::string line = "Error: Damaged entry \"" + jdk.image + "!/broken/module-info.class\"\n";
        // The lookup of a root's class reads its own module-info only; any other reads them all
        // (a package whose module has no module-info is no module's: the class path's).
        expectCases({{{"-m", "root.C"}, modernListing(version("root/C", "image")), "", 0},
                     {{"-m", "broken.C"}, "", line, 2},
                     {{"-m", "inner.C"}, "", line, 2},
                     {{"-m", "ghost.C"}, "", "Error: Class not found \"ghost.C\"\n", 2}},
                    jdk.home.path);
    }
}

TEST(ClassByName, AnImageWithoutItsTreeOfModulesIsDamaged) {
    LayeredJdk jdk({{.name = "root", .exports = {{"root", {}}}}, {.name = "inner"}}, {}, false);
    Env home("JAVA_HOME", jdk.home.path);
    Env path("CLASSPATH", std::string("."));
    expectCases({{{"-m", "root.C"}, modernListing(version("root/C", "image")), "", 0},
                 {{"-m", "inner.C"}, "", "Error: Damaged archive \"" + jdk.image + "\"\n", 2}},
                jdk.home.path);
}

// Descriptors that cost more to read, stored and expanded, than the image holds (as an index
// whose locations share their bytes would make them) are damage: the lookup stays linear.
TEST(ClassByName, DescriptorsThatCostMoreThanTheImageAreDamage) {
    testing_support::ModuleDescription big{.name = "", .exports = {}};
    big.required.assign(1500, {"static.only", 0x0040}); // bulk that resolves nothing
    ImageWriter w;
    std::vector<std::string> names;
    for (const char* m : {"root", "a", "b", "c"}) {
        testing_support::ModuleDescription module = big;
        module.name = m;
        if (module.name == "root")
            module.exports = {{"root", {}}};
        const Bytes info = testing_support::moduleInfo(module);
        w.add("/" + module.name + "/module-info.class", testing_support::zipLayer(w, info), true, info.size());
        w.add("/" + module.name + "/" + module.name + "/C.class", version(module.name + "/C", "image"));
        w.package(module.name, {{module.name, false}});
        names.push_back(m);
    }
    w.modules(names);
    TempDir home;
    ::mkdir((home.path + "/lib").c_str(), 0755);
    const std::string image = home.write("lib/modules", w.write());
    Env java("JAVA_HOME", home.path);
    Env path("CLASSPATH", std::string("."));
    expectCases({{{"-m", "root.C"}, modernListing(version("root/C", "image")), "", 0},
                 {{"-m", "a.C"}, "", "Error: Damaged archive \"" + image + "\"\n", 2}},
                home.path);
}

TEST(ClassByName, APackageJavaIsNeverTheClassPaths) {
    FakeJdk jdk;
    TempDir cp;
    Env home("JAVA_HOME", jdk.home.path);
    ::mkdir((cp.path + "/java").c_str(), 0755);
    ::mkdir((cp.path + "/java/x").c_str(), 0755);
    ::mkdir((cp.path + "/javax").c_str(), 0755);
    cp.write("java/Top.class", version("java/Top", "fromDir"));
    cp.write("java/x/Junk.class", text("no class file"));
    cp.write("javax/A.class", version("javax/A", "fromDir"));
    cp.write("a.jar", writeZip({{"java/x/A.class", version("java/x/A", "fromJar")}}));
    Env path("CLASSPATH", std::string("a.jar:."));
    const auto refused = [](const std::string& source) {
        return "Error: Prohibited package name \"" + source + "\"\n";
    };
    expectCases({{{"-m", "java.Top"}, "", refused("./java/Top.class"), 2},
                 {{"-m", "java.x.Junk"}, "", refused("./java/x/Junk.class"), 2},
                 {{"-m", "java.x.A"}, "", refused("a.jar!/java/x/A.class"), 2},
                 {{"-m", "java.x.None"}, "", "Error: Class not found \"java.x.None\"\n", 2},
                 {{"-m", "javax.A"}, modernListing(version("javax/A", "fromDir")), "", 0}},
                cp.path);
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
        // JAVA_HOME set but empty names no JDK: the java on PATH is the default one.
        Env empty("JAVA_HOME", std::string());
        const auto e = runTessor({"-m", "q.Cls"}, links.path);
        EXPECT_EQ(e.out, modernListing(jdk.cls));
        EXPECT_EQ(e.status, 0);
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
