// The JDK's runtime image (lib/modules) as an archive kind: its header, the redirect and
// offsets tables of its perfect hash, the locations (each a module, parent, base name and
// extension in the strings table, with the resource's place and sizes) and the resources,
// expanded when jlink compressed them. The index is read whole and checked before it is
// used, as the JDK's own reader checks what it reads: every offset inside its table, every
// string ending inside the strings table, and each location's name modified UTF-8 of
// components neither empty, "." nor "..", that the hash leads back to the location's own
// slot (so that every name listed is found again by that name); the resources are read one
// at a time with positioned reads, so memory follows the index and the largest resource,
// never the image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/image_format.h"

namespace tessor::archive {

// One resource of the image, named MODULE/PATH in the names' bytes.
struct ImageResource {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t slot = 0;         // its place in the offsets table (the hash's answer for it)
    bool outside = false;           // its bytes do not lie inside the file
    std::uint64_t offset = 0;       // from the start of the file
    std::uint64_t compressedSize = 0; // 0 when stored as it is
    std::uint64_t size = 0;
};

class ImageArchive final : public Archive {
public:
    // True when store begins with the image's magic number (in either byte order).
    static bool recognizes(const ByteStore& store, int* err);

    // Reads and checks the header and the index, and names every resource in listing order:
    // Ok, DamagedArchive, or ReadError.
    Outcome open(const ByteStore& store) override;
    // Reads and checks the header and the index only, for lookups: the listing is empty
    // until only() fills it.
    Outcome openIndex(const ByteStore& store);
    // After openIndex: the listing becomes the one resource named MODULE/PATH, found through
    // the hash at a location of that name, which is a name the listing takes (true), or stays
    // empty (false). A lookup by name so checks what it reads of the index, as the JDK's
    // reader does, not every location.
    bool only(std::string_view name);
    std::size_t count() const override { return resources_.size(); }
    EntryInfo entry(std::size_t k) const override;
    // The resource named MODULE/PATH ("java.base/java/lang/String.class"), found through the
    // image's hash as the JDK finds it, or count().
    std::size_t find(std::string_view name) const override;
    Outcome read(std::size_t k, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings) override;
    // The bytes that reading resource k reads from the file and makes: its stored size and,
    // when compressed, its size expanded.
    std::uint64_t readCost(std::size_t k) const {
        const ImageResource& r = resources_[k];
        return r.compressedSize + r.size;
    }

    // The module that holds the classes of a package ("java/lang"), from the image's table of
    // packages; empty when no module holds any.
    std::string moduleOf(std::string_view package) const;
    // The names of the image's modules, from its directory tree ("/modules" and the location of
    // each module below it), in the tree's order; false when the tree does not read.
    bool moduleNames(std::vector<std::string>* names) const;

private:
    struct Location {
        std::uint64_t attributes[8] = {};
    };
    bool location(std::uint32_t slot, Location* loc) const;
    // The location that begins at offset at of the locations table.
    bool locationAt(std::size_t at, Location* loc) const;
    // The content of the directory tree's node of that full name ("/packages/java.lang"): a
    // table of numbers, stored as it is; false when there is none or it does not read.
    bool nodeContent(std::string_view fullName, std::vector<std::uint8_t>* content) const;
    bool fullName(const Location& loc, std::string* name) const;
    // The slot the hash and the redirect table give for a full name ("/MODULE/PATH"), or -1.
    std::int64_t hashedSlot(std::string_view fullName) const;
    // That slot when the location there has the name, or -1.
    std::int64_t slotOf(std::string_view fullName) const;
    // The resource of the location at slot, named name (kept in the names' bytes).
    bool resource(std::uint32_t slot, const Location& loc, std::string_view name, ImageResource* r);
    std::string_view name(const ImageResource& r) const {
        return {names_.data() + r.nameOffset, r.nameLength};
    }

    ByteStore store_;
    bool big_ = false;                  // the index's byte order
    std::uint32_t tableLength_ = 0;
    std::uint64_t indexSize_ = 0;
    // The header and the index, as in the file: read over at once, so never cleared first.
    std::unique_ptr<std::uint8_t[]> index_;
    std::size_t indexBytes_ = 0;
    image::Strings strings_;
    const std::uint8_t* locations_ = nullptr;
    std::size_t locationsSize_ = 0;
    std::vector<char> names_;
    std::vector<ImageResource> resources_;  // in listing order
    std::vector<std::uint32_t> bySlot_;     // each slot's place in listing order, or UINT32_MAX
    std::vector<std::uint8_t> cur_, next_;  // the resource being read, and its other layer
};

} // namespace tessor::archive
