// Writes small runtime images into a directory as seeds for the image fuzz target: stored,
// compressed with each of jlink's compressors and with both stacked, big-endian, with a
// package table, the tree's roots and names beyond ASCII, and a few damaged ones (an index
// whose hash leads elsewhere, a name of a ".." component, a location named by another's
// string, nine stacked layers).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/builder.h"
#include "support/image_writer.h"

using namespace testing_support;

namespace {

Bytes smallClass(const std::string& name) { return oneMethodClass(name, "copy", "(Ljava/lang/String;LTop;)Ljava/lang/Object;"); }

// An image of three classes and a text, A stored as `form` makes it.
template <class Form> Bytes image(bool big, Form form, ImageLayout* layout = nullptr) {
    ImageWriter w(big);
    const Bytes a = smallClass("p/A");
    w.add("/m/p/A.class", form(w, a), true, a.size());
    w.add("/m/p/B.class", smallClass("p/B"));
    w.add("/n/C.class", smallClass("C"));
    w.add("/m/META-INF/x.txt", {'x', '\n'});
    w.add("/modules/m/p", {});
    w.add("/modules", {});
    w.add("/packages", {});
    w.package("p", {{"n", true}, {"m", false}});
    return w.write(layout);
}

// An image of one class stored under each name.
Bytes named(const std::vector<std::string>& names) {
    ImageWriter w;
    for (const std::string& n : names)
        w.add(n, smallClass("p/A"));
    return w.write();
}

// A "compact-cp" layer that shares nothing, stacked `layers` deep.
Bytes unshared(ImageWriter& w, const Bytes& a, int layers) {
    Bytes s = a;
    for (int i = 0; i < layers; ++i)
        s = resourceLayer(w, w.string("compact-cp"), s.size(), s);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const auto stored = [](ImageWriter&, const Bytes& a) { return a; };
    const auto zip = [](ImageWriter& w, const Bytes& a) { return zipLayer(w, a); };
    const auto compact = [](ImageWriter& w, const Bytes& a) { return compactLayer(w, a); };
    const auto stacked = [](ImageWriter& w, const Bytes& a) { return zipLayer(w, compactLayer(w, a)); };
    ImageLayout l;
    Bytes lying = image(false, zip, &l);
    lying[l.resource[0] + 12] ^= 1; // the zip layer's declared size
    Bytes bentHash = image(false, stored, &l);
    for (std::size_t at = l.redirect; at < l.offsets; at += 4)
        bentHash[at] = 0xFF;
    // A's base name made B's, as a changed offset into the strings table makes it.
    Bytes misnamed = image(false, stored, &l);
    std::size_t baseA = l.location[0], baseB = l.location[1];
    while (misnamed[baseA] >> 3 != 3)
        baseA += 2 + (misnamed[baseA] & 7);
    while (misnamed[baseB] >> 3 != 3)
        baseB += 2 + (misnamed[baseB] & 7);
    if ((misnamed[baseA] & 7) == (misnamed[baseB] & 7))
        std::copy_n(misnamed.begin() + static_cast<std::ptrdiff_t>(baseB), 2 + (misnamed[baseB] & 7),
                    misnamed.begin() + static_cast<std::ptrdiff_t>(baseA));
    const auto nine = [](ImageWriter& w, const Bytes& a) { return unshared(w, a, 9); };
    bool ok = saveFile(dir, "stored.modules", image(false, stored)) && saveFile(dir, "zip.modules", image(false, zip)) &&
              saveFile(dir, "compact.modules", image(false, compact)) &&
              saveFile(dir, "stacked.modules", image(false, stacked)) &&
              saveFile(dir, "big.modules", image(true, stacked)) && saveFile(dir, "lying.modules", lying) &&
              saveFile(dir, "bent_hash.modules", bentHash) && saveFile(dir, "misnamed.modules", misnamed) &&
              saveFile(dir, "nine_layers.modules", image(true, nine)) &&
              saveFile(dir, "non_ascii.modules",
                       named({"/m/p/Gr\xC3\xBC\xC3\x9F" "e.class", "/m/p/N\xC0\x80.class",
                              "/m/p/\xED\xA0\xBD\xED\xB8\x80.class"})) &&
              saveFile(dir, "dot_dot.modules", named({"/m/p/../A.class", "/m/p/A.class"}));
    if (!ok) {
        std::fprintf(stderr, "make_image_seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
