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

void earlyInterfaceCall(const ClassFile& cf, const Instruction& insn) {
    outText(" (");
    outU(insn.count);
    outText(insn.count == 1 ? " arg)" : " args)");
    showPoolIndex(insn.index);
    outChar(' ');
    showOpConstant(cf, insn.index);
    showReserved(static_cast<u1>(insn.reserved));
}

// --- today's notation ---

// A declaration's text, escaped as every name is.
void showDeclaration(const std::string& text) {
    _showUtf8(reinterpret_cast<const u1*>(text.data()), text.size(), 0);
}

void todaysClassLine(const ClassFile& cf) {
    showDeclaration(classDeclaration(cf));
    outText(hiddenFlags(FlagOwner::Class, cf.access_flags, classFlagsShown(cf)));
}

void todaysMemberLine(const ClassFile& cf, const MemberInfo& m, bool method) {
    showDeclaration(method ? methodDeclaration(cf, m) : fieldDeclaration(cf, m));
}

void todaysFlags(const ClassFile& cf, const MemberInfo& m, bool method) {
    outText(method ? hiddenFlags(FlagOwner::Method, m.access_flags, methodFlagsShown(cf, m))
                   : hiddenFlags(FlagOwner::Field, m.access_flags, fieldFlagsShown(m.access_flags)));
}

// With -n pool the constants speak for themselves, so that two builds differ only where
// their code does.
void todaysPoolIndex(unsigned index) {
    if (showsPoolIndices())
        showPoolIndex(index);
}

// The count as javap gives it; the fourth byte, always zero in a valid class, only when it
// is not.
void todaysInterfaceCall(const ClassFile& cf, const Instruction& insn) {
    todaysPoolIndex(insn.index);
    outChar(' ');
    showOpConstant(cf, insn.index);
    outText(" count ");
    outU(insn.count);
    if (insn.reserved != 0)
        showReserved(static_cast<u1>(insn.reserved));
}

constexpr Notation early = {earlyClassLine, earlyMemberLine, nothingAfter, showPoolIndex, earlyInterfaceCall};
constexpr Notation today = {todaysClassLine, todaysMemberLine, todaysFlags, todaysPoolIndex, todaysInterfaceCall};

} // namespace

const Notation& listingNotation() { return options & OPT_MODERN ? today : early; }

bool showsPoolIndices() { return !(options & OPT_NO_POOL_INDEX); }

} // namespace tessor
