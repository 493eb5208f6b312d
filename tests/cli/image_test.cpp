// The runtime image with -m: its class resources in byte order of MODULE/PATH, IMAGE!/NAME
// and IMAGE!/PREFIX/, resources that jlink compressed (zip, string sharing, stacked), and a
// damaged image or resource with its one line while the run goes on.
#include <gtest/gtest.h>

#include <functional>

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
                                     "Disassembling \"modules!/m.b/p/B.class\""};
        std::size_t at = 0;
        for (const std::string& l : lines) {
            const std::size_t found = r.err.find(l, at);
            EXPECT_NE(found, std::string::npos) << l << " in " << r.err;
            at = found == std::string::npos ? at : found + l.size();
        }
        EXPECT_EQ(r.err.find("packages"), std::string::npos);
        EXPECT_EQ(r.err.find("modules!/modules"), std::string::npos);

        expectRun({"-m", "modules!/m.a/p/A"}, dir.path, {modernListing(a), "", 0});
        expectRun({"-m", "modules!/m.b/p/B.class"}, dir.path, {modernListing(b), "", 0});
        expectRun({"-m", "modules!/m.a/p/"}, dir.path, {modernListing(a), "", 0});
        expectRun({"-m", "modules!/m.b/"}, dir.path, {modernListing(b), "", 0});
        expectRun({"-m", "modules!/m.c/p/A"}, dir.path, {"", "Error: Can't open file \"modules!/m.c/p/A.class\"\n", 2});
        expectRun({"-m", "modules!/m.c/"}, dir.path, {"", "Error: Can't open file \"modules!/m.c/\"\n", 2});
    }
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
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        ImageWriter w;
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
            w.add("/m/p/A.class", c.storeA(w), true, a.size());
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

// The hash finds one resource by its name; a redirect that leads elsewhere finds none, and
// the listing of the whole image, which reads the offsets table, is unchanged.
TEST(RuntimeImage, LookupsFollowTheHashAndCheckTheName) {
    const Bytes a = simpleClass("p/A"), b = simpleClass("p/B");
    ImageWriter w;
    w.add("/m/p/A.class", a);
    w.add("/m/p/B.class", b);
    ImageLayout l;
    Bytes img = w.write(&l);
    TempDir dir;
    dir.write("good", img);
    expectRun({"-m", "good!/m/p/A"}, dir.path, {modernListing(a), "", 0});
    expectRun({"-m", "good!/m/p/B"}, dir.path, {modernListing(b), "", 0});
    // Both redirect slots name A's slot, then a seed whose second hash lands B on A's slot,
    // then the most negative redirect (no slot at all).
    std::uint32_t seed = 1;
    while (testing_support::imageHash("/m/p/B.class", seed) % 2 != l.slot[0])
        ++seed;
    for (std::uint32_t redirect : {static_cast<std::uint32_t>(-static_cast<std::int32_t>(l.slot[0]) - 1), seed,
                                   0x80000000u}) {
        for (std::size_t k = 0; k < 2; ++k)
            w.put32(img, l.redirect + 4 * k, redirect);
        dir.write("bent", img);
        expectRun({"-m", "bent!/m/p/B"}, dir.path, {"", "Error: Can't open file \"bent!/m/p/B.class\"\n", 2});
        expectRun({"-m", "bent"}, dir.path, {modernListing(a) + modernListing(b), "", 0});
    }
}

} // namespace
} // namespace cli_tests
