// Reading the runtime image as the JDK's own reader does (jdk.internal.jimage): a location's
// full name is "/MODULE/PARENT/BASE.EXTENSION", its hash picks a redirect slot that gives the
// location's slot directly or the seed of a second hash; the locations under the modules
// "modules" and "packages" describe the image's directory tree, not resources.
#include "archive/image.h"

#include <algorithm>
#include <climits>

#include "archive/image_resource.h"

namespace tessor::archive {

namespace {

enum Attribute { END, MODULE, PARENT, BASE, EXTENSION, OFFSET, COMPRESSED, UNCOMPRESSED, ATTRIBUTE_COUNT };

constexpr std::uint32_t HASH_MULTIPLIER = 0x01000193;
constexpr std::uint32_t NONE = UINT32_MAX;
constexpr std::uint64_t MAX_JAVA_INT = INT32_MAX; // the JDK keeps every size and offset in an int
// The resources' names are made of the strings table's pieces, which they share: a deep
// package of short class names makes them about five times the index it takes; a table that
// makes them more than sixteen times longer is damage (and would cost memory and time).
constexpr std::uint64_t NAMES_PER_INDEX_BYTE = 16;

// The hash of a name's modified UTF-8 bytes from a seed, as the JDK computes it.
std::uint32_t hashOf(std::string_view s, std::uint32_t seed) {
    for (char c : s)
        seed = (seed * HASH_MULTIPLIER) ^ static_cast<unsigned char>(c);
    return seed & 0x7FFFFFFFu;
}

bool magicOrder(const std::uint8_t* p, bool* big) {
    if (image::u32(p, false) == image::IMAGE_MAGIC)
        *big = false;
    else if (image::u32(p, true) == image::IMAGE_MAGIC)
        *big = true;
    else
        return false;
    return true;
}

// Whether s is modified UTF-8 in its one canonical form, the form the JDK's writer makes and
// hashes: no zero byte, characters of one to three bytes in their shortest form (NUL as
// C0 80), no four-byte form. The JDK's reader decodes a name into characters before it
// hashes it again, so a name of other bytes could never be found by its own name.
bool modifiedUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = p[i];
        std::size_t more;
        std::uint32_t least; // the smallest character the form may carry
        if (c >= 0x01 && c <= 0x7F) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            least = 0x800;
        } else {
            return false;
        }
        if (more > n - i - 1)
            return false;
        std::uint32_t ch = c & (more == 1 ? 0x1Fu : 0x0Fu);
        for (std::size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            ch = ch << 6 | (p[i + k] & 0x3Fu);
        }
        if (ch < least && !(c == 0xC0 && p[i + 1] == 0x80))
            return false;
        i += more + 1;
    }
    return true;
}

// Whether a full name is modified UTF-8 made of "/" and components, none of them empty, "."
// or "..".
bool wellFormedName(std::string_view full) {
    if (full.empty() || full[0] != '/' || !modifiedUtf8(full))
        return false;
    for (std::size_t at = 1;;) {
        const std::size_t end = std::min(full.find('/', at), full.size());
        const std::string_view component = full.substr(at, end - at);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (end == full.size())
            return true;
        at = end + 1;
    }
}

bool endsWithClass(std::string_view name) {
    return name.size() >= 6 && name.substr(name.size() - 6) == ".class";
}

} // namespace

bool ImageArchive::recognizes(const ByteStore& store, int* err) {
    std::uint8_t head[4];
    bool big;
    return store.readAt(0, head, sizeof head, err) && magicOrder(head, &big);
}

bool ImageArchive::location(std::uint32_t slot, Location* loc) const {
    const std::uint8_t* offsets = index_.get() + image::HEADER_SIZE + 4 * std::size_t{tableLength_};
    return locationAt(image::u32(offsets + 4 * std::size_t{slot}, big_), loc);
}

