// The two notations of the default listing, each a row of the functions listing/notation.h
// names.
#include "listing/notation.h"

#include <string>

#include "base/out.h"
#include "listing/constants.h"
#include "listing/listing.h"
#include "listing/notation.h"
#include "render/constant_text.h"
#include "render/declarations.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "render/names.h"

namespace tessor {

namespace {

void showPoolIndex(const ListingContext& cx, unsigned index) {
    Writer& out = cx.out;
    text(out, " #");
    decimal(out, index);
}

void showReserved(Writer& out, u1 reserved) {
    text(out, " reserved val: \\x");
    hex2(out, reserved);
}

// --- the abbreviated notation: short class names, members as their descriptors read ---

void abbreviatedClassLine(const ListingContext& cx) {
    Writer& out = cx.out;
    showAccessFlags(out, cx.cf.access_flags);
    text(out, cx.cf.access_flags & ACC_INTERFACE ? "interface " : "class ");
    showConstant(cx, cx.cf.this_class);
    text(out, " extends ");
    if (cx.cf.super_class != 0)
        showConstant(cx, cx.cf.super_class);
    else
        text(out, "java.lang.Object");
    if (cx.cf.interfaces_count != 0) {
        text(out, "\n    implements ");
        showInterfaces(cx);
    }
}

// Name and descriptor of a member as "type name(params)" (methods) or "type name" (fields).
void descriptorMemberLine(const ListingContext& cx, const MemberInfo& m, bool method) {
    Writer& out = cx.out;
    showAccessFlags(out, m.access_flags);
    showDescriptorNoArgs(out, cx.mode.modern, cx.cf, m.descriptor_index);
    character(out, ' ');
    showConstantUtf8(cx, m.name_index, 0);
    if (method) {
        character(out, '(');
        showDescriptorArgs(out, cx.mode.modern, cx.cf, m.descriptor_index);
        character(out, ')');
    }
}

void nothingAfter(const ListingContext&, const MemberInfo&, bool) {}

void argumentCountCall(const ListingContext& cx, const PoolOperand& method, u1 count, u1 fourth) {
    Writer& out = cx.out;
    text(out, " (");
    decimal(out, count);
    text(out, count == 1 ? " arg)" : " args)");
    showPoolIndex(cx, method.index);
    character(out, ' ');
    showOpConstant(cx, method.constant);
    showReserved(out, fourth);
}

// --- the Java notation: declarations as Java writes them ---

// A declaration's text, escaped as every name is.
void showDeclaration(const ListingContext& cx, std::string_view text) {
    _showUtf8(cx.out, cx.mode.modern, reinterpret_cast<const u1*>(text.data()), text.size(), 0);
}

// The text of a declaration written once: one buffer, emptied for each, keeps its storage.
std::string& scratchText() {
    thread_local std::string text;
    text.clear();
    return text;
}

void javaClassLine(const ListingContext& cx) {
    showDeclaration(cx, classDeclaration(cx.cf));
    text(cx.out, hiddenFlags(FlagOwner::Class, cx.cf.access_flags, classFlagsShown(cx.cf)));
}

struct KeptTexts {
    std::string_view declaration;
    std::string_view flags;
};

// The kept texts of method m of cx.cf, built on first use; false when nothing keeps them (m
// not one of the methods of the class whose declarations are kept).
bool keptMethod(const ListingContext& cx, const MemberInfo& m, KeptTexts* texts) {
    KeptDeclarations* kept = cx.kept;
    if (kept == nullptr || cx.cf.methods.empty() || &m < cx.cf.methods.data() ||
        &m >= cx.cf.methods.data() + cx.cf.methods.size())
        return false;
    if (kept->methods.size() != cx.cf.methods.size()) {
        kept->methods.resize(cx.cf.methods.size());
        kept->text.reserve(96 * cx.cf.methods.size()); // most declarations at once
    }
    KeptDeclarations::Kept& k = kept->methods[static_cast<std::size_t>(&m - cx.cf.methods.data())];
    std::string& text = kept->text;
    if (!k.built) {
        k.from = static_cast<std::uint32_t>(text.size());
        appendMethodDeclaration(text, cx.cf, m);
        k.declarationSize = static_cast<std::uint32_t>(text.size() - k.from);
        appendHiddenFlags(text, FlagOwner::Method, m.access_flags, methodFlagsShown(cx.cf, m));
        k.flagsSize = static_cast<std::uint32_t>(text.size() - k.from - k.declarationSize);
        k.built = true;
    }
    const std::string_view all(text);
    texts->declaration = all.substr(k.from, k.declarationSize);
    texts->flags = all.substr(k.from + k.declarationSize, k.flagsSize);
    return true;
}

void javaMemberLine(const ListingContext& cx, const MemberInfo& m, bool method) {
    KeptTexts k;
    if (method && keptMethod(cx, m, &k)) {
        showDeclaration(cx, k.declaration);
        return;
    }
    std::string& text = scratchText();
    if (method)
        appendMethodDeclaration(text, cx.cf, m);
    else
        appendFieldDeclaration(text, cx.cf, m);
    showDeclaration(cx, text);
}

void hiddenFlagsComment(const ListingContext& cx, const MemberInfo& m, bool method) {
    Writer& out = cx.out;
    KeptTexts k;
    if (method && keptMethod(cx, m, &k)) {
        text(out, k.flags);
        return;
    }
    std::string& text = scratchText();
    if (method)
        appendHiddenFlags(text, FlagOwner::Method, m.access_flags, methodFlagsShown(cx.cf, m));
    else
        appendHiddenFlags(text, FlagOwner::Field, m.access_flags, fieldFlagsShown(m.access_flags));
    tessor::text(out, text);
}

// With -n pool the constants speak for themselves, so that two builds differ only where
// their code does.
void poolIndexUnlessLeftOut(const ListingContext& cx, unsigned index) {
    if (cx.mode.poolIndices)
        showPoolIndex(cx, index);
}

// The count as javap gives it; the fourth byte, always zero in a valid class, only when it
// is not.
void countedInterfaceCall(const ListingContext& cx, const PoolOperand& method, u1 count, u1 fourth) {
    Writer& out = cx.out;
    poolIndexUnlessLeftOut(cx, method.index);
    character(out, ' ');
    showOpConstant(cx, method.constant);
    text(out, " count ");
    decimal(out, count);
    if (fourth != 0)
        showReserved(out, fourth);
}

constexpr Notation abbreviatedNotation = {abbreviatedClassLine, descriptorMemberLine, nothingAfter, showPoolIndex,
                                          argumentCountCall};
constexpr Notation javaNotation = {javaClassLine, javaMemberLine, hiddenFlagsComment, poolIndexUnlessLeftOut,
                                   countedInterfaceCall};

} // namespace

const Notation& listingNotation(const Mode& mode) { return mode.modern ? javaNotation : abbreviatedNotation; }

} // namespace tessor
