// A small writer of runtime images (lib/modules) for tests: the header, the perfect hash of
// the JDK (redirect and offsets tables), the locations, the strings table and the resources,
// in either byte order, with the offsets of every part so that a test can damage any field.
// The resource headers of jlink's compressors are written by the helpers below, so that a
// test can stack them or make them lie.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/builder.h"

namespace testing_support {

struct ImageLayout {
    std::size_t redirect = 0, offsets = 0, locations = 0, strings = 0, content = 0, size = 0;
    std::vector<std::size_t> location; // each member's location, from the file's start
    std::vector<std::size_t> resource; // each member's bytes, from the file's start
    std::vector<std::uint32_t> slot;   // each member's slot in the offsets table
};

class ImageWriter {
public:
    explicit ImageWriter(bool big = false) : big_(big) { string(""); }

    // The offset of s in the strings table, added when new.
    std::uint32_t string(const std::string& s);
    // A resource by its full name ("/java.base/java/lang/Object.class"), stored as `stored`;
    // compressed says whether those bytes are a compressed form of `size` bytes.
    void add(const std::string& fullName, const Bytes& stored, bool compressed = false, std::uint64_t size = 0);
    // The table of a package ("java.lang"): the modules that hold it, each with whether it
    // holds none of its classes.
    void package(const std::string& dotted, const std::vector<std::pair<std::string, bool>>& modules);
    // The tree's node "/modules" and a node "/modules/NAME" below it for each name, as jlink
    // writes them: the content of "/modules" is the offsets of its children's locations.
    void modules(const std::vector<std::string>& names);

    Bytes write(ImageLayout* layout = nullptr);

    bool big() const { return big_; }
    void put32(Bytes& b, std::size_t at, std::uint32_t v) const;

private:
    struct Member {
        std::string name;
        Bytes stored;
        bool compressed;
        std::uint64_t size;
        std::vector<std::string> children; // a directory node's: its bytes are their locations
    };
    bool big_;
    Bytes strings_;
    std::map<std::string, std::uint32_t> offsets_;
    std::vector<Member> members_;
};

// The hash the image's tables are made with, of a name's bytes from a seed.
std::uint32_t imageHash(const std::string& s, std::uint32_t seed = 0x01000193);

// A layer of a compressed resource: its 29-byte header (compressor named by its offset in
// the strings table, the declared size of the layer below), then body.
Bytes resourceLayer(const ImageWriter& w, std::uint32_t compressorName, std::uint64_t declaredSize, const Bytes& body);
// A zlib stream of stored blocks holding data (no library needed).
Bytes zlibStored(const Bytes& data);
// data compressed with "zip", as jlink stores it.
Bytes zipLayer(ImageWriter& w, const Bytes& data);

// A compressed index as jlink writes it: one to three bytes behind a marked first byte, or
// four plain ones.
void putIndex(Bytes& out, std::uint32_t v);
// cls with its constant-pool strings moved into the image's strings table, as jlink's
// "compact-cp" stores a class: a method descriptor with its class names cut out (tag 25),
// every other string whole (tag 23).
Bytes shareStrings(ImageWriter& w, const Bytes& cls);
// cls compressed with "compact-cp".
Bytes compactLayer(ImageWriter& w, const Bytes& cls);

} // namespace testing_support
