// The assembler listing's printers of names, class names and member references.
#include "jasmin/refs.h"

#include "base/out.h"
#include "render/constant_text.h"

namespace tessor {

namespace {

constexpr bool plainInName(unsigned c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '_':
    case '$':
    case '/':
    case '<':
    case '>':
    case '(':
    case ')':
    case '[': return true;
    case ';': return !first; // a leading ";" begins a comment
    case '-': return !first; // a leading "-" begins a number
    default: return !first && c >= '0' && c <= '9'; // a leading digit begins a number
    }
}

// Per byte: whether it stands as itself in a name, first or later (no byte of a multi-byte
// form does).
struct PlainBytes {
    bool first[256];
    bool later[256];
};
constexpr PlainBytes plainBytes = [] {
    PlainBytes t{};
    for (unsigned c = 0; c < 128; ++c) {
        t.first[c] = plainInName(c, true);
        t.later[c] = plainInName(c, false);
    }
    return t;
}();

// The characters that cannot stand in a name of each use, escaped or not: ".", "/", "(" and
// U+0000.
struct Forbidden {
    bool dot = false, slash = false, paren = false, nul = false;
    constexpr bool has(unsigned c) const {
        return (c == '.' && dot) || (c == '/' && slash) || (c == '(' && paren) || (c == 0 && nul);
    }
};

constexpr Forbidden forbiddenIn(NameUse use) {
    switch (use) {
    case NameUse::Free: return {};
    case NameUse::ClassDirective:
    case NameUse::MethodDescriptor: return {.dot = true};
    case NameUse::ThisClass: return {.dot = true, .nul = true};
    case NameUse::MethodName: return {.paren = true};
    case NameUse::MethodOwner: return {.dot = true, .paren = true};
    case NameUse::FieldMember: return {.dot = true, .slash = true};
    case NameUse::MethodMember: return {.dot = true, .slash = true, .paren = true};
    }
    return {};
}

// Per use and byte, what one pass over an ASCII name needs: 0 for a byte that may stand
// there, FORBIDDEN for one that may not, DECODE for a zero byte or a byte of a multi-byte
// form, which sends the name to the decoder.
constexpr u1 FORBIDDEN = 1, DECODE = 2;
constexpr std::size_t NAME_USES = static_cast<std::size_t>(NameUse::MethodDescriptor) + 1;
struct AsciiBytes {
    u1 of[NAME_USES][256];
};
constexpr AsciiBytes asciiBytes = [] {
    AsciiBytes t{};
    for (std::size_t use = 0; use < NAME_USES; ++use) {
        const Forbidden forbidden = forbiddenIn(static_cast<NameUse>(use));
        for (unsigned c = 0; c < 256; ++c)
            t.of[use][c] = c >= 0x80 || c == 0 ? DECODE : forbidden.has(c) ? FORBIDDEN : 0;
    }
    return t;
}();

// Where the parts of a field (or else method) reference stand: its class, its member's
// name and its descriptor.
struct MemberUses {
    NameUse owner, member, descriptor;
};
constexpr MemberUses memberUses(bool field) {
    return field ? MemberUses{NameUse::ClassDirective, NameUse::FieldMember, NameUse::Free}
                 : MemberUses{NameUse::MethodOwner, NameUse::MethodMember, NameUse::MethodDescriptor};
}

// The member reference v, or (for a constant of another kind) a view with no parts.
constexpr ConstantView noParts{};
const ConstantView& memberRef(const ConstantView& v) { return isMemberRef(v.tag) ? v : noParts; }

} // namespace

bool writableName_jasmin(std::string_view name, NameUse use) {
    if (use == NameUse::MethodDescriptor && !name.starts_with('('))
        return false;
    // Most names are ASCII: one pass over the bytes decides, the first other byte sends the
    // name to the decoding below.
    const u1* byteClass = asciiBytes.of[static_cast<std::size_t>(use)];
    std::size_t i = 0;
    while (i < name.size() && byteClass[static_cast<unsigned char>(name[i])] == 0)
        ++i;
    if (i == name.size())
        return true;
    if (byteClass[static_cast<unsigned char>(name[i])] == FORBIDDEN)
        return false;
    const Forbidden forbidden = forbiddenIn(use);
    bool writable = true;
    const bool wellFormed = forEachUnit(name, [&](unsigned c) { writable = writable && !forbidden.has(c); });
    return wellFormed && writable;
}

