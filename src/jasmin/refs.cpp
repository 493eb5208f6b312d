// The assembler listing's printers of names, class names and member references.
#include "jasmin/refs.h"

#include "base/out.h"
#include "render/shconst.h"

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

} // namespace

bool writableName_jasmin(std::string_view name, NameUse use) {
    if (use == NameUse::MethodDescriptor && !name.starts_with('('))
        return false;
    const Forbidden forbidden = forbiddenIn(use);
    // Most names are ASCII: one pass over the bytes decides, the first other byte sends the
    // name to the decoding below.
    bool ascii = true;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || c == 0) {
            ascii = false;
            break;
        }
        if (forbidden.has(c))
            return false;
    }
    if (ascii)
        return true;
    bool writable = true;
    const bool wellFormed = forEachUnit(name, [&](unsigned c) { writable = writable && !forbidden.has(c); });
    return wellFormed && writable;
}

void showName_jasmin(const ClassFile& cf, u2 textIndex, NameUse use) {
    const std::string_view name = poolBytes(cf, textIndex);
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
        outChar('=');
    outText(plainPart);
    if (plain == name.size())
        return;
    bool first = plain == 0;
    // A byte that is no character (the name follows "=" then) is shown as \xNN.
    forEachUnit(
        name.substr(plain),
        [&](unsigned c) {
            if (plainInName(c, first)) {
                outChar(static_cast<char>(c));
            } else {
                outText("\\u");
                outHex4(c);
            }
            first = false;
        },
        [](unsigned char b) {
            outText("\\x");
            outHex2(b);
        });
}

void showClassName_jasmin(const ClassFile& cf, u2 index, NameUse use) {
    if (const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Class))
        showName_jasmin(cf, e->index1, use);
}

bool writableClassName_jasmin(const ClassFile& cf, u2 index, NameUse use) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Class);
    return e == nullptr || writableName_jasmin(poolBytes(cf, e->index1), use);
}

void showMemberRef_jasmin(const ClassFile& cf, u2 index, bool field) {
    const ConstantPoolEntry* ref = poolMemberRef(cf, index);
    const ConstantPoolEntry* nt = ref != nullptr ? poolEntryOfKind(cf, ref->index2, CONSTANT_NameAndType) : nullptr;
    outChar(' ');
    if (ref != nullptr)
        showClassName_jasmin(cf, ref->index1, field ? NameUse::ClassDirective : NameUse::MethodOwner);
    outChar('/');
    if (nt != nullptr)
        showName_jasmin(cf, nt->index1, field ? NameUse::FieldMember : NameUse::MethodMember);
    if (field)
        outChar(' ');
    if (nt != nullptr)
        showName_jasmin(cf, nt->index2, field ? NameUse::Free : NameUse::MethodDescriptor);
}

bool writableMemberRef_jasmin(const ClassFile& cf, u2 index, bool field) {
    const ConstantPoolEntry* ref = poolMemberRef(cf, index);
    if (ref == nullptr)
        return true;
    const ConstantPoolEntry* nt = poolEntryOfKind(cf, ref->index2, CONSTANT_NameAndType);
    return writableClassName_jasmin(cf, ref->index1, field ? NameUse::ClassDirective : NameUse::MethodOwner) &&
           (nt == nullptr ||
            (writableName_jasmin(poolBytes(cf, nt->index1), field ? NameUse::FieldMember : NameUse::MethodMember) &&
             writableName_jasmin(poolBytes(cf, nt->index2), field ? NameUse::Free : NameUse::MethodDescriptor)));
}

} // namespace tessor
