// Images laid out as jlink lays them out: index (header, redirect, offsets, locations,
// strings), then the resources one after the other.
#include "support/image_writer.h"

#include <algorithm>

namespace testing_support {

namespace {

// Overwrites in place and never grows b, so the caller must have sized it first. With bytes 2, v
// 0x1234 gives 12 34 when big and 34 12 otherwise.
void putN(Bytes& b, std::size_t at, std::uint64_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(big ? bytes - 1 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The parts of a full name as the JDK's writer splits it.
struct Parts {
    std::string module, parent, base, extension;
};

// "/java.base/java/lang/Object.class" becomes module java.base, parent java/lang, base Object and
// extension class; "/modules" has no second slash and stays whole as the base.
Parts split(std::string name) {
    Parts p;
    // The two tree prefixes return early because what follows them is one name:
    // "/modules/java.base" must keep the base java.base, not lose "base" as an extension.
    for (const char* tree : {"/modules/", "/packages/"}) {
        const std::string t = tree;
        if (name.rfind(t, 0) == 0) {
            p.module = t.substr(1, t.size() - 2);
            p.base = name.substr(t.size());
            return p;
        }
    }
    const std::size_t second = name.find('/', 1);
    if (name.size() >= 2 && name[0] == '/' && second != std::string::npos) {
        p.module = name.substr(1, second - 1);
        name = name.substr(second + 1);
    }
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos && slash > 1) {
        p.parent = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        p.base = name.substr(0, dot);
        p.extension = name.substr(dot + 1);
    } else {
        p.base = name;
    }
    return p;
}

// Writes a head byte, kind above the low three bits and the count of value bytes less one in them,
// then the value big-endian in as few bytes as it needs. Kind 7 with value 300 gives 39 01 2C in
// hex. Zero writes nothing, so callers pass 0 to leave an attribute out.
void attribute(Bytes& out, unsigned kind, std::uint64_t value) {
    if (value == 0)
        return;
    int n = 0;
    while (n < 7 && (value >> (8 * (n + 1))) != 0)
        ++n;
    out.push_back(static_cast<std::uint8_t>(kind << 3 | static_cast<unsigned>(n)));
    for (int i = n; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

// The product wraps modulo 2^32. The cast keeps bytes from 0x80 up from being sign-extended, and
// the last mask clears the top bit, so the result also fits a signed 32-bit number.
std::uint32_t imageHash(const std::string& s, std::uint32_t seed) {
    for (char c : s)
        seed = (seed * 0x01000193u) ^ static_cast<unsigned char>(c);
    return seed & 0x7FFFFFFFu;
}

void ImageWriter::put32(Bytes& b, std::size_t at, std::uint32_t v) const { putN(b, at, v, 4, big_); }

// A string keeps its offset for good because the table only grows. With 10 bytes in the table, a
// new "zip" gets 10 and the next new string 14.
std::uint32_t ImageWriter::string(const std::string& s) {
    auto it = offsets_.find(s);
    if (it != offsets_.end())
        return it->second;
    const auto at = static_cast<std::uint32_t>(strings_.size());
    strings_.insert(strings_.end(), s.begin(), s.end());
    strings_.push_back(0);
    offsets_[s] = at;
    return at;
}

void ImageWriter::add(const std::string& fullName, const Bytes& stored, bool compressed, std::uint64_t size) {
    members_.push_back({fullName, stored, compressed, compressed ? size : stored.size(), {}});
}

void ImageWriter::modules(const std::vector<std::string>& names) {
    std::vector<std::string> children;
    for (const std::string& name : names) {
        children.push_back("/modules/" + name);
        add(children.back(), {});
    }
    // The children's locations are not known yet, so this reserves four bytes for each, and
    // write() fills them in.
    members_.push_back({"/modules", Bytes(4 * children.size()), false, 4 * children.size(), children});
}

void ImageWriter::package(const std::string& dotted, const std::vector<std::pair<std::string, bool>>& modules) {
    Bytes table(8 * modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i) {
        put32(table, 8 * i, modules[i].second ? 1 : 0);
        put32(table, 8 * i + 4, string(modules[i].first));
    }
    add("/packages/" + dotted, table);
}

// Making the locations adds the last strings, so it comes before the offsets of the parts are
// fixed. Member names must be distinct, because equal names land in the same slot under every
// seed.
Bytes ImageWriter::write(ImageLayout* layout) {
    const std::size_t n = members_.size();
    ImageLayout l;
    // The locations, each after a first byte that keeps offset 0 free for "no location".
    Bytes locations(1, 0);
    std::vector<std::size_t> locationAt(n);
    std::uint64_t content = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Member& m = members_[i];
        const Parts p = split(m.name);
        locationAt[i] = locations.size();
        attribute(locations, 1, p.module.empty() ? 0 : string(p.module));
        attribute(locations, 2, p.parent.empty() ? 0 : string(p.parent));
        attribute(locations, 3, string(p.base));
        attribute(locations, 4, p.extension.empty() ? 0 : string(p.extension));
        attribute(locations, 5, content);
        attribute(locations, 6, m.compressed ? m.stored.size() : 0);
        attribute(locations, 7, m.size);
        locations.push_back(0);
        content += m.stored.size();
    }
    for (Member& m : members_)
        for (std::size_t c = 0; c < m.children.size(); ++c) {
            // modules() adds every child as a member, so the search succeeds. Overwriting the
            // reserved bytes changes no length, so the content offsets above still hold.
            const auto child = std::find_if(members_.begin(), members_.end(),
                                            [&](const Member& other) { return other.name == m.children[c]; });
            put32(m.stored, 4 * c, static_cast<std::uint32_t>(locationAt[static_cast<std::size_t>(child - members_.begin())]));
        }
    // The perfect hash as jlink builds it: buckets of the first hash, the fullest first, each
    // given the seed of a second hash that places all its names in free slots; a bucket of one
    // takes a free slot. When a bucket finds no seed, the table grows and all starts again.
    std::size_t count = n;
    std::vector<std::int32_t> redirect;
    std::vector<std::int64_t> slotOf;
    // Each retry takes the next odd count, 4 to 5 and then 7, and rebuilds all the tables, since
    // every bucket and slot depends on count.
    for (bool packed = false; !packed; count = (count + 1) | 1) {
        redirect.assign(count, 0);
        slotOf.assign(n, -1);
        std::vector<bool> used(count, false);
        std::vector<std::vector<std::size_t>> buckets(count);
        for (std::size_t i = 0; i < n; ++i)
            buckets[imageHash(members_[i].name) % count].push_back(i);
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i)
            order[i] = i;
        // A large bucket needs several free slots under one seed, so it goes early. The stable
        // sort keeps equal sizes in bucket order, which makes the result repeatable.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });
        packed = true;
        for (std::size_t b : order) {
            const auto& bucket = buckets[b];
            if (bucket.size() > 1) {
                std::uint32_t seed = 1;
                for (; seed <= 1000; ++seed) {
                    std::vector<std::size_t> slots;
                    for (std::size_t i : bucket) {
                        const std::size_t s = imageHash(members_[i].name, seed) % count;
                        // used is marked only once the whole bucket fits, so clashes within the
                        // bucket show only in slots, and a failed seed leaves nothing to undo.
                        if (used[s] || std::find(slots.begin(), slots.end(), s) != slots.end())
                            break;
                        slots.push_back(s);
                    }
                    if (slots.size() < bucket.size())
                        continue;
                    for (std::size_t k = 0; k < bucket.size(); ++k) {
                        used[slots[k]] = true;
                        slotOf[bucket[k]] = static_cast<std::int64_t>(slots[k]);
                    }
                    redirect[b] = static_cast<std::int32_t>(seed);
                    break;
                }
                if (seed > 1000) {
                    packed = false;
                    break;
                }
            } else if (bucket.size() == 1) {
                // A free slot is there: count is at least n, and each name placed so far took just
                // one.
                const std::size_t s = static_cast<std::size_t>(std::find(used.begin(), used.end(), false) - used.begin());
                used[s] = true;
                slotOf[bucket[0]] = static_cast<std::int64_t>(s);
                // The sign tells the cases apart: a positive entry is a seed, a negative one a
                // slot, and 0 an empty bucket. The extra -1 turns slot 0 into -1 and slot 5 into
                // -6.
                redirect[b] = -static_cast<std::int32_t>(s) - 1;
            }
        }
        // Leaves before the loop's own step, which would raise count past the size of the tables
        // just built.
        if (packed)
            break;
    }
    // The header is seven 4-byte fields. With a count of 3, offsets start at 40 and locations at
    // 52. strings_ must not grow from here on.
    l.redirect = 28;
    l.offsets = l.redirect + 4 * count;
    l.locations = l.offsets + 4 * count;
    l.strings = l.locations + locations.size();
    l.content = l.strings + strings_.size();
    l.size = l.content + content;
    Bytes out(l.content);
    put32(out, 0, 0xCAFEDADAu);
    put32(out, 4, 0x00010000u);
    put32(out, 8, 0);
    put32(out, 12, static_cast<std::uint32_t>(n));
    put32(out, 16, static_cast<std::uint32_t>(count));
    put32(out, 20, static_cast<std::uint32_t>(locations.size()));
    put32(out, 24, static_cast<std::uint32_t>(strings_.size()));
    for (std::size_t b = 0; b < count; ++b)
        put32(out, l.redirect + 4 * b, static_cast<std::uint32_t>(redirect[b]));
    for (std::size_t i = 0; i < n; ++i)
        put32(out, l.offsets + 4 * static_cast<std::size_t>(slotOf[i]), static_cast<std::uint32_t>(locationAt[i]));
    std::copy(locations.begin(), locations.end(), out.begin() + static_cast<std::ptrdiff_t>(l.locations));
    std::copy(strings_.begin(), strings_.end(), out.begin() + static_cast<std::ptrdiff_t>(l.strings));
    for (std::size_t i = 0; i < n; ++i) {
        l.location.push_back(l.locations + locationAt[i]);
        l.resource.push_back(out.size());
        l.slot.push_back(static_cast<std::uint32_t>(slotOf[i]));
        out.insert(out.end(), members_[i].stored.begin(), members_[i].stored.end());
    }
    if (layout != nullptr)
        *layout = l;
    return out;
}

// The body's length is measured, but declaredSize goes in as given and may disagree with the body.
Bytes resourceLayer(const ImageWriter& w, std::uint32_t compressorName, std::uint64_t declaredSize, const Bytes& body) {
    Bytes out(29 + body.size(), 0);
    std::copy(body.begin(), body.end(), out.begin() + 29);
    w.put32(out, 0, 0xCAFEFAFAu);
    putN(out, 4, body.size(), 8, w.big());
    putN(out, 12, declaredSize, 8, w.big());
    w.put32(out, 20, compressorName);
    w.put32(out, 24, 0xFFFFFFFFu);
    out[28] = 1;
    return out;
}

// Each block is a flag byte, the length and its complement, both little-endian, then the data:
// 70000 bytes make a block of 65535 with flag 0 and one of 4465 with flag 1. The do loop gives
// empty data its one final block.
Bytes zlibStored(const Bytes& data) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t k = std::min<std::size_t>(data.size() - at, 0xFFFF);
        out.push_back(at + k == data.size() ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(k));
        out.push_back(static_cast<std::uint8_t>(k >> 8));
        out.push_back(static_cast<std::uint8_t>(~k));
        out.push_back(static_cast<std::uint8_t>(~k >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + k));
        at += k;
    } while (at < data.size());
    // Adler-32 over the plain data, written big-endian whatever the image's byte order. The single
    // byte 97 gives a = 98 and b = 98, so 00 62 00 62.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(adler >> (8 * i)));
    return out;
}

// This may add "zip" to the strings table, so it has to run before w.write().
Bytes zipLayer(ImageWriter& w, const Bytes& data) {
    return resourceLayer(w, w.string("zip"), data.size(), zlibStored(data));
}

void putIndex(Bytes& out, std::uint32_t v) {
    int width = 0;
    while (width < 32 && (v >> width) != 0)
        ++width;
    // The mark takes the top three bits, so one byte holds 5 bits of value, two hold 13 and three
    // 21: 31 becomes BF, 32 becomes C0 20, and values from 0x200000 take four bytes.
    const int size = std::min(((width + 2) >> 3) + 1, 4);
    for (int i = size - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    if (size < 4)
        out[out.size() - static_cast<std::size_t>(size)] |= static_cast<std::uint8_t>(0x80 | size << 5);
}

// Swaps each string entry for exactly one new entry, so the pool indexes used in the rest of the
// class still hold. cls must contain a complete constant pool, and the call has to come before
// w.write().
Bytes shareStrings(ImageWriter& w, const Bytes& cls) {
    static const unsigned sizes[] = {0, 0, 0, 4, 4, 8, 8, 2, 2, 4, 4, 4, 4, 0, 0, 3, 2, 4, 4, 2, 2};
    Bytes out(cls.begin(), cls.begin() + 10);
    const unsigned count = cls[8] << 8 | cls[9];
    std::size_t at = 10;
    for (unsigned i = 1; i < count; ++i) {
        const std::uint8_t tag = cls[at++];
        if (tag != 1) {
            out.push_back(tag);
            out.insert(out.end(), cls.begin() + static_cast<std::ptrdiff_t>(at),
                       cls.begin() + static_cast<std::ptrdiff_t>(at + sizes[tag]));
            at += sizes[tag];
            // Long and double constants take two pool indexes but have one entry in the bytes.
            if (tag == 5 || tag == 6)
                ++i;
            continue;
        }
        const std::size_t length = cls[at] << 8 | cls[at + 1];
        const std::string s(cls.begin() + static_cast<std::ptrdiff_t>(at + 2),
                            cls.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
        if (s.empty() || s[0] != '(' || s.find('L') == std::string::npos) {
            out.push_back(23);
            putIndex(out, w.string(s));
            continue;
        }
        std::string formatted;
        Bytes indexes;
        // "(Ljava/lang/String;I)V" leaves "(L;I)V", with indexes for java/lang and String.
        for (std::size_t k = 0; k < s.size(); ++k) {
            formatted += s[k];
            if (s[k] != 'L')
                continue;
            const std::size_t end = s.find(';', k);
            const std::string name = s.substr(k + 1, end - k - 1);
            const std::size_t slash = name.rfind('/');
            putIndex(indexes, w.string(slash == std::string::npos ? "" : name.substr(0, slash)));
            putIndex(indexes, w.string(slash == std::string::npos ? name : name.substr(slash + 1)));
            // The loop's step then lands on the ';', which is copied, and any L inside the class
            // name is passed over.
            k = end - 1;
        }
        out.push_back(25);
        putIndex(out, w.string(formatted));
        // This is the number of bytes in indexes, not of indexes, as each takes one to four.
        putIndex(out, static_cast<std::uint32_t>(indexes.size()));
        out.insert(out.end(), indexes.begin(), indexes.end());
    }
    out.insert(out.end(), cls.begin() + static_cast<std::ptrdiff_t>(at), cls.end());
    return out;
}

// Declares the length of cls as it was before sharing. Both arguments may add strings, in either
// order; offsets already handed out do not move.
Bytes compactLayer(ImageWriter& w, const Bytes& cls) {
    return resourceLayer(w, w.string("compact-cp"), cls.size(), shareStrings(w, cls));
}

} // namespace testing_support