void showName_jasmin(const PrinterContext& cx, std::string_view name, NameUse use) {
    Writer& out = cx.out;
    if (name.data() == nullptr)
        return;
    // The leading bytes that stand as themselves; a name of such bytes alone, none of them
    // forbidden where it stands, is written as it is.
    std::size_t plain = 0;
    if (!name.empty() && plainBytes.first[static_cast<unsigned char>(name[0])]) {
        plain = 1;
        while (plain < name.size() && plainBytes.later[static_cast<unsigned char>(name[plain])])
            ++plain;
    }
    // "." never stands as itself, so of the forbidden characters only "/" and "(" can be
    // among the plain bytes.
    const Forbidden forbidden = forbiddenIn(use);
    const std::string_view plainPart = name.substr(0, plain);
    const bool forbids = (forbidden.slash && plainPart.find('/') != std::string_view::npos) ||
                         (forbidden.paren && plainPart.find('(') != std::string_view::npos);
    const bool badDescriptor = use == NameUse::MethodDescriptor && !name.starts_with('(');
    if (forbids || badDescriptor || (plain != name.size() && !writableName_jasmin(name, use)))
        character(out, '=');
    text(out, plainPart);
    if (plain == name.size())
        return;
    bool first = plain == 0;
    // A byte that is no character (the name follows "=" then) is shown as \xNN.
    forEachUnit(
        name.substr(plain),
        [&](unsigned c) {
            if (plainInName(c, first)) {
                character(out, static_cast<char>(c));
            } else {
                text(out, "\\u");
                hex4(out, c);
            }
            first = false;
        },
        [&](unsigned char b) {
            text(out, "\\x");
            hex2(out, b);
        });
}

void showName_jasmin(const PrinterContext& cx, u2 textIndex, NameUse use) {
    showName_jasmin(cx, poolBytes(cx.cf, textIndex), use);
}

void showClassName_jasmin(const PrinterContext& cx, const ConstantView& v, NameUse use) {
    if (v.tag == CONSTANT_Class)
        showName_jasmin(cx, v.text, use);
}

void showClassName_jasmin(const PrinterContext& cx, u2 index, NameUse use) {
    showClassName_jasmin(cx, resolveConstant(cx.cf, index), use);
}

bool writableClassName_jasmin(const ConstantView& v, NameUse use) {
    return v.tag != CONSTANT_Class || writableName_jasmin(v.text, use);
}

bool writableClassName_jasmin(const PrinterContext& cx, u2 index, NameUse use) {
    return writableClassName_jasmin(resolveConstant(cx.cf, index), use);
}

void showMemberRef_jasmin(const PrinterContext& cx, const ConstantView& v, bool field) {
    Writer& out = cx.out;
    const ConstantView& ref = memberRef(v);
    const MemberUses uses = memberUses(field);
    character(out, ' ');
    showName_jasmin(cx, ref.owner, uses.owner);
    character(out, '/');
    showName_jasmin(cx, ref.name, uses.member);
    if (field)
        character(out, ' ');
    showName_jasmin(cx, ref.descriptor, uses.descriptor);
}

void showMemberRef_jasmin(const PrinterContext& cx, u2 index, bool field) {
    showMemberRef_jasmin(cx, resolveConstant(cx.cf, index), field);
}

bool writableMemberRef_jasmin(const ConstantView& v, bool field) {
    if (!isMemberRef(v.tag))
        return true;
    // A class or a name and type that cannot be reached is left cx.out, not refused.
    const MemberUses uses = memberUses(field);
    return writableName_jasmin(v.owner, uses.owner) &&
           (v.nameAndType == 0 ||
            (writableName_jasmin(v.name, uses.member) && writableName_jasmin(v.descriptor, uses.descriptor)));
}

bool writableMemberRef_jasmin(const PrinterContext& cx, u2 index, bool field) {
    return writableMemberRef_jasmin(resolveConstant(cx.cf, index), field);
}

} // namespace tessor
