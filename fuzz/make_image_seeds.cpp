// Writes small runtime images into a directory as seeds for the image fuzz target: stored,
// compressed with each of jlink's compressors and with both stacked, big-endian, with a
// package table, and a few damaged ones.
#include <cstdio>
#include <string>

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
    w.package("p", {{"n", true}, {"m", false}});
    return w.write(layout);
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
    bool ok = saveFile(dir, "stored.modules", image(false, stored)) && saveFile(dir, "zip.modules", image(false, zip)) &&
              saveFile(dir, "compact.modules", image(false, compact)) &&
              saveFile(dir, "stacked.modules", image(false, stacked)) &&
              saveFile(dir, "big.modules", image(true, stacked)) && saveFile(dir, "lying.modules", lying) &&
              saveFile(dir, "bent_hash.modules", bentHash);
    if (!ok) {
        std::fprintf(stderr, "make_image_seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
