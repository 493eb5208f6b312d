// javap -v: the class attributes the reader passes over, from the class file's bytes: the
// module attributes javap knows (ModuleTarget, ModuleResolution, ModuleHashes) in javap's
// form, any other as its length and its bytes in hex.
#include "javap/raw_attributes.h"

#include <cstdio>

namespace tessor::javap {

namespace {

struct Walk {
    std::span<const u1> b;
    std::size_t at = 0;
    bool ok = true;
    u2 word() {
        if (!ok || at + 2 > b.size())
            return ok = false, 0;
        at += 2;
        return static_cast<u2>(b[at - 2] << 8 | b[at - 1]);
    }
    u4 dword() {
        const u4 high = word();
        return high << 16 | word();
    }
    std::span<const u1> take(u4 n) {
        if (!ok || at > b.size() || n > b.size() - at)
            return ok = false, std::span<const u1>{};
        at += n;
        return b.subspan(at - n, n);
    }
    RawAttribute attribute() {
        RawAttribute a;
        a.name_index = word();
        a.bytes = take(dword());
        return a;
    }
};

u2 wordAt(std::span<const u1> b, std::size_t at) {
    return at + 2 <= b.size() ? static_cast<u2>(b[at] << 8 | b[at + 1]) : 0;
}

void comment(Text& t, std::size_t indent) {
    t.tabTo(indent + COMMENT_TAB);
    t << "// ";
}

void appendText(const Printer& p, u2 index) { appendShown(p.t, resolveConstant(p.cf, index).text); }

void printHashes(const Printer& p, std::span<const u1> b) {
    Text& t = p.t;
    Walk w{b};
    const u2 algorithm = w.word(), count = w.word();
    t << "  algorithm: #" << static_cast<unsigned>(algorithm);
    comment(t, 2);
    appendText(p, algorithm);
    t.endLine();
    t << "  " << static_cast<unsigned>(count);
    comment(t, 2);
    t << "hashes";
    t.endLine();
    for (u2 i = 0; i < count && w.ok; ++i) {
        const u2 module = w.word(), length = w.word();
        const std::span<const u1> hash = w.take(length);
        if (!w.ok)
            return;
        t << "  #" << static_cast<unsigned>(module);
        comment(t, 2);
        appendText(p, module);
        t.endLine();
        t << "  hash_length: " << static_cast<unsigned>(length);
        t.endLine();
        t << "  hash: [";
        char hex[3];
        for (u1 c : hash) {
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(c));
            t << hex;
        }
        t << ']';
        t.endLine();
    }
}

void printUnknown(Text& t, std::string_view name, std::span<const u1> b) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(b.size()));
    t << "  ";
    appendShown(t, name);
    t << ": length = 0x" << hex << " (unknown attribute)";
    t.endLine();
    for (std::size_t i = 0; i < b.size(); i += 16) {
        t << "  ";
        for (std::size_t k = i; k < b.size() && k < i + 16; ++k) {
            std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(b[k]));
            t << hex;
        }
        t.endLine();
    }
}

} // namespace

std::vector<RawAttribute> classAttributeBytes(std::span<const u1> bytes, const ClassFile& cf) {
    Walk w{bytes, static_cast<std::size_t>(cf.pool_end)};
    w.take(6);
    w.take(2u * w.word()); // interfaces
    for (int members = 0; members < 2 && w.ok; ++members)
        for (u2 n = w.word(), i = 0; i < n && w.ok; ++i) {
            w.take(6);
            for (u2 k = w.word(), j = 0; j < k && w.ok; ++j)
                w.attribute();
        }
    std::vector<RawAttribute> found;
    const u2 count = w.word();
    if (!w.ok || count != cf.attributes.size())
        return {};
    for (u2 i = 0; i < count && w.ok; ++i)
        found.push_back(w.attribute());
    if (!w.ok)
        return {};
    return found;
}

void printRawAttribute(const Printer& p, const RawAttribute& a) {
    Text& t = p.t;
    const std::string_view name = poolString(p.cf, a.name_index);
    const std::span<const u1> b = a.bytes;
    if (name == "ModuleTarget" && b.size() == 2) {
        t << "ModuleTarget:";
        t.endLine();
        t << "  target_platform: #" << static_cast<unsigned>(wordAt(b, 0));
        comment(t, 2);
        appendText(p, wordAt(b, 0));
        t.endLine();
        return;
    }
    if (name == "ModuleResolution" && b.size() == 2) {
        static constexpr std::pair<u2, std::string_view> words[] = {{0x0001, "DO_NOT_RESOLVE_BY_DEFAULT"},
                                                                    {0x0002, "WARN_DEPRECATED"},
                                                                    {0x0004, "WARN_DEPRECATED_FOR_REMOVAL"},
                                                                    {0x0008, "WARN_INCUBATING"}};
        const u2 flags = wordAt(b, 0);
        t << "ModuleResolution:";
        t.endLine();
        t << "  " << static_cast<unsigned>(flags);
        comment(t, 2);
        for (const auto& [bit, word] : words)
            if (flags & bit)
                t << ' ' << word;
        t.endLine();
        return;
    }
    if (name == "ModuleHashes") {
        t << "ModuleHashes:";
        t.endLine();
        printHashes(p, b);
        return;
    }
    printUnknown(t, name, b);
}

} // namespace tessor::javap