bool ImageArchive::locationAt(std::size_t at, Location* loc) const {
    if (at >= locationsSize_)
        return false;
    *loc = Location{};
    // The JDK writes each kind once: a location of more attributes than kinds is damage, and
    // so no location takes longer to read than the seven it can hold.
    for (unsigned attributes = 0; at < locationsSize_; ++attributes) {
        const std::uint8_t data = locations_[at++];
        if (data <= 0x7)
            break; // the end of the attributes
        const unsigned kind = data >> 3;
        const std::size_t length = (data & 0x7) + 1;
        if (kind >= ATTRIBUTE_COUNT || length > locationsSize_ - at || attributes == ATTRIBUTE_COUNT - 1)
            return false;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < length; ++i)
            value = value << 8 | locations_[at++];
        loc->attributes[kind] = value;
    }
    return true;
}

bool ImageArchive::fullName(const Location& loc, std::string* name) const {
    std::string_view module, parent, base, extension;
    const std::uint64_t* a = loc.attributes;
    if ((a[MODULE] != 0 && !strings_.at(a[MODULE], &module)) || (a[PARENT] != 0 && !strings_.at(a[PARENT], &parent)) ||
        !strings_.at(a[BASE], &base) || (a[EXTENSION] != 0 && !strings_.at(a[EXTENSION], &extension)))
        return false;
    name->clear();
    if (a[MODULE] != 0) {
        *name += '/';
        *name += module;
        *name += '/';
    }
    if (a[PARENT] != 0) {
        *name += parent;
        *name += '/';
    }
    *name += base;
    if (a[EXTENSION] != 0) {
        *name += '.';
        *name += extension;
    }
    return true;
}

Outcome ImageArchive::openIndex(const ByteStore& store) {
    store_ = store;
    resources_.clear();
    names_.clear();
    bySlot_.clear();
    Outcome bad{Status::DamagedArchive, 0, {}};
    std::uint8_t header[image::HEADER_SIZE];
    int err = 0;
    if (!store.readAt(0, header, sizeof header, &err))
        return err != 0 ? Outcome{Status::ReadError, err, {}} : bad;
    if (!magicOrder(header, &big_) || image::u32(header + 4, big_) != 0x00010000u)
        return bad; // version 1.0 is the one the JDK reads
    tableLength_ = image::u32(header + 16, big_);
    const std::uint64_t locationsSize = image::u32(header + 20, big_);
    const std::uint64_t stringsSize = image::u32(header + 24, big_);
    if (tableLength_ > MAX_JAVA_INT || locationsSize > MAX_JAVA_INT || stringsSize > MAX_JAVA_INT)
        return bad;
    indexSize_ = image::HEADER_SIZE + 8 * std::uint64_t{tableLength_} + locationsSize + stringsSize;
    if (indexSize_ > store.size || indexSize_ > MAX_JAVA_INT)
        return bad;
    if (indexBytes_ < indexSize_) {
        index_.reset(new std::uint8_t[static_cast<std::size_t>(indexSize_)]);
        indexBytes_ = static_cast<std::size_t>(indexSize_);
    }
    if (!store.readAt(0, index_.get(), static_cast<std::size_t>(indexSize_), &err))
        return err != 0 ? Outcome{Status::ReadError, err, {}} : bad;
    locations_ = index_.get() + image::HEADER_SIZE + 8 * std::size_t{tableLength_};
    locationsSize_ = static_cast<std::size_t>(locationsSize);
    strings_ = {locations_ + locationsSize_, static_cast<std::size_t>(stringsSize)};
    bySlot_.assign(tableLength_, NONE);
    return {};
}

bool ImageArchive::resource(std::uint32_t slot, const Location& loc, std::string_view name, ImageResource* r) {
    if (name.size() > UINT32_MAX)
        return false;
    r->nameOffset = static_cast<std::uint32_t>(names_.size());
    r->nameLength = static_cast<std::uint32_t>(name.size());
    r->slot = slot;
    r->offset = indexSize_ + loc.attributes[OFFSET];
    r->compressedSize = loc.attributes[COMPRESSED];
    r->size = loc.attributes[UNCOMPRESSED];
    const std::uint64_t stored = r->compressedSize != 0 ? r->compressedSize : r->size;
    r->outside = loc.attributes[OFFSET] > MAX_JAVA_INT || r->compressedSize > MAX_JAVA_INT || r->size > MAX_JAVA_INT ||
                 r->offset > store_.size || stored > store_.size - r->offset;
    names_.insert(names_.end(), name.begin(), name.end());
    return true;
}

