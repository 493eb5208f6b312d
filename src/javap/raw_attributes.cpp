// javap -v: the attributes the reader passes over, from the class file's bytes: the class's
// module attributes javap knows (ModuleTarget, ModuleResolution, ModuleHashes) in javap's
// form, any other as its length and its bytes in hex.
#include "javap/raw_attributes.h"

#include <cstdio>
#include <functional>

namespace tessor::javap {

namespace {

// Reads attributes straight from the class file's bytes and prints the ones the model holds only
// as null slots. A bounds-checked cursor walks big-endian fields, and its first failed read makes
// all later reads yield zero or an empty span, so callers can read several fields and test ok
// once. The walk over fields, methods and class is kept in p.raw, while a Code body is walked
// again on each call. Lists pair with the model by index, so one whose count differs is given out
// empty.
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
        // The high half is read in a statement of its own, because the operands of | have no fixed
        // order and both calls move the cursor.
        const u4 high = word();
        return high << 16 | word();
    }
    std::span<const u1> take(u4 n) {
        // n is compared with what is left instead of adding it to at, so a huge stored length
        // cannot wrap around. The test of at comes first to keep that subtraction from going below
        // zero.
        if (!ok || at > b.size() || n > b.size() - at)
            return ok = false, std::span<const u1>{};
        at += n;
        return b.subspan(at - n, n);
    }
    // The bytes 00 05 00 00 00 02 00 07 give name_index 5 and a two-byte body, and move the cursor
    // by 8. The body is a view into the walked bytes, not a copy.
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
        // An entry cut short is dropped whole, before any of its lines is written; the entries
        // before it stay.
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

// A count and that many attributes; empty, with w failed, when they run past the end.
std::vector<RawAttribute> attributeList(Walk& w) {
    std::vector<RawAttribute> found;
    for (u2 n = w.word(), i = 0; i < n && w.ok; ++i)
        found.push_back(w.attribute());
    // A partial list would still look usable, so it is dropped.
    if (!w.ok)
        found.clear();
    return found;
}

// The list when it holds as many attributes as the model, else nothing.
std::span<const RawAttribute> matching(const std::vector<RawAttribute>& list, std::size_t expected) {
    return list.size() == expected ? std::span<const RawAttribute>{list} : std::span<const RawAttribute>{};
}

} // namespace

const AttributeBytes& attributeBytes(const Printer& p) {
    AttributeBytes& raw = p.raw;
    if (raw.walked)
        return raw;
    // Set before the walk, so that a walk that fails is not tried again for each attribute.
    raw.walked = true;
    Walk w{p.bytes, static_cast<std::size_t>(p.cf.pool_end)};
    // Access flags, this_class and super_class, two bytes each.
    w.take(6);
    w.take(2u * w.word()); // interfaces
    for (std::vector<std::vector<RawAttribute>>* lists : {&raw.fields, &raw.methods})
        for (u2 n = w.word(), i = 0; i < n && w.ok; ++i) {
            // The member's access flags, name and descriptor; its attribute count comes next.
            w.take(6);
            lists->push_back(attributeList(w));
        }
    if (w.ok)
        raw.cls = attributeList(w);
    // Only the class's list is checked against the model here; a member's list is checked when it
    // is asked for.
    if (!w.ok || raw.cls.size() != p.cf.attributes.size())
        raw.cls.clear();
    return raw;
}

// Finds m by its address, so m must be the element inside p.cf itself; a copy gets an empty span.
// The span returned points into p.raw.
std::span<const RawAttribute> memberAttributeBytes(const Printer& p, const MemberInfo& m) {
    const AttributeBytes& raw = attributeBytes(p);
    for (const auto& [members, lists] : {std::pair{&p.cf.fields, &raw.fields}, std::pair{&p.cf.methods, &raw.methods}}) {
        // std::less orders pointers into different arrays, which the built-in < does not promise.
        const std::less<const MemberInfo*> before;
        if (members->empty() || before(&m, members->data()) || !before(&m, members->data() + members->size()))
            continue;
        const auto i = static_cast<std::size_t>(&m - members->data());
        // The walk may have stopped early, leaving fewer lists than members.
        return i < lists->size() ? matching((*lists)[i], m.attributes.size()) : std::span<const RawAttribute>{};
    }
    return {};
}

std::vector<RawAttribute> codeAttributeBytes(const Printer& p, const MemberInfo& method, const CodeAttribute& code) {
    const std::span<const RawAttribute> raw = memberAttributeBytes(p, method);
    for (std::size_t i = 0; i < method.attributes.size() && i < raw.size(); ++i) {
        const AttributeSlot a = method.attributes[i];
        // The Code attribute is recognised by the address of its body, and its index then picks
        // the raw bytes.
        if (a == nullptr || a->kind != AttributeKind::Code || attributeBody<CodeAttribute>(*a) != &code)
            continue;
        Walk w{raw[i].bytes};
        // max_stack and max_locals; the code's length and the code follow.
        w.take(4);
        w.take(w.dword());
        w.take(8u * w.word()); // the exception table
        const std::vector<RawAttribute> list = attributeList(w);
        return list.size() == code.attributes.size() ? list : std::vector<RawAttribute>{};
    }
    return {};
}

void printUnknownAttribute(const Printer& p, std::string_view indent, const RawAttribute& a) {
    Text& t = p.t;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(a.bytes.size()));
    t << indent;
    appendShown(t, poolString(p.cf, a.name_index));
    t << ": length = 0x" << hex << " (unknown attribute)";
    t.endLine();
    // Sixteen bytes a line: a body of 20 bytes shows length = 0x14, then a line of 16 and a line
    // of 4. An empty body has no byte lines.
    for (std::size_t i = 0; i < a.bytes.size(); i += 16) {
        t << indent;
        for (std::size_t k = i; k < a.bytes.size() && k < i + 16; ++k) {
            std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(a.bytes[k]));
            t << hex;
        }
        t.endLine();
    }
}

void printRawAttribute(const Printer& p, const RawAttribute& a) {
    Text& t = p.t;
    const std::string_view name = poolString(p.cf, a.name_index);
    const std::span<const u1> b = a.bytes;
    // With any other size the attribute falls through to the hex form at the end.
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
        // Each word brings its own blank: flags 6 give "//  WARN_DEPRECATED
        // WARN_DEPRECATED_FOR_REMOVAL".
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
    printUnknownAttribute(p, "  ", a);
}

} // namespace tessor::javap
