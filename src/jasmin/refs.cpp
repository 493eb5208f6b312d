// The assembler listing's printers of names, class names and member references.
#include "jasmin/refs.h"

#include "base/out.h"
#include "render/shconst.h"

namespace tessor {

namespace {

bool plainInName(unsigned c, bool first) {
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

// The characters that cannot stand in a name of each use, escaped or not.
std::string_view forbiddenIn(NameUse use) {
    switch (use) {
    case NameUse::Free: return "";
    case NameUse::ClassDirective:
    case NameUse::MethodDescriptor: return ".";
    case NameUse::MethodName: return "(";
    case NameUse::MethodOwner: return ".(";
    case NameUse::FieldMember: return "./";
    case NameUse::MethodMember: return "./(";
    }
    return "";
}

} // namespace

bool writableName_jasmin(std::string_view name, NameUse use) {
    const std::string_view forbidden = forbiddenIn(use);
    bool writable = true;
    const bool wellFormed = forEachUnit_jasmin(name, [&](unsigned c) {
        writable = writable && (c >= 0x80 || forbidden.find(static_cast<char>(c)) == std::string_view::npos);
    });
    return wellFormed && writable;
}

void showName_jasmin(const ClassFile& cf, u2 textIndex, NameUse use) {
    const std::string_view name = poolString(cf, textIndex);
    if (name.data() == nullptr)
        return;
    if (!writableName_jasmin(name, use))
        outChar('=');
    bool first = true;
    forEachUnit_jasmin(name, [&](unsigned c) {
        if (plainInName(c, first)) {
            outChar(static_cast<char>(c));
        } else {
            outText("\\u");
            outHex4(c);
        }
        first = false;
    });
}

void showClassName_jasmin(const ClassFile& cf, u2 index, NameUse use) {
    if (const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Class))
        showName_jasmin(cf, e->index1, use);
}

bool writableClassName_jasmin(const ClassFile& cf, u2 index, NameUse use) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Class);
    return e == nullptr || writableName_jasmin(poolString(cf, e->index1), use);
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
            (writableName_jasmin(poolString(cf, nt->index1), field ? NameUse::FieldMember : NameUse::MethodMember) &&
             writableName_jasmin(poolString(cf, nt->index2), field ? NameUse::Free : NameUse::MethodDescriptor)));
}

} // namespace tessor
