// The two compressors of jlink, undone as the JDK's own image reader undoes them: "zip" is a
// zlib stream of the layer below; "compact-cp" is a class file whose constant-pool strings
// stand in the image's strings table, named by compressed indexes, whole or as a descriptor
// with its class names cut into package and simple name.
#include "archive/image_resource.h"

#include <algorithm>
#include <string_view>

#include "archive/inflate.h"

namespace tessor::archive::image {

namespace {

constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;
constexpr std::size_t MAX_UTF8 = 0xFFFF; // a CONSTANT_Utf8 holds at most this many bytes

// The layer's bytes, read front to back; every read says whether the bytes were there.
struct Cursor {
    const std::uint8_t* p;
    std::size_t n;
    std::size_t at = 0;
    bool take(std::size_t k, const std::uint8_t** out) {
        if (k > n - at)
            return false;
        *out = p + at;
        at += k;
        return true;
    }
    bool byte(std::uint8_t* b) {
        const std::uint8_t* q;
        if (!take(1, &q))
            return false;
        *b = *q;
        return true;
    }
    bool u2(std::uint32_t* v) {
        const std::uint8_t* q;
        if (!take(2, &q))
            return false;
        *v = std::uint32_t{q[0]} << 8 | q[1];
        return true;
    }
    // A compressed index: a first byte with the top bit set carries the count of its bytes
    // (bits 5 and 6) and the value's top five bits; otherwise the index is four bytes.
    bool index(std::uint32_t* v) {
        std::uint8_t head;
        if (!byte(&head))
            return false;
        std::size_t bytes = 4;
        std::uint32_t value = head;
        if (head & 0x80) {
            bytes = (head >> 5) & 3;
            value = head & 0x1F;
        }
        for (std::size_t i = 1; i < bytes; ++i) {
            std::uint8_t b;
            if (!byte(&b))
                return false;
            value = value << 8 | b;
        }
        *v = value;
        return true;
    }
};

// Output that grows only as bytes are made, up to a limit.
struct Sink {
    std::vector<std::uint8_t>& out;
    std::size_t limit;
    bool put(const void* p, std::size_t k) {
        if (k > limit - out.size()) // out never holds more than limit
            return false;
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + k);
        return true;
    }
    bool putByte(std::uint8_t b) { return put(&b, 1); }
    // A CONSTANT_Utf8 entry of the text s.
    bool utf8(std::string_view s) {
        if (s.size() > MAX_UTF8)
            return false;
        const std::uint8_t head[3] = {1, static_cast<std::uint8_t>(s.size() >> 8), static_cast<std::uint8_t>(s.size())};
        return put(head, 3) && put(s.data(), s.size());
    }
};

// The sizes of the constant-pool entries after their tag, as the JDK's reader takes them; a
// tag it does not know is copied alone.
constexpr std::uint8_t ENTRY_SIZES[21] = {0, 0, 0, 4, 4, 8, 8, 2, 2, 4, 4, 4, 4, 0, 0, 3, 2, 0, 4, 2, 2};
constexpr std::uint8_t TAG_UTF8 = 1, TAG_LONG = 5, TAG_DOUBLE = 6, TAG_SHARED_STRING = 23,
                       TAG_SHARED_DESCRIPTOR = 25;

// A descriptor whose class names stand apart: the descriptor with each class name cut out
// after its 'L', and for each 'L' two indexes, the package (empty for none) and the name.
bool sharedDescriptor(Cursor& in, const Strings& strings, std::string* text) {
    std::uint32_t descIndex, length;
    std::string_view desc;
    const std::uint8_t* indexes;
    if (!in.index(&descIndex) || !strings.at(descIndex, &desc) || !in.index(&length) || !in.take(length, &indexes))
        return false;
    // The JDK's reader decodes every index of the block first: one that runs past its end, or
    // whose first byte gives it no length (the decoding would not move on), is damage.
    for (std::size_t at = 0; at < length;) {
        const std::uint8_t b = indexes[at];
        const std::size_t k = b & 0x80 ? (b >> 5) & 3 : 4;
        if (k == 0 || k > length - at)
            return false;
        at += k;
    }
    Cursor names{indexes, length};
    text->clear();
    for (char c : desc) {
        *text += c;
        if (c == 'L') {
            std::uint32_t pkg, cls;
            std::string_view p, s;
            if (!names.index(&pkg) || !strings.at(pkg, &p) || !names.index(&cls) || !strings.at(cls, &s))
                return false;
            if (!p.empty()) {
                *text += p;
                *text += '/';
            }
            *text += s;
        }
        if (text->size() > MAX_UTF8)
            return false;
    }
    return true;
}

bool unshareStrings(const std::uint8_t* p, std::size_t n, const Strings& strings, Sink& out) {
    Cursor in{p, n};
    const std::uint8_t* head;
    std::uint32_t count;
    if (!in.take(8, &head) || !out.put(head, 8) || !in.u2(&count))
        return false;
    const std::uint8_t countBytes[2] = {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    if (!out.put(countBytes, 2))
        return false;
    std::string text;
    for (std::uint32_t i = 1; i < count; ++i) {
        std::uint8_t tag;
        if (!in.byte(&tag))
            return false;
        switch (tag) {
        case TAG_UTF8: {
            std::uint32_t length;
            const std::uint8_t* bytes;
            if (!in.u2(&length) || !in.take(length, &bytes) ||
                !out.utf8({reinterpret_cast<const char*>(bytes), length}))
                return false;
            break;
        }
        case TAG_SHARED_STRING: {
            std::uint32_t index;
            std::string_view s;
            if (!in.index(&index) || !strings.at(index, &s) || !out.utf8(s))
                return false;
            break;
        }
        case TAG_SHARED_DESCRIPTOR:
            if (!sharedDescriptor(in, strings, &text) || !out.utf8(text))
                return false;
            break;
        default: {
            if (tag >= sizeof ENTRY_SIZES)
                return false;
            if (tag == TAG_LONG || tag == TAG_DOUBLE)
                ++i; // the second slot of an eight-byte constant
            const std::uint8_t* bytes;
            if (!out.putByte(tag) || !in.take(ENTRY_SIZES[tag], &bytes) || !out.put(bytes, ENTRY_SIZES[tag]))
                return false;
        }
        }
    }
    return out.put(p + in.at, n - in.at); // everything after the constant pool as it stands
}

} // namespace

Expand expandResource(std::vector<std::uint8_t>& cur, std::vector<std::uint8_t>& next, std::uint64_t size, bool big,
                      const Strings& strings, std::string* compressor) {
    // A layer never holds more than the resource and the headers of the layers below it.
    const std::uint64_t layerLimit = size + RESOURCE_HEADER_SIZE * MAX_LAYERS;
    for (int layer = 0;; ++layer) {
        if (cur.size() < RESOURCE_HEADER_SIZE || u32(cur.data(), big) != RESOURCE_MAGIC)
            return cur.size() == size ? Expand::Ok : Expand::Damaged;
        if (layer == MAX_LAYERS)
            return Expand::Damaged;
        const std::uint64_t declared = u64(cur.data() + 12, big);
        std::string_view name;
        if (!strings.at(u32(cur.data() + 20, big), &name))
            return Expand::Damaged;
        const std::uint8_t* body = cur.data() + RESOURCE_HEADER_SIZE;
        const std::size_t bodySize = cur.size() - RESOURCE_HEADER_SIZE;
        if (declared > layerLimit)
            return Expand::Damaged;
        next.clear();
        if (name == "zip") {
            if (!canInflate())
                return Expand::CantInflate;
            if (declared > MAX_DEFLATE_RATIO * bodySize)
                return Expand::Damaged;
            next.resize(static_cast<std::size_t>(declared));
            if (!inflateZlibExactly(body, bodySize, next.data(), next.size()))
                return Expand::Damaged;
        } else if (name == "compact-cp") {
            next.reserve(std::min<std::uint64_t>(declared, 4 * std::uint64_t{bodySize} + 64));
            Sink out{next, static_cast<std::size_t>(declared)};
            if (!unshareStrings(body, bodySize, strings, out) || next.size() != declared)
                return Expand::Damaged;
        } else {
            compressor->assign(name);
            return Expand::Unsupported;
        }
        cur.swap(next);
    }
}

} // namespace tessor::archive::image