Outcome ImageArchive::open(const ByteStore& store) {
    Outcome o = openIndex(store);
    if (!o.ok())
        return o;
    const Outcome bad{Status::DamagedArchive, 0, {}};
    // Every location the offsets table names, checked, and its resource named.
    const std::uint8_t* offsets = index_.get() + image::HEADER_SIZE + 4 * std::size_t{tableLength_};
    std::vector<ImageResource> found;
    std::string full;
    // Every name made counts, those of the directory tree too: no table makes the names
    // (or the time it takes to make them) grow beyond a few times the index.
    const std::uint64_t namesLimit = NAMES_PER_INDEX_BYTE * indexSize_;
    std::uint64_t made = 0;
    for (std::uint32_t slot = 0; slot < tableLength_; ++slot) {
        if (image::u32(offsets + 4 * std::size_t{slot}, big_) == 0)
            continue; // an empty slot
        // A location is what the JDK's reader would find under its own name: a name it can
        // decode, that names a place in the tree, and that the hash leads back to this slot.
        Location loc;
        if (!location(slot, &loc) || !fullName(loc, &full) || (made += full.size()) > namesLimit ||
            !wellFormedName(full) || hashedSlot(full) != slot)
            return bad;
        std::string_view module;
        if (loc.attributes[MODULE] != 0 && strings_.at(loc.attributes[MODULE], &module) &&
            (module == "modules" || module == "packages"))
            continue; // the directory tree below its two roots
        ImageResource r;
        if (!resource(slot, loc, std::string_view(full).substr(1), &r))
            return bad;
        found.push_back(r);
    }
    std::stable_sort(found.begin(), found.end(),
                     [this](const ImageResource& a, const ImageResource& b) { return name(a) < name(b); });
    resources_ = std::move(found);
    for (std::size_t k = 0; k < resources_.size(); ++k)
        bySlot_[resources_[k].slot] = static_cast<std::uint32_t>(k);
    return {};
}

bool ImageArchive::only(std::string_view name) {
    for (const ImageResource& r : resources_)
        bySlot_[r.slot] = NONE;
    resources_.clear();
    names_.clear();
    std::string full(1, '/');
    full += name;
    // The name the location holds is the one asked for: well formed as the listing wants it.
    const std::int64_t slot = wellFormedName(full) ? slotOf(full) : -1;
    Location loc;
    ImageResource r;
    if (slot < 0 || !location(static_cast<std::uint32_t>(slot), &loc) ||
        !resource(static_cast<std::uint32_t>(slot), loc, name, &r))
        return false;
    resources_.push_back(r);
    bySlot_[r.slot] = 0;
    return true;
}

EntryInfo ImageArchive::entry(std::size_t k) const {
    const std::string_view n = name(resources_[k]);
    return {n, endsWithClass(n) ? n : std::string_view{}, 0};
}

std::int64_t ImageArchive::hashedSlot(std::string_view full) const {
    if (tableLength_ == 0)
        return -1;
    const std::uint8_t* redirect = index_.get() + image::HEADER_SIZE;
    const auto r = static_cast<std::int32_t>(image::u32(redirect + 4 * std::size_t{hashOf(full, HASH_MULTIPLIER) % tableLength_}, big_));
    std::int64_t slot;
    if (r < 0)
        slot = -std::int64_t{r} - 1; // the slot itself
    else if (r > 0)
        slot = hashOf(full, static_cast<std::uint32_t>(r)) % tableLength_; // the seed of the second hash
    else
        return -1;
    return slot < tableLength_ ? slot : -1;
}

