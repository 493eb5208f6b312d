// The runtime image with -m: its class resources in byte order of MODULE/PATH, IMAGE!/NAME
// and IMAGE!/PREFIX/, resources that jlink compressed (zip, string sharing, stacked), and a
// damaged image or resource with its one line while the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include "archive/inflate.h"
#include "cli/cli_helpers.h"
#include "support/image_writer.h"

namespace cli_tests {
namespace {

using testing_support::ImageLayout;
using testing_support::compactLayer;
using testing_support::ImageWriter;
using testing_support::putIndex;
using testing_support::resourceLayer;
using testing_support::runTessor;
using testing_support::shareStrings;
using testing_support::TempDir;
using testing_support::zipLayer;

std::string modernListing(const Bytes& cls) {
    TempDir dir;
    dir.write("C.class", cls);
    return runTessor({"-m", "C.class"}, dir.path).out;
}

// A class with a method whose descriptor names classes, so that string sharing cuts it.
Bytes richClass(const std::string& name) {
    ClassBuilder b = classWithMethods(name, {"run"});
    Member m;
    m.flags = 0x0001;
    m.name = b.utf8("copy");
    m.descriptor = b.utf8("(Ljava/lang/String;[Ljava/util/Map$Entry;LTop;)Ljava/lang/Object;");
    b.methods.push_back(m);
    b.attributes.push_back(b.sourceFile(name + ".java"));
    return b.build();
}

struct Expect {
    std::string out, err;
    int status;
};

void expectRun(const std::vector<std::string>& args, const std::string& dir, const Expect& e) {
    std::string label;
    for (const auto& a : args)
        label += a + " ";
    SCOPED_TRACE(label);
    const auto got = runTessor(args, dir);
    EXPECT_EQ(got.out, e.out);
    EXPECT_EQ(got.err, e.err);
    EXPECT_EQ(got.status, e.status);
}

TEST(RuntimeImage, ListsClassResourcesInNameOrderInEitherByteOrder) {
    const Bytes a = richClass("p/A"), b = simpleClass("p/B", {"go"}), c = simpleClass("C");
    const std::string listed = modernListing(c) + modernListing(a) + modernListing(b);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        ImageWriter w(big);
        w.add("/m.b/p/B.class", b);
        w.add("/m.a/p/A.class", a);
        w.add("/m.a/META-INF/MANIFEST.MF", {'M', '\n'});
        w.add("/m.a/C.class", c);
        w.add("/modules/m.a/p", {});
        w.add("/modules", {}); // the two roots of the directory tree, as jlink writes them
        w.add("/packages", {});
        w.package("p", {{"m.a", false}, {"m.b", false}});
        // A resource that is a zip, last: its end record ends the image, which is no zip.
        w.add("/m.b/lib/empty.zip", {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        TempDir dir;
        dir.write("modules", w.write());
        const auto r = runTessor({"-m", "-v", "modules"}, dir.path);
        EXPECT_EQ(r.out, listed);
        EXPECT_EQ(r.status, 0);
        const std::string lines[] = {"Disassembling \"modules!/m.a/C.class\"",
                                     "Passing over \"modules!/m.a/META-INF/MANIFEST.MF\"\n",
                                     "Disassembling \"modules!/m.a/p/A.class\"",
                                     "Disassembling \"modules!/m.b/p/B.class\"",
                                     "Passing over \"modules!/modules\"\n",
                                     "Passing over \"modules!/packages\"\n"};
        std::size_t at = 0;
        for (const std::string& l : lines) {
            const std::size_t found = r.err.find(l, at);
            EXPECT_NE(found, std::string::npos) << l << " in " << r.err;
            at = found == std::string::npos ? at : found + l.size();
        }
        EXPECT_EQ(r.err.find("modules!/packages/"), std::string::npos);
        EXPECT_EQ(r.err.find("modules!/modules/"), std::string::npos);
        EXPECT_EQ(r.err.find("//"), std::string::npos);

        expectRun({"-m", "modules!/m.a/p/A"}, dir.path, {modernListing(a), "", 0});
        expectRun({"-m", "modules!/m.b/p/B.class"}, dir.path, {modernListing(b), "", 0});
        expectRun({"-m", "modules!/m.a/p/"}, dir.path, {modernListing(a), "", 0});
        expectRun({"-m", "modules!/m.b/"}, dir.path, {modernListing(b), "", 0});
        expectRun({"-m", "modules!/m.c/p/A"}, dir.path, {"", "Error: Can't open file \"modules!/m.c/p/A.class\"\n", 2});
        expectRun({"-m", "modules!/m.c/"}, dir.path, {"", "Error: Can't open file \"modules!/m.c/\"\n", 2});
    }
}

// A "compact-cp" layer that shares no string: its body is the layer below as it stands (a
// class whose pool holds no shared entry, or a resource header whose bytes 8 and 9 are zero,
// read as a pool of no entries).
Bytes unsharedLayer(ImageWriter& w, const Bytes& below) {
    return resourceLayer(w, w.string("compact-cp"), below.size(), below);
}

Bytes stackedUnshared(ImageWriter& w, const Bytes& cls, int layers) {
    Bytes s = cls;
    for (int i = 0; i < layers; ++i)
        s = unsharedLayer(w, s);
    return s;
}

TEST(RuntimeImage, CompressedResourcesExpandLikeStoredOnes) {
    const Bytes a = richClass("p/A");
    struct Form {
        const char* what;
        std::function<Bytes(ImageWriter&)> stored;
        bool inflates;
    };
    const std::vector<Form> forms = {
        {"zip", [&](ImageWriter& w) { return zipLayer(w, a); }, true},
        {"compact-cp", [&](ImageWriter& w) { return compactLayer(w, a); }, false},
        {"compact-cp inside zip", [&](ImageWriter& w) { return zipLayer(w, compactLayer(w, a)); }, true},
        {"zip inside zip", [&](ImageWriter& w) { return zipLayer(w, zipLayer(w, a)); }, true},
        {"eight layers, as many as a resource may stack", [&](ImageWriter& w) { return stackedUnshared(w, a, 8); },
         false},
    };
    for (bool big : {false, true}) {
        for (const Form& f : forms) {
            SCOPED_TRACE(std::string(f.what) + (big ? ", big-endian" : ", little-endian"));
            ImageWriter w(big);
            w.add("/m/p/A.class", f.stored(w), true, a.size());
            TempDir dir;
            dir.write("modules", w.write());
            if (f.inflates && !tessor::archive::canInflate())
                expectRun({"-m", "modules"}, dir.path,
                          {"", "Error: Can't inflate \"modules!/m/p/A.class\" (built without libdeflate)\n", 2});
            else
                expectRun({"-m", "modules"}, dir.path, {modernListing(a), "", 0});
        }
    }
}

// A damaged image: the whole image gets "Damaged archive"; a damaged resource its own line
// while the others are listed.
TEST(RuntimeImage, DamageGetsItsOneLine) {
    const Bytes a = richClass("p/A"), b = simpleClass("p/B");
    const std::string damagedArchive = "Error: Damaged archive \"modules\"\n";
    const std::string damagedA = "Error: Damaged entry \"modules!/m/p/A.class\"\n";
    // Each case: how A is stored (the plain class when null), then what is damaged.
    struct Case {
        const char* what;
        std::function<Bytes(ImageWriter&)> storeA;
        std::function<void(Bytes&, const ImageLayout&, ImageWriter&)> damage;
        std::string err; // expected; B's listing follows unless the archive is damaged
        bool needsInflate = false;
        bool listsA = false; // B is the damaged one
        std::uint64_t sizeA = 0; // A's size in its location, when not its own
    };
    const auto none = [](Bytes&, const ImageLayout&, ImageWriter&) {};
    const auto at32 = [](std::size_t off, std::uint32_t v) {
        return [=](Bytes& img, const ImageLayout&, ImageWriter& w) { w.put32(img, off, v); };
    };
    const std::vector<Case> cases = {
        {"version 2.0", nullptr, at32(4, 0x00020000u), damagedArchive},
        {"tables beyond the file", nullptr, at32(16, 0x00100000u), damagedArchive},
        {"strings beyond the file", nullptr, at32(24, 0x7FFFFFF0u), damagedArchive},
        {"a location outside the locations", nullptr,
         [](Bytes& img, const ImageLayout& l, ImageWriter& w) { w.put32(img, l.offsets + 4 * l.slot[0], 0x00FFFFFFu); },
         damagedArchive},
        {"an attribute of kind 9", nullptr,
         [](Bytes& img, const ImageLayout& l, ImageWriter&) { img[l.location[0]] = 9 << 3; }, damagedArchive},
        {"an attribute that runs past the locations", nullptr,
         [](Bytes& img, const ImageLayout& l, ImageWriter&) { img[l.strings - 1] = 7 << 3 | 7; }, damagedArchive},
        {"a string outside the strings table", nullptr,
         [](Bytes& img, const ImageLayout& l, ImageWriter&) {
             img[l.location[0]] = 1 << 3 | 3; // the module's offset in four bytes
             img[l.location[0] + 1] = 0x7F;
         },
         damagedArchive},
        {"a string without its end", nullptr,
         [](Bytes& img, const ImageLayout& l, ImageWriter&) { img[l.content - 1] = 'x'; }, damagedArchive},
        {"a resource beyond the file", nullptr,
         [](Bytes& img, const ImageLayout& l, ImageWriter&) { img.resize(l.resource[1] + 1); },
         "Error: Damaged entry \"modules!/m/p/B.class\"\n", false, true},
        {"zip declaring one byte more", [&](ImageWriter& w) { return resourceLayer(w, w.string("zip"), a.size() + 1, testing_support::zlibStored(a)); },
         none, damagedA, true},
        {"zip declaring beyond what deflate reaches",
         [&](ImageWriter& w) { return resourceLayer(w, w.string("zip"), 0x7FFFFFFFu, testing_support::zlibStored(a)); },
         none, damagedA, true},
        {"zip stream broken",
         [&](ImageWriter& w) {
             Bytes z = testing_support::zlibStored(a);
             z[3] ^= 0xFF; // the stored block's length no longer matches its complement
             return resourceLayer(w, w.string("zip"), a.size(), z);
         },
         none, damagedA, true},
        {"a compressor it does not know",
         [&](ImageWriter& w) { return resourceLayer(w, w.string("lz4"), a.size(), a); }, none,
         "Error: Unsupported entry \"modules!/m/p/A.class\" (compressor lz4)\n"},
        {"a compressor whose name steers a terminal",
         [&](ImageWriter& w) { return resourceLayer(w, w.string("x\033[2J"), a.size(), a); }, none,
         "Error: Unsupported entry \"modules!/m/p/A.class\" (compressor x\\033[2J)\n"},
        {"a compressor named outside the strings table",
         [&](ImageWriter& w) { return resourceLayer(w, 0x7FFFFFF0u, a.size(), a); }, none, damagedA},
        {"a shared string outside the strings table",
         [&](ImageWriter& w) {
             Bytes body(a.begin(), a.begin() + 10);
             body.push_back(23);
             body.insert(body.end(), {0x7F, 0xFF, 0xFF, 0xF0});
             return resourceLayer(w, w.string("compact-cp"), a.size(), body);
         },
         none, damagedA},
        {"a shared descriptor whose index block gives an index no length",
         [&](ImageWriter& w) {
             Bytes body(a.begin(), a.begin() + 8);
             body.insert(body.end(), {0, 2, 25});
             putIndex(body, w.string("(L;)V"));
             putIndex(body, 2);
             body.insert(body.end(), {0x80, 0x81}); // 0x80 marks an index of no bytes
             return resourceLayer(w, w.string("compact-cp"), a.size(), body);
         },
         none, damagedA},
        {"a constant pool cut short",
         [&](ImageWriter& w) {
             Bytes body(a.begin(), a.begin() + 10);
             return resourceLayer(w, w.string("compact-cp"), a.size(), body);
         },
         none, damagedA},
        {"a string-sharing layer larger than it declares",
         [&](ImageWriter& w) { return resourceLayer(w, w.string("compact-cp"), a.size() - 1, shareStrings(w, a)); },
         none, damagedA},
        {"zip expanding to one byte less than the location's size",
         [&](ImageWriter& w) { return zipLayer(w, a); }, none, damagedA, true, false, a.size() + 1},
        {"zip expanding to one byte more than the location's size",
         [&](ImageWriter& w) { return zipLayer(w, a); }, none, damagedA, true, false, a.size() - 1},
        {"string sharing expanding to another size than the location's",
         [&](ImageWriter& w) { return compactLayer(w, a); }, none, damagedA, false, false, a.size() + 1},
        {"nine layers, each within the size bound",
         [&](ImageWriter& w) { return stackedUnshared(w, a, 9); }, none, damagedA},
        {"nine layers of zip",
         [&](ImageWriter& w) {
             Bytes s = a;
             for (int i = 0; i < 9; ++i)
                 s = zipLayer(w, s);
             return s;
         },
         none, damagedA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsInflate && !tessor::archive::canInflate())
            continue;
        ImageWriter w;
        if (c.storeA)
            w.add("/m/p/A.class", c.storeA(w), true, c.sizeA != 0 ? c.sizeA : a.size());
        else
            w.add("/m/p/A.class", a);
        w.add("/m/p/B.class", b);
        ImageLayout l;
        Bytes img = w.write(&l);
        c.damage(img, l, w);
        TempDir dir;
        dir.write("modules", img);
        const bool whole = c.err == damagedArchive;
        expectRun({"-m", "modules"}, dir.path, {whole ? "" : modernListing(c.listsA ? a : b), c.err, 2});
    }
}

// The hash finds each resource by its name. An index the JDK's reader would not read as it
// stands is damaged as a whole, whatever is asked of it: a location whose name the hash does
// not lead back to its own slot, or whose name is no modified UTF-8 or holds an empty, "."
// or ".." component. Nothing of such an index is listed.
TEST(RuntimeImage, AnIndexThatMisnamesALocationIsDamaged) {
    const Bytes a = simpleClass("p/A"), b = simpleClass("p/B"), c = simpleClass("p/C");
    // An image of A, B and C, A named `nameA`, with `damage` done to it.
    const auto image = [&](const std::string& nameA, ImageLayout* l) {
        ImageWriter w;
        w.add(nameA, a);
        w.add("/m/p/B.class", b);
        w.add("/m/q/C.class", c);
        w.add("/modules", {});
        return w.write(l);
    };
    {
        TempDir dir;
        dir.write("good", image("/m/p/A.class", nullptr));
        expectRun({"-m", "good!/m/p/A"}, dir.path, {modernListing(a), "", 0});
        expectRun({"-m", "good!/m/p/B"}, dir.path, {modernListing(b), "", 0});
        expectRun({"-m", "good!/m/q/"}, dir.path, {modernListing(c), "", 0});
    }
    using Damage = std::function<void(Bytes&, const ImageLayout&)>;
    const auto redirects = [](std::uint32_t value) {
        return [=](Bytes& img, const ImageLayout& l) {
            for (std::size_t at = l.redirect; at < l.offsets; at += 4)
                ImageWriter().put32(img, at, value);
        };
    };
    struct Case {
        const char* what;
        std::string nameA; // A's full name as written, hashed and placed in the tables
        Damage damage;
    };
    const Damage none = [](Bytes&, const ImageLayout&) {};
    std::vector<Case> cases = {
        {"a '..' component", "/m/p/../A.class", none},
        {"a '.' component", "/m/./p/A.class", none},
        {"an empty component", "/m//p/A.class", none},
        {"an empty module", "//p/A.class", none},
        {"an empty last component", "/m/p/A.class/", none},
        {"a lone continuation byte", "/m/p/\x80.class", none},
        {"a character of four bytes", "/m/p/\xF0\x9F\x98\x80.class", none},
        {"a character in a longer form than its own", "/m/p/\xC1\x81.class", none},
        {"a character cut short", "/m/p/\xE4\xB8.class", none},
        {"the redirect table empty", "/m/p/A.class", redirects(0)},
        {"every redirect naming one slot", "/m/p/A.class", redirects(0xFFFFFFFFu)},
        {"a redirect beyond the table", "/m/p/A.class", redirects(0x80000000u)},
        {"two locations swapped in the offsets table", "/m/p/A.class",
         [](Bytes& img, const ImageLayout& l) {
             for (std::size_t k = 0; k < 4; ++k)
                 std::swap(img[l.offsets + 4 * l.slot[0] + k], img[l.offsets + 4 * l.slot[1] + k]);
         }},
        {"A named by B's base name, as a changed string makes it", "/m/p/A.class",
         [](Bytes& img, const ImageLayout& l) {
             // The base's offset is A's third attribute; B's is the same attribute of B.
             const auto base = [&](std::size_t loc) {
                 std::size_t at = loc;
                 while (img[at] >> 3 != 3)
                     at += 2 + (img[at] & 7);
                 return at;
             };
             const std::size_t atA = base(l.location[0]), atB = base(l.location[1]);
             ASSERT_EQ(img[atA] & 7, img[atB] & 7);
             std::copy_n(img.begin() + static_cast<std::ptrdiff_t>(atB), 2 + (img[atB] & 7),
                         img.begin() + static_cast<std::ptrdiff_t>(atA));
         }},
    };
    // A seed whose second hash lands B on A's slot.
    ImageLayout l;
    image("/m/p/A.class", &l);
    std::uint32_t seed = 1;
    while (testing_support::imageHash("/m/p/B.class", seed) % ((l.offsets - l.redirect) / 4) != l.slot[0])
        ++seed;
    cases.push_back({"a seed that lands B on A's slot", "/m/p/A.class", redirects(seed)});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes img = image(k.nameA, &l);
        k.damage(img, l);
        TempDir dir;
        dir.write("bent", img);
        const Expect damaged{"", "Error: Damaged archive \"bent\"\n", 2};
        expectRun({"-m", "-v", "bent"}, dir.path, damaged);
        expectRun({"-m", "bent!/m/p/B"}, dir.path, damaged);
        expectRun({"-m", "bent!/m/q/"}, dir.path, damaged);
    }
}

// JAVA_HOME set to a folder for the runs of one scope, as it was afterwards.
class JavaHome {
public:
    explicit JavaHome(const std::string& home) {
        if (const char* old = std::getenv("JAVA_HOME"))
            old_ = old;
        ::setenv("JAVA_HOME", home.c_str(), 1);
    }
    ~JavaHome() {
        if (old_)
            ::setenv("JAVA_HOME", old_->c_str(), 1);
        else
            ::unsetenv("JAVA_HOME");
    }

private:
    std::optional<std::string> old_;
};

// A JDK home in a fresh folder, its lib/modules the image w writes.
struct JdkHome {
    TempDir dir;
    std::string image;
    explicit JdkHome(ImageWriter& w) {
        ::mkdir((dir.path + "/lib").c_str(), 0755);
        image = dir.write("lib/modules", w.write());
    }
};

// A lookup by name takes no location whose name the listing refuses: a package table that
// names a module ".." finds no class there.
TEST(RuntimeImage, ALookupByNameTakesOnlyAWellFormedName) {
    const Bytes a = simpleClass("p/A");
    ImageWriter w;
    w.add("/../p/A.class", a);
    w.package("p", {{"..", false}});
    JdkHome jdk(w);
    const JavaHome java(jdk.dir.path);
    expectRun({"-m", "p.A"}, jdk.dir.path, {"", "Error: Class not found \"p.A\"\n", 2});
    expectRun({"-m", "lib/modules"}, jdk.dir.path, {"", "Error: Damaged archive \"lib/modules\"\n", 2});
}

// Names of any character, in the image's modified UTF-8: hashed byte by byte, each byte
// taken as unsigned, so that a class of a name beyond ASCII is found by its name.
TEST(RuntimeImage, NamesBeyondAsciiAreFoundByName) {
    const std::string gruesse = "p/Gr\xC3\xBC\xC3\x9F" "e";
    const Bytes g = simpleClass(gruesse), nul = simpleClass("p/N\xC0\x80ul"),
                pair = simpleClass("p/\xED\xA0\xBD\xED\xB8\x80"),
                info = testing_support::moduleInfo({.name = "m", .exports = {{"p", {}}}});
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        ImageWriter w(big);
        w.add("/m/" + gruesse + ".class", g);
        w.add("/m/p/N\xC0\x80ul.class", nul);                // NUL in its two-byte form
        w.add("/m/p/\xED\xA0\xBD\xED\xB8\x80.class", pair); // a surrogate pair
        w.add("/m/module-info.class", info);
        w.package("p", {{"m", false}});
        JdkHome jdk(w);
        const TempDir& home = jdk.dir;
        const std::string& path = jdk.image;
        expectRun({"-m", "lib/modules"}, home.path,
                  {modernListing(info) + modernListing(g) + modernListing(nul) + modernListing(pair), "", 0});
        expectRun({"-m", "lib/modules!/m/" + gruesse}, home.path, {modernListing(g), "", 0});
        expectRun({"-m", "-v", "lib/modules!/m/p/N\xC0\x80ul.class"}, home.path,
                  {modernListing(nul), "Disassembling \"lib/modules!/m/p/N\xC0\x80ul.class\"\n", 0});
        // By name, from the image of the JDK that JAVA_HOME names.
        const JavaHome java(home.path);
        expectRun({"-m", "-v", "p.Gr\xC3\xBC\xC3\x9F" "e"}, home.path,
                  {modernListing(g), "Disassembling \"" + path + "!/m/" + gruesse + ".class\"\n", 0});
    }
}

} // namespace
} // namespace cli_tests
