// The two notations of the default listing, each a row of the functions listing/notation.h
// names.
#include "listing/notation.h"

#include <string>

#include "base/options.h"
#include "base/out.h"
#include "listing/listing.h"
#include "render/declarations.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "render/names.h"
#include "render/shconst.h"

namespace tessor {

namespace {

void showPoolIndex(unsigned index) {
    outText(" #");
    outU(index);
}

void showReserved(u1 reserved) {
    outText(" reserved val: \\x");
    outHex2(reserved);
}

// --- the early notation ---

void earlyClassLine(const ClassFile& cf) {
    showAccessFlags(cf.access_flags);
    outText(cf.access_flags & ACC_INTERFACE ? "interface " : "class ");
    showConstant(cf, cf.this_class);
    outText(" extends ");
    if (cf.super_class != 0)
        showConstant(cf, cf.super_class);
    else
        outText("java.lang.Object");
    if (cf.interfaces_count != 0) {
        outText("\n    implements ");
        showInterfaces(cf);
    }
}

// Name and descriptor of a member as "type name(params)" (methods) or "type name" (fields).
void earlyMemberLine(const ClassFile& cf, const MemberInfo& m, bool method) {
    showAccessFlags(m.access_flags);
    showDescriptorNoArgs(cf, m.descriptor_index);
    outChar(' ');
    showConstantUtf8(cf, m.name_index, 0);
    if (method) {
        outChar('(');
        showDescriptorArgs(cf, m.descriptor_index);
        outChar(')');
    }
}

void nothingAfter(const ClassFile&, const MemberInfo&, bool) {}

void earlyInterfaceCall(const PoolOperand& method, u1 count, u1 fourth) {
    outText(" (");
    outU(count);
    outText(count == 1 ? " arg)" : " args)");
    showPoolIndex(method.index);
    outChar(' ');
    showOpConstant(method.constant);
    showReserved(fourth);
}

// --- today's notation ---

// A declaration's text, escaped as every name is.
void showDeclaration(std::string_view text) {
    _showUtf8(reinterpret_cast<const u1*>(text.data()), text.size(), 0);
}

// The text of a declaration written once: one buffer, emptied for each, keeps its storage.
std::string& scratchText() {
    thread_local std::string text;
    text.clear();
    return text;
}

void todaysClassLine(const ClassFile& cf) {
    showDeclaration(classDeclaration(cf));
    outText(hiddenFlags(FlagOwner::Class, cf.access_flags, classFlagsShown(cf)));
}

KeptDeclarations* kept = nullptr;

struct KeptTexts {
    std::string_view declaration;
    std::string_view flags;
};

// The kept texts of method m of cf, built on first use; false when nothing keeps them (m
// not one of the methods of the class whose declarations are kept).
bool keptMethod(const ClassFile& cf, const MemberInfo& m, KeptTexts* texts) {
    if (kept == nullptr || &kept->cf != &cf || cf.methods.empty() || &m < cf.methods.data() ||
        &m >= cf.methods.data() + cf.methods.size())
        return false;
    if (kept->methods.size() != cf.methods.size()) {
        kept->methods.resize(cf.methods.size());
        kept->text.reserve(96 * cf.methods.size()); // most declarations at once
    }
    KeptDeclarations::Kept& k = kept->methods[static_cast<std::size_t>(&m - cf.methods.data())];
    std::string& text = kept->text;
    if (!k.built) {
        k.from = static_cast<std::uint32_t>(text.size());
        appendMethodDeclaration(text, cf, m);
        k.declarationSize = static_cast<std::uint32_t>(text.size() - k.from);
        appendHiddenFlags(text, FlagOwner::Method, m.access_flags, methodFlagsShown(cf, m));
        k.flagsSize = static_cast<std::uint32_t>(text.size() - k.from - k.declarationSize);
        k.built = true;
    }
    const std::string_view all(text);
    texts->declaration = all.substr(k.from, k.declarationSize);
    texts->flags = all.substr(k.from + k.declarationSize, k.flagsSize);
    return true;
}

void todaysMemberLine(const ClassFile& cf, const MemberInfo& m, bool method) {
    KeptTexts k;
    if (method && keptMethod(cf, m, &k)) {
        showDeclaration(k.declaration);
        return;
    }
    std::string& text = scratchText();
    if (method)
        appendMethodDeclaration(text, cf, m);
    else
        appendFieldDeclaration(text, cf, m);
    showDeclaration(text);
}

void todaysFlags(const ClassFile& cf, const MemberInfo& m, bool method) {
    KeptTexts k;
    if (method && keptMethod(cf, m, &k)) {
        outText(k.flags);
        return;
    }
    std::string& text = scratchText();
    if (method)
        appendHiddenFlags(text, FlagOwner::Method, m.access_flags, methodFlagsShown(cf, m));
    else
        appendHiddenFlags(text, FlagOwner::Field, m.access_flags, fieldFlagsShown(m.access_flags));
    outText(text);
}

// With -n pool the constants speak for themselves, so that two builds differ only where
// their code does.
void todaysPoolIndex(unsigned index) {
    if (showsPoolIndices())
        showPoolIndex(index);
}

// The count as javap gives it; the fourth byte, always zero in a valid class, only when it
// is not.
void todaysInterfaceCall(const PoolOperand& method, u1 count, u1 fourth) {
    todaysPoolIndex(method.index);
    outChar(' ');
    showOpConstant(method.constant);
    outText(" count ");
    outU(count);
    if (fourth != 0)
        showReserved(fourth);
}

constexpr Notation early = {earlyClassLine, earlyMemberLine, nothingAfter, showPoolIndex, earlyInterfaceCall};
constexpr Notation today = {todaysClassLine, todaysMemberLine, todaysFlags, todaysPoolIndex, todaysInterfaceCall};

} // namespace

KeptDeclarations::KeptDeclarations(const ClassFile& classFile) : cf(classFile), previous(kept) { kept = this; }

KeptDeclarations::~KeptDeclarations() { kept = previous; }

const Notation& listingNotation() { return options & OPT_MODERN ? today : early; }

bool showsPoolIndices() { return !(options & OPT_NO_POOL_INDEX); }

} // namespace tessor