std::int64_t ImageArchive::slotOf(std::string_view full) const {
    const std::int64_t slot = hashedSlot(full);
    if (slot < 0)
        return -1;
    const std::uint8_t* offsets = index_.get() + image::HEADER_SIZE + 4 * std::size_t{tableLength_};
    Location loc;
    std::string name;
    if (image::u32(offsets + 4 * static_cast<std::size_t>(slot), big_) == 0 ||
        !location(static_cast<std::uint32_t>(slot), &loc) || !fullName(loc, &name) || name != full)
        return -1;
    return slot;
}

std::size_t ImageArchive::find(std::string_view name) const {
    std::string full(1, '/');
    full += name;
    const std::int64_t slot = slotOf(full);
    if (slot < 0 || bySlot_[static_cast<std::size_t>(slot)] == NONE)
        return count();
    return bySlot_[static_cast<std::size_t>(slot)];
}

bool ImageArchive::nodeContent(std::string_view fullName, std::vector<std::uint8_t>* content) const {
    const std::int64_t slot = slotOf(fullName);
    Location loc;
    if (slot < 0 || !location(static_cast<std::uint32_t>(slot), &loc))
        return false;
    const std::uint64_t size = loc.attributes[UNCOMPRESSED];
    const std::uint64_t at = indexSize_ + loc.attributes[OFFSET];
    if (loc.attributes[COMPRESSED] != 0 || size % 4 != 0 || at > store_.size || size > store_.size - at)
        return false;
    content->resize(static_cast<std::size_t>(size));
    int err = 0;
    return store_.readAt(at, content->data(), content->size(), &err);
}

std::string ImageArchive::moduleOf(std::string_view package) const {
    std::string full = "/packages/" + std::string(package);
    std::replace(full.begin() + 10, full.end(), '/', '.');
    // Pairs of numbers: whether the module holds no class of the package, and its name.
    std::vector<std::uint8_t> pairs;
    if (!nodeContent(full, &pairs) || pairs.size() % 8 != 0)
        return {};
    for (std::size_t i = 0; i < pairs.size(); i += 8) {
        std::string_view module;
        if (image::u32(pairs.data() + i, big_) == 0 && strings_.at(image::u32(pairs.data() + i + 4, big_), &module))
            return std::string(module);
    }
    return {};
}

bool ImageArchive::moduleNames(std::vector<std::string>* names) const {
    // The offsets of the locations of its children, "/modules/MODULE" each.
    constexpr std::string_view root = "/modules/";
    std::vector<std::uint8_t> children;
    if (!nodeContent(root.substr(0, root.size() - 1), &children))
        return false;
    names->clear();
    std::string full;
    for (std::size_t i = 0; i < children.size(); i += 4) {
        Location loc;
        if (!locationAt(image::u32(children.data() + i, big_), &loc) || !fullName(loc, &full) ||
            full.compare(0, root.size(), root) != 0 || !wellFormedName(full) ||
            full.find('/', root.size()) != std::string::npos)
            return false;
        names->push_back(full.substr(root.size()));
    }
    return true;
}

Outcome ImageArchive::read(std::size_t k, const std::uint8_t** bytes, std::size_t* n, Warnings*) {
    const ImageResource& r = resources_[k];
    if (r.outside)
        return {Status::DamagedEntry, 0, {}};
    cur_.resize(static_cast<std::size_t>(r.compressedSize != 0 ? r.compressedSize : r.size));
    int err = 0;
    if (!store_.readAt(r.offset, cur_.data(), cur_.size(), &err))
        return {err != 0 ? Status::ReadError : Status::DamagedEntry, err, {}};
    if (r.compressedSize != 0) {
        std::string compressor;
        switch (image::expandResource(cur_, next_, r.size, big_, strings_, &compressor)) {
        case image::Expand::Ok: break;
        case image::Expand::Damaged: return {Status::DamagedEntry, 0, {}};
        case image::Expand::CantInflate: return {Status::CantInflate, 0, {}};
        case image::Expand::Unsupported: return {Status::Unsupported, 0, "compressor " + compressor};
        }
    }
    *bytes = cur_.data();
    *n = cur_.size();
    return {};
}

} // namespace tessor::archive
